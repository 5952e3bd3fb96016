/*
 * Holds the built-in page table and finds the way through it. Next and Back both go through Step,
 * which moves from the current row in one direction to the nearest row that is switched on. A
 * context may bring its own table, and the built-in one is used when it does not.
 */
#include "install/PageTable.h"

#include "install/AgreementPage.h"
#include "install/DevicePage.h"
#include "install/DriverPage.h"
#include "install/FinishPage.h"
#include "install/InstallPage.h"
#include "install/LocationPage.h"
#include "install/WelcomePage.h"
#include "install/WizardFiles.h"

namespace {

// Gives each page class a plain function of the WizardPageFactory type, so the table can hold its
// address and a page is built only when its row's factory is called.
template <class Page>
WizardPage* Make(WizardContext& context, QWidget* parent) {
  return new Page(context, parent);
}

// The order of the rows is the order of the pages. The empty last row has id 0, which ends every
// loop over the table, so new rows go before it.
const WizardPageEntry kPageTable[] = {
    {kPageWelcome, &Make<WelcomePage>, u"", false, true, false, u"::/html/AFWelcome.htm"},
    {kPageAgreement, &Make<AgreementPage>, u"Agreement", true, false, false, u"::/html/AFAgreement.htm"},
    {kPageLocation, &Make<LocationPage>, u"Location", true, true, false, u"::/html/AFPath.htm"},
    {kPageDevice, &Make<DevicePage>, u"ActiveSync", true, true, false, u""},
    {kPageDriver, &Make<DriverPage>, u"MDAC", true, true, false, u""},
    {kPageInstall, &Make<InstallPage>, u"Install", true, true, false, u"::/html/AFInstall.htm"},
    {kPageUninstall, &Make<UninstallPage>, u"Uninstall", true, true, false, u"::/html/AFUninstall.htm"},
    {kPageFinish, &Make<FinishPage>, u"", false, false, true, u"::/html/AFFinish.htm"},
    {},
};

// With ActiveSync and MDAC off and Install on, a step of 1 from kPageLocation passes the device
// and driver rows and answers kPageInstall. An unknown current page, or no switched-on row that
// way, answers 0.
int Step(const WizardContext& context, int current, int direction) {
  const WizardPageEntry* table = context.pages ? context.pages : WizardPageTable();
  int index = -1;
  int count = 0;
  for (; table[count].dialogId != 0; ++count)
    if (table[count].dialogId == current) index = count;
  if (index < 0) return 0;
  for (int i = index + direction; i >= 0 && i < count; i += direction)
    if (WizardPageSwitchedOn(context, table[i])) return table[i].dialogId;
  return 0;
}

}  // namespace

const WizardPageEntry* WizardPageTable() { return kPageTable; }

// A null table is allowed and finds nothing.
const WizardPageEntry* FindWizardPage(const WizardPageEntry* table, int dialogId) {
  for (const WizardPageEntry* row = table; row && row->dialogId != 0; ++row)
    if (row->dialogId == dialogId) return row;
  return nullptr;
}

bool WizardPageSwitchedOn(const WizardContext& context, const WizardPageEntry& entry) {
  // A row without a factory cannot be shown, whatever its key says.
  if (!entry.create) return false;
  const QString key = QString::fromUtf16(entry.switchKey);
  return key.isEmpty() || ControlSwitchOn(context, key);
}

int NextWizardPage(const WizardContext& context, int current) { return Step(context, current, 1); }

int PreviousWizardPage(const WizardContext& context, int current) { return Step(context, current, -1); }

// The wizard's pages in their fixed order: each page's id, how it is made, the
// [Desktop_Control] key that switches it on, which frame buttons it enables and its
// help topic. The frame steps through the rows that are switched on.
#pragma once

#include "install/WizardContext.h"

class QWidget;
class WizardPage;

using WizardPageFactory = WizardPage* (*)(WizardContext& context, QWidget* parent);

struct WizardPageEntry {
  int dialogId = 0;  // 0 ends the table
  WizardPageFactory create = nullptr;
  const char16_t* switchKey = u"";  // empty: always shown
  bool backEnabled = false;
  bool nextEnabled = false;
  bool lastPage = false;  // the Cancel button reads Finish
  const char16_t* helpTopic = u"";  // empty: help does nothing on this page
};

const WizardPageEntry* WizardPageTable();
const WizardPageEntry* FindWizardPage(const WizardPageEntry* table, int dialogId);
// A page is on when it has no switch key or the control file says "Y" for it.
bool WizardPageSwitchedOn(const WizardContext& context, const WizardPageEntry& entry);
// The page Next or Back leads to from `current`, 0 when there is none.
int NextWizardPage(const WizardContext& context, int current);
int PreviousWizardPage(const WizardContext& context, int current);

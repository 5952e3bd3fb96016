/*
 * Lets the user choose the install folder and shortcuts, or ties the folder to an installation
 * that is already there. initPage locks the folder controls and posts kWizStepDone to the page
 * itself; wizardMessage then runs decide(), which reads the install manifest and either refuses,
 * sets up an update or offers a new installation. chooseShortcuts presets the check boxes for the
 * last two cases. The choices live in the shared context: mayGoOn stores them once the folder text
 * has passed its check, and mayGoBack resets them.
 */
#include "install/LocationPage.h"

#include "core/AppMessage.h"
#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/PageTable.h"
#include "install/WizardFiles.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Starts hidden and takes no room in the layout until there is a text to show; a text taller than
// 90 pixels scrolls.
QPlainTextEdit* MessageBoxArea(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setMaximumHeight(90);
  box->hide();
  return box;
}

// Whether the device page will be shown, for the database notice's advice.
bool DevicePageOn(const WizardContext& context) {
  // Without a table in the context the built-in one counts. A row with an empty switch key answers
  // false here, although WizardPageSwitchedOn treats such a row as always on.
  const WizardPageEntry* row = FindWizardPage(context.pages ? context.pages : WizardPageTable(), kPageDevice);
  return row && row->switchKey[0] != 0 && ControlSwitchOn(context, QString::fromUtf16(row->switchKey));
}

}  // namespace

LocationPage::LocationPage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* rows = new QVBoxLayout(this);
  auto* title = add(kTitleId, new QLabel(QStringLiteral("Select the location to install the program"), this));
  title->setWordWrap(true);
  rows->addWidget(title);
  auto* folderRow = new QHBoxLayout;
  folder_ = add(kFolderId, new QLineEdit(this));
  // As long as a path the system takes (its UTF-16 units never outnumber its bytes).
  folder_->setMaxLength(PATH_MAX - 1);
  browse_ = add(kBrowseId, new QPushButton(QStringLiteral("..."), this));
  // In a dialog, push buttons are auto-default, so Enter in the folder field could otherwise open
  // the folder chooser.
  browse_->setAutoDefault(false);
  browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);
  rows->addLayout(folderRow);
  desktop_ = add(kDesktopId, new QCheckBox(QStringLiteral("Create desktop shortcut"), this));
  menu_ = add(kMenuId, new QCheckBox(QStringLiteral("Create start menu shortcut"), this));
  // Both boxes stay out of sight and out of reach until chooseShortcuts knows whether there is
  // anything to make a shortcut for.
  for (QCheckBox* box : {desktop_, menu_}) {
    box->hide();
    box->setEnabled(false);
    rows->addWidget(box);
  }
  state_ = add(kStateId, MessageBoxArea(this));
  rows->addWidget(state_);
  dbNotice_ = add(kDbNoticeId, MessageBoxArea(this));
  layoutOf()->setControlColors(kDbNoticeId, QColor(128, 0, 0), Qt::white);
  rows->addWidget(dbNotice_);
  rows->addStretch(1);
  connect(browse_, &QPushButton::clicked, this, &LocationPage::browse);
}

void LocationPage::initPage() {
  setText(kTitleId, QStringLiteral("InstallLoc"));
  setText(kDesktopId, QStringLiteral("DesktopShortcut"));
  setText(kMenuId, QStringLiteral("StartShortcut"));
  UpdateFrameButtons(context_);
  // Nothing can be typed or browsed before decide() has run; each of its branches sets the state
  // of these two controls again.
  folder_->setEnabled(false);
  browse_->setEnabled(false);
  PostAppMessage(this, kWizStepDone);
}

void LocationPage::wizardMessage(int number, intptr_t, intptr_t) {
  if (number == kWizStepDone) decide();
}

void LocationPage::showState(const QString& text) {
  state_->setPlainText(text);
  state_->show();
}

// The wizard cannot install here: only Cancel is left.
void LocationPage::refuseInstall(const QString& text) {
  showState(text);
  browse_->setEnabled(false);
  EnableFrameButtons(context_, false, false, true);
  for (QCheckBox* box : {desktop_, menu_}) {
    box->setChecked(false);
    box->hide();
  }
}

// The order of the cases matters: an unreadable manifest first, then an update, then the LocReq
// refusal, then a new installation. An installation that is found therefore satisfies LocReq.
void LocationPage::decide() {
  const ExistingInstall existing = ReadExistingInstall(InstallManifestPath(context_.product));
  // Has to come before the other cases: only kFound counts as an update, so an unreadable manifest
  // would otherwise pass for no installation at all.
  if (existing.state == ExistingInstall::kUnreadable) {
    folder_->setEnabled(false);
    refuseInstall(WizardText(context_, QStringLiteral("NotAdmin"), {context_.product}));
    return;
  }
  // A manifest that names no folder gives nothing to update, so it is handled as if the product
  // were not installed.
  const bool update = existing.state == ExistingInstall::kFound && !existing.folder.isEmpty();
  if (update) {
    showState(WizardText(context_, QStringLiteral("OldVersion")));
    folder_->setText(existing.folder);
    folder_->setEnabled(true);
    // Enabled but read-only: the path can be selected and copied, and the update stays in the
    // folder the manifest names.
    folder_->setReadOnly(true);
    browse_->setEnabled(false);
    const QString notice =
        DbVersionNoticeText(context_, DbVersionNoticeFor(existing.dbVersion), DevicePageOn(context_)).left(1023);
    dbNotice_->setPlainText(notice);
    dbNotice_->setVisible(!notice.isEmpty());
  } else if (ControlSwitchOn(context_, QStringLiteral("LocReq"))) {
    folder_->setEnabled(true);
    folder_->setReadOnly(true);
    refuseInstall(WizardText(context_, QStringLiteral("NotInstalled1"), {context_.product}) + QStringLiteral("  ") +
                  WizardText(context_, QStringLiteral("NotInstalled2"), {context_.product}));
    // Leaves before the focus and shortcut steps, because chooseShortcuts would show the boxes
    // that refuseInstall has just hidden.
    return;
  } else {
    // A folder already in the context wins over the default. mayGoBack empties it, so coming back
    // to this page after Back offers the default again.
    folder_->setText(context_.installFolder.isEmpty() ? DefaultInstallFolder() : context_.installFolder);
    folder_->setReadOnly(false);
    folder_->setEnabled(true);
    browse_->setEnabled(true);
  }
  folder_->setFocus();
  chooseShortcuts(update);
}

void LocationPage::chooseShortcuts(bool existing) {
  if (context_.shortcut.isEmpty()) {
    for (QCheckBox* box : {desktop_, menu_}) {
      box->setChecked(false);
      box->setEnabled(false);
      box->hide();
    }
    context_.desktopShortcut = 0;
    context_.startMenuShortcut = 0;
    return;
  }
  // For an update the boxes mirror the entries that exist now; without a product name none can be
  // looked up and both start unchecked. For a new installation only the desktop box is forced on,
  // and the menu box keeps the value the context holds.
  if (existing) {
    const bool known = !context_.product.isEmpty();
    context_.desktopShortcut = known && DesktopEntryOnDesktop(context_.product);
    context_.startMenuShortcut = known && DesktopEntryInMenu(context_.product, context_.publisher);
  } else {
    context_.desktopShortcut = 1;
  }
  for (QCheckBox* box : {desktop_, menu_}) {
    box->setEnabled(true);
    box->show();
  }
  desktop_->setChecked(context_.desktopShortcut != 0);
  menu_->setChecked(context_.startMenuShortcut != 0);
}

void LocationPage::browse() {
  const QString chosen = ChooseFolder(this, GetWizardText(context_, QStringLiteral("BrowseTitle")), folder_->text().trimmed());
  // An empty answer means no folder was chosen, and the text in the field stays.
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

bool LocationPage::mayGoBack() {
  context_.installFolder.clear();
  context_.desktopShortcut = 0;
  context_.startMenuShortcut = 0;
  return true;
}

bool LocationPage::mayGoOn() {
  // The check answers the key of a message, not the message itself; an empty key means the folder
  // is accepted. On failure the context's shortcut choices are left as they were.
  const QString failure = CheckLocationText(context_, folder_->text());
  if (!failure.isEmpty()) {
    showState(WizardText(context_, failure));
    folder_->setFocus();
    return false;
  }
  context_.desktopShortcut = desktop_->isChecked();
  context_.startMenuShortcut = menu_->isChecked();
  // When the program is installed into the folder the wizard runs from, cleaning up the source
  // would delete the installed files. From /tmp/w into /tmp/w gives 0, into /opt/app gives 1.
  context_.cleanSourceOnExit = SameFolder(context_.installFolder, context_.wizardFolder) ? 0 : 1;
  return true;
}

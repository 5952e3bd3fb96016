#include "ui/settings/ApplicationFolderUi.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

ShareDataDlg::ShareDataDlg(QWidget* parent) : QDialog(parent), layout_(new DialogLayout(this)) {
  setWindowTitle(ProductTitle());
  auto* question = new QLabel(
      Text(kTextDoYouWishToShareYour), this);
  question->setWordWrap(true);
  question->setMinimumWidth(340);
  auto* allUsers = new QRadioButton(Text(kTextAllUsers), this);
  auto* currentUser = currentUser_ = new QRadioButton(Text(kTextCurrentUserOnly), this);
  allUsers->setChecked(true);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  layout_->registerControl(kQuestion, question, kAnchorGrowWidth);
  layout_->registerControl(kAllUsers, allUsers, kAnchorFixed);
  layout_->registerControl(kCurrentUser, currentUser, kAnchorFixed);
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  buttons->insertWidget(0, help);

  auto* column = new QVBoxLayout(this);
  column->addWidget(question);
  column->addWidget(allUsers);
  column->addWidget(currentUser);
  column->addStretch(1);
  column->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &ShareDataDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ShareDataDlg::reject);
  layout_->setHelpTopic(QStringLiteral("::/html/AFSetup.htm#ShareAcrefields"), kHelp);
  layout_->initialSize();
  layout_->ready = true;
}

void ShareDataDlg::accept() { done(currentUser_->isChecked() ? 1 : 2); }

void ShareDataDlg::reject() { done(0); }

QString ChooseAnotherApplicationFolder(const QString& unwritable) {
  const QString text =
      FillPlaceholders(Text(0,
                            u"Acrefield Manager cannot write to the folder '%s', where it keeps its files.\n\n"
                            u"Do you wish to choose another folder?"),
                       {QDir::toNativeSeparators(unwritable)});
  if (MessageBox(nullptr, text, ProductTitle(), MB_YESNO | MB_ICONERROR) != IDYES) return {};
  // The chooser starts at the nearest folder that exists.
  QString start = QDir::cleanPath(unwritable);
  while (!start.isEmpty() && !QFileInfo(start).isDir()) start = QFileInfo(start).path();
  return ChooseFolder(nullptr, Text(kTextSelectLocation), start);
}

int SetupApplicationFolder() {
  const std::string damaged = DamagedSettingsFile();
  QString refusal;
  QStringList missing;
  const ApplicationFolderResult result = PrepareApplicationFolder(
      [] {
        ShareDataDlg dialog;
        return RunModal(dialog);
      },
      ChooseAnotherApplicationFolder, &refusal, &missing);
  // A part kept on a disk that is not there now, or behind a link that is not followed,
  // is said where it is needed (a farm's pictures when the farm opens, a backup when one
  // is made); the start goes on.
  for (const QString& part : missing)
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(part.utf16()));
  if (!damaged.empty()) {
    // Settings that could not be read may have named another application folder: the
    // user must know before working in a new one.
    const QString kept = QString::fromStdString(damaged) + QStringLiteral(".bad");
    const QString text = FillNumbered(QStringLiteral("The settings file could not be read whole; some settings are "
                                                     "lost and the file as it was found is kept as %1."),
                                      {kept});
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
    MessageBox(nullptr, text, ProductTitle(), MB_OK | MB_ICONWARNING);
  }
  if (result == ApplicationFolderResult::Refused) {
    // Nothing of the farms may go into a folder another user can take them from.
    const QString text = FillNumbered(Text(0, u"Acrefield Manager cannot keep its files in %1: %2."),
                                      {ApplicationFolderPath(), refusal});
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
    MessageBox(nullptr, text, ProductTitle(), MB_OK | MB_ICONERROR);
  }
  if (result == ApplicationFolderResult::ReadOnly) {
    // Logged only: the farms say it when they open, each write that fails when it fails.
    const QString text = FillPlaceholders(Text(kTextApplicationFolderReadOnly), {ApplicationFolderPath(), refusal});
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
  }
  if (result == ApplicationFolderResult::SettingsUnavailable) {
    MessageBox(nullptr,
               Text(kTextErrorOpeningWindowsRegistryToRetrieve),
               ProductTitle(), MB_OK | MB_ICONERROR);
  }
  return result == ApplicationFolderResult::Ready || result == ApplicationFolderResult::ReadOnly ? 1 : 0;
}

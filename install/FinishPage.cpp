/*
 * Ends the wizard and, after a successful installation, can start the installed program. initPage
 * decides whether to offer the launch box and ticks it; mayClose reads the box back and starts the
 * program. The decision is thus kept in the check box itself, and a hidden or cleared box starts
 * nothing.
 */
#include "install/FinishPage.h"

#include "core/StartProgram.h"
#include "install/WizardFiles.h"
#include "ui/DialogLayout.h"
#include "ui/icons/ProgramIcon.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FinishPage::FinishPage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* columns = new QHBoxLayout(this);
  auto* picture = add(kPictureId, new QLabel(this));
  picture->setPixmap(ProgramIcon().pixmap(96, 96));
  columns->addWidget(picture, 0, Qt::AlignTop);
  auto* rows = new QVBoxLayout;
  columns->addLayout(rows, 1);
  auto* title = add(kTitleId, new QLabel(QStringLiteral("Installation Complete"), this));
  QFont big = title->font();
  big.setBold(true);
  // The size follows the label's own font: 10 points become 12.5.
  big.setPointSizeF(big.pointSizeF() * 1.25);
  title->setFont(big);
  title->setWordWrap(true);
  rows->addWidget(title);
  auto* startup = add(kStartupId, new QLabel(this));
  startup->setWordWrap(true);
  rows->addWidget(startup);
  rows->addStretch(1);
  auto* launch = add(kLaunchId, new QCheckBox(QStringLiteral("Launch Program on exit"), this));
  launch->hide();
  launch->setEnabled(false);
  rows->addWidget(launch);
}

void FinishPage::initPage() {
  UpdateFrameButtons(context_);
  setText(kTitleId, QStringLiteral("FinishMsg"));
  setText(kLaunchId, QStringLiteral("Launch"));
  if (!context_.productSF.isEmpty() && !context_.shortcutSF.isEmpty()) setText(kStartupId, QStringLiteral("FinishStartup"));
  EnableFrameButtons(context_, false, false, true);
  SetFrameBackNextVisible(context_, false);
  // Starting the program is offered only after an installation that went through.
  auto* launch = layoutOf()->control<QCheckBox>(kLaunchId);
  // Each condition rules out a case: a failed run, one whose worker never started, an uninstall,
  // no program name to start, or a Launch switch that is not on.
  const bool offer = !context_.failed && context_.workerStarted && !context_.uninstalled && !context_.shortcut.isEmpty() &&
                     ControlSwitchOn(context_, QStringLiteral("Launch"));
  launch->setChecked(offer);
  launch->setEnabled(offer);
  launch->setVisible(offer);
}

bool FinishPage::mayClose() {
  auto* launch = layoutOf()->control<QCheckBox>(kLaunchId);
  // isVisible is also false while a parent window is hidden, so this must run before the wizard
  // leaves the screen.
  if (launch->isVisible() && launch->isChecked()) {
    const QString folder = QDir::cleanPath(context_.installFolder);
    // A program not found in the install folder is passed over, and the wizard closes whether or
    // not the start succeeds.
    if (const std::optional<QString> program = FileInFolder(folder + u'/', context_.shortcut))
      (void)StartProgram(*program, QString(), folder, false, false);
  }
  return true;
}

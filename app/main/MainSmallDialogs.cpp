/*
 * Shows the About dialog and lets the user pick a report or a log to open. The About constructor
 * creates its controls, registers those with an id at the dialog layout, and only then fills the
 * texts and restores the saved placement. The link buttons and the two file choices all end in
 * OpenText, which hands a path or address to the desktop. The file choices share ChooseAndOpen and
 * differ in start file, filter name and pattern.
 */
#include "main/MainSmallDialogs.h"

#include "main/AppContext.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/NewestFile.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "ui/desktop/ShellOpen.h"

#include "TWACMisc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Room for the longest path the system takes: its UTF-16 units never outnumber its bytes.
constexpr int kPathCapacity = PATH_MAX;

// `path` owns the characters behind the pointer passed on, so that pointer is valid only until
// this function returns.
void OpenText(const QString& text) {
  const std::u16string path = text.toStdU16String();
  OpenWithShell(path.c_str());
}

// The Open dialog on `startFile` with one filter; the chosen file opens with the desktop.
void ChooseAndOpen(QWidget* window, const QString& filterName, const QString& pattern, const QString& startFile) {
  // The filter reads "name (pattern)": a name N with the pattern *.log gives "N (*.log)".
  const QString chosen =
      ChooseOpenFile(window, QString(), startFile, filterName + QStringLiteral(" (") + pattern + QStringLiteral(")"));
  // An empty result means that no file was chosen, and nothing is opened.
  if (!chosen.isEmpty()) OpenText(chosen);
}

}  // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("AboutDlg"));
  auto* product = new QLabel(ProductTitle(), this);
  QFont big = product->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  product->setFont(big);
  auto* version = new QLabel(this);
  auto* maker = new QLabel(QStringLiteral("Record keeping for small farms"), this);
  auto* notice = new QPlainTextEdit(this);
  // Tab moves on to the next control, so the keyboard does not get stuck in the notice.
  notice->setTabChangesFocus(true);
  notice->setReadOnly(true);
  notice->setMaximumHeight(80);
  auto* email = new QLabel(this);
  auto* web = new QLabel(this);
  email->setTextInteractionFlags(Qt::TextSelectableByMouse);
  web->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QToolButton* emailButton = layout_->addBitmapButton(kEmailButton, 336, 337, kAnchorNone);
  QToolButton* webButton = layout_->addBitmapButton(kWebButton, 153, 341, kAnchorNone);
  auto* ok = new QPushButton(this);
  ok->setDefault(true);
  layout_->registerControl(kVersion, version, kAnchorNone);
  layout_->registerControl(kNotice, notice, kAnchorNone);
  layout_->registerControl(kEmailLink, email, kAnchorNone);
  layout_->registerControl(kWebLink, web, kAnchorNone);
  layout_->registerControl(kOkButton, ok, kAnchorNone);
  // setTexts() writes through these members, so they must be set before it is called below.
  version_ = version;
  notice_ = notice;
  emailLink_ = email;
  webLink_ = web;
  ok_ = ok;
  // The label is read at the click, not now, while it is still empty; the button opens what
  // setTexts() put there.
  connect(emailButton, &QToolButton::clicked, this, [email] { OpenText(email->text()); });
  connect(webButton, &QToolButton::clicked, this, [web] { OpenText(web->text()); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* links = new QGridLayout;
  links->addWidget(emailButton, 0, 0);
  links->addWidget(email, 0, 1);
  links->addWidget(webButton, 1, 0);
  links->addWidget(web, 1, 1);
  links->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  auto* column = new QVBoxLayout(this);
  column->addWidget(product);
  column->addWidget(version);
  column->addWidget(maker);
  column->addWidget(notice);
  column->addLayout(links);
  column->addLayout(buttons);
  setTexts();
  // Its size is fixed.
  layout_->setResizable(false, false);
  // Comes after the controls and texts are in place; `ready` is set last, once the placement is
  // restored.
  layout_->restorePlacement(QStringLiteral("About"));
  layout_->ready = true;
}

void AboutDlg::setTexts() {
  // The title is cut to 255 UTF-16 units.
  setWindowTitle((ProductTitle() + QStringLiteral(" - ") + Text(kTextAboutMenu)).left(255));
  version_->setText(QStringLiteral("V") + QString::fromUtf16(kProgramVersion));
  notice_->setPlainText(Text(kTextAboutNote));
  emailLink_->setText(QString::fromUtf16(kSupportEmailLink));
  webLink_->setText(QString::fromUtf16(kSupportWebLink));
  ok_->setText(Text(kTextOK));
}

int RunAboutDialog(QWidget* parent) {
  AboutDlg dialog(parent);
  return RunModal(dialog);
}

void OpenReportFile(QWidget* window) {
  QString newest;
  if (FindNewestFile(ApplicationFolderPath() + QStringLiteral("Reports"), &newest) == 0 || newest.isEmpty()) return;
  // Only the filter name is cut, to 19 units; ChooseAndOpen adds the pattern afterwards, so that
  // stays whole.
  ChooseAndOpen(window, Text(kTextAllFiles).left(19), QStringLiteral("*"), newest);
}

void ShowLogViewer(QWidget* window) {
  // Zero-filled, so the name reads as empty if the call below writes nothing.
  char16_t current[kPathCapacity] = {};
  fnGetLogName(kProgramLog, current, kPathCapacity);
  // The logs this program writes end in ".log".
  ChooseAndOpen(window, Text(kTextLogs), QStringLiteral("*.log"), QString::fromUtf16(current));
}

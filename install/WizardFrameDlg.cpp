/*
 * Shows one page at a time in a dialog and turns button presses into moves between pages. The
 * state that matters is context_.currentPage: goNext and goBack ask the page, look up the
 * neighbouring number, store it, and showCurrentPage then builds the new page from its table row.
 * Pages reach back to the frame through context_.frameWindow. Cancel, Escape and the window's
 * close button all end in closeWizard.
 */
#include "install/WizardFrameDlg.h"

#include "install/PageTable.h"
#include "install/WizardFiles.h"
#include "install/WizardPage.h"
#include "install/WizardStart.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/Help.h"
#include "ui/icons/ProgramIcon.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

WizardFrameDlg::WizardFrameDlg(WizardContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context),
      layout_(new DialogLayout(this)) {
  // Set before the first page is built, because its initPage may already call the frame services,
  // which find the frame through this pointer.
  context_.frameWindow = this;
  auto* outer = new QVBoxLayout(this);
  auto* placeholder = new QWidget(this);
  pageArea_ = new QVBoxLayout(placeholder);
  pageArea_->setContentsMargins(0, 0, 0, 0);
  placeholder->setMinimumSize(560, 320);
  layout_->registerControl(kPlaceholderId, placeholder, kAnchorGrow);
  outer->addWidget(placeholder, 1);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  outer->addWidget(rule);

  auto* buttons = new QHBoxLayout;
  help_ = new QToolButton(this);
  help_->setIcon(QIcon::fromTheme(QStringLiteral("help-browser")));
  // An icon theme without this name gives a null icon; the text keeps the button from being blank.
  if (help_->icon().isNull()) help_->setText(QStringLiteral("?"));
  help_->setToolTip(QStringLiteral("Help"));
  layout_->registerControl(kHelpId, help_);
  back_ = new QPushButton(QStringLiteral("< Back"), this);
  next_ = new QPushButton(QStringLiteral("Next >"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  // Push buttons in a dialog are auto-default and would take over Enter once focused. With that
  // off, Enter stays with the one button chosen by setDefault.
  for (QPushButton* button : {back_, next_, cancel_}) button->setAutoDefault(false);
  next_->setDefault(true);
  layout_->registerControl(kBackId, back_);
  layout_->registerControl(kNextId, next_);
  layout_->registerControl(kCancelId, cancel_);
  buttons->addWidget(help_);
  buttons->addStretch(1);
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addSpacing(12);
  buttons->addWidget(cancel_);
  outer->addLayout(buttons);

  connect(back_, &QPushButton::clicked, this, &WizardFrameDlg::goBack);
  connect(next_, &QPushButton::clicked, this, &WizardFrameDlg::goNext);
  connect(cancel_, &QPushButton::clicked, this, &WizardFrameDlg::closeWizard);
  connect(help_, &QToolButton::clicked, this, &WizardFrameDlg::showHelp);
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  connect(f1, &QShortcut::activated, this, &WizardFrameDlg::showHelp);

  SetProgramIcon();
  setWindowTitle(QString::fromUtf16(kWizardStartCaption));
  // Comes after the buttons and the caption are set up, since initPage may change both.
  showCurrentPage();
  layout_->ready = true;
}

WizardFrameDlg::~WizardFrameDlg() {
  // The context outlives the frame. Clearing both pointers turns later frame service calls into
  // no-ops, also those made while Qt deletes a page that is still a child.
  context_.pageWindow = nullptr;
  context_.frameWindow = nullptr;
}

// Replaces the page with a newly created one, so anything that must survive a move belongs in the
// context. The old page is deleted at once: code running inside it must not touch its members
// after a goNext or goBack that moved.
void WizardFrameDlg::showCurrentPage() {
  if (page_) {
    pageArea_->removeWidget(page_);
    delete page_;
    page_ = nullptr;
  }
  // Stays null when the number has no table row; the frame is then empty and goNext and goBack do
  // nothing.
  context_.pageWindow = nullptr;
  const WizardPageEntry* row = FindWizardPage(context_.pages ? context_.pages : WizardPageTable(), context_.currentPage);
  if (!row || !row->create) return;
  page_ = row->create(context_, this);
  pageArea_->addWidget(page_);
  context_.pageWindow = page_;
  // A child created after its parent became visible stays hidden until shown, as happens with
  // pages after the first.
  page_->show();
  page_->initPage();
}

// Undoes enableButtons and setNextText from the page's table row, but not setBackNextVisible.
// showCurrentPage does not call it; a page asks for it through UpdateFrameButtons.
void WizardFrameDlg::updateButtons() {
  const WizardPageEntry* row = FindWizardPage(context_.pages ? context_.pages : WizardPageTable(), context_.currentPage);
  if (!row) return;
  back_->setEnabled(row->backEnabled);
  next_->setEnabled(row->nextEnabled);
  cancel_->setEnabled(true);
  back_->setText(GetWizardText(context_, QStringLiteral("Back")));
  next_->setText(GetWizardText(context_, QStringLiteral("Next")));
  cancel_->setText(GetWizardText(context_, row->lastPage ? QStringLiteral("Finish") : QStringLiteral("Cancel")));
  // Enter presses the button that goes on: Next, and Finish on the last page, where Next
  // is hidden. Finish also takes the focus there, which nothing else on that page wants.
  if (row->lastPage) {
    cancel_->setDefault(true);
    cancel_->setFocus();
  } else {
    next_->setDefault(true);
  }
}

// The enabled state is also the lock: goNext, goBack and reject test it, so disabling Cancel
// blocks Escape and the window's close button too.
void WizardFrameDlg::enableButtons(bool back, bool next, bool cancel) {
  back_->setEnabled(back);
  next_->setEnabled(next);
  cancel_->setEnabled(cancel);
}

void WizardFrameDlg::setNextText(const QString& text) { next_->setText(text); }

void WizardFrameDlg::focusNext() { next_->setFocus(); }

// Hiding does not disable: goNext still works behind a hidden Next that is enabled.
void WizardFrameDlg::setBackNextVisible(bool visible) {
  back_->setVisible(visible);
  next_->setVisible(visible);
}

// The button is tested before mayGoOn, because that question can start the page's worker. A later
// call asks the page again.
void WizardFrameDlg::goNext() {
  if (!page_ || !next_->isEnabled() || !page_->mayGoOn()) return;
  // 0 means there is no page to go to; the current page then stays up untouched.
  if (const int next = NextWizardPage(context_, context_.currentPage)) {
    context_.currentPage = next;
    showCurrentPage();
  }
}

void WizardFrameDlg::goBack() {
  if (!page_ || !back_->isEnabled() || !page_->mayGoBack()) return;
  if (const int previous = PreviousWizardPage(context_, context_.currentPage)) {
    context_.currentPage = previous;
    showCurrentPage();
  }
}

// The page is deleted before the sources are removed and the dialog ends, so no page is alive
// during either.
void WizardFrameDlg::closeWizard() {
  if (page_ && !page_->mayClose()) return;
  if (page_) {
    pageArea_->removeWidget(page_);
    delete page_;
    page_ = nullptr;
  }
  context_.pageWindow = nullptr;
  // The sources go only once they were installed: a wizard cancelled before that
  // must leave them for the next try.
  const bool installed = context_.workerStarted && !context_.failed && !context_.uninstalled;
  // A removal took the wizard's own files with it (or, when it did not finish, left them
  // to be run again).
  if (context_.cleanSourceOnExit && installed) (void)DeleteSourceFiles(context_);
  // The result is 3 for a finished and a cancelled wizard alike; the context's flags tell them
  // apart.
  done(kResultClosed);
}

// An empty topic means the page has no help. The pointer itself must not be null, as its first
// character is read.
void WizardFrameDlg::showHelp() {
  const WizardPageEntry* row = FindWizardPage(context_.pages ? context_.pages : WizardPageTable(), context_.currentPage);
  if (row && row->helpTopic[0] != 0) ShowHelpTopic(QString::fromUtf16(row->helpTopic), this);
}

// Escape and the window's close button are the Cancel button, and only while it can
// be pressed (not while a page's worker runs).
void WizardFrameDlg::reject() {
  if (cancel_->isEnabled()) closeWizard();
}

void WizardFrameDlg::closeEvent(QCloseEvent* event) {
  // Ignored first, so the window stays open when Cancel is disabled or the page refuses; only
  // closeWizard ends the dialog.
  event->ignore();
  reject();
}

int RunWizardFrame(WizardContext& context) {
  WizardFrameDlg frame(context);
  return frame.exec();
}

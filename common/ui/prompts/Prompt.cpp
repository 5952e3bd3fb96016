/*
 * Asks a question in one of three forms: OK alone, Yes and No, or up to three buttons with a note
 * beside each. The constructor sizes the message area to the composed text, adds the form's
 * buttons and registers the controls with the dialog's layout. A click goes to press(), which
 * stores the check box's state in the parameters and ends the dialog with the button's id, the
 * answer RunPrompt passes on. ShowFieldError stands apart from the dialog: it reports a refused
 * field in a message box, then moves the focus there.
 */
#include "ui/prompts/Prompt.h"

#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "ui/TextFitting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMessageId = 1246;
constexpr int kDontShowId = 1228;
constexpr int kHelpId = 6;
constexpr int kNoteIds[3] = {1252, 1254, 1256};
// These ids are also the dialog's results: in the yes/no form kPromptFirst means Yes and
// kPromptSecond No.
constexpr int kButtonIds[3] = {kPromptFirst, kPromptSecond, kPromptThird};
// The most lines a message shows at once; a longer one scrolls.
constexpr int kMessageLines = 16;

QString ButtonText(int number, const char16_t* defaultText) { return Text(number, defaultText); }

}  // namespace

PromptDlg::PromptDlg(QWidget* parent, PromptParams& params)
    : QDialog(parent), params_(params), layout_(new DialogLayout(this)) {
  setWindowTitle(ProductTitle());
  const bool choice = !params_.okOnly && !params_.yesNo;

  message_ = new QPlainTextEdit(this);
  message_->setReadOnly(true);
  QString text = QString::fromStdU16String(ComposePromptMessage(params_));
  // The same string is shown and measured below, so its line ends are made single line feeds
  // before either.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  message_->setPlainText(text);
  // As large as the message: a one-line question gets a one-line area, a long note
  // wraps and only a very long one scrolls.
  message_->ensurePolished();
  int lines = 0;
  QSize messageSize = TextAreaSizeFor(message_, text, 360, 560, 1, kMessageLines, &lines);
  // A note that wraps keeps the height prompts always had.
  const QSize oneLine = TextAreaSizeFor(message_, QString(), 360, 560, 1, 1);
  // For example, a two-line note measuring 40 pixels is raised to 110, while one measuring 200
  // stays at 200; a single line keeps its measured height.
  if (messageSize.height() > oneLine.height()) messageSize.setHeight(std::max(messageSize.height(), 110));
  if (lines <= kMessageLines) {
    // A message that fits never shows a scroll bar, not even for a moment while the
    // dialog is laid out: the bar would narrow the text and break it into a line more.
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    // The scroll bar takes its width out of the text area, so the area is widened by as much.
    messageSize.rwidth() += message_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, message_);
  }
  // Set as the minimum so that the closing resize to minimumSizeHint() takes it into account.
  message_->setMinimumSize(messageSize);
  layout_->registerControl(kMessageId, message_, kAnchorGrow);

  auto* column = new QVBoxLayout(this);
  column->addWidget(message_, 1);

  if (choice) {
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < 3; ++i) {
      const PromptButton& choiceButton = params_.buttons[i];
      auto* button = new QPushButton(this);
      auto* note = new QLabel(this);
      note->setWordWrap(true);
      layout_->registerControl(kButtonIds[i], button, kAnchorBottom);
      layout_->registerControl(kNoteIds[i], note, kAnchorBottomGrowWidth);
      // The first button is shown even with number 0, so there is one to press; with numbers
      // 10100, 10132 and 0 the third row is hidden, note included.
      const bool shown = i == 0 || choiceButton.number != 0;
      button->setText(ButtonText(choiceButton.number, choiceButton.defaultText));
      button->setVisible(shown);
      button->setEnabled(shown);
      note->setText(Text(choiceButton.noteNumber, choiceButton.noteDefault));
      note->setVisible(shown && choiceButton.noteNumber != 0);
      grid->addWidget(button, i, 0, Qt::AlignTop);
      grid->addWidget(note, i, 1);
      const int id = kButtonIds[i];
      connect(button, &QPushButton::clicked, this, [this, id] { press(id); });
    }
    column->addLayout(grid);
  } else {
    auto* help = layout_->addBitmapButton(kHelpId, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
    help->setAccessibleName(QStringLiteral("Help"));
    dontShow_ = new QCheckBox(Text(kTextDontShowThisPromptAgain), this);
    dontShow_->setChecked(params_.dontShowAgain != 0);
    layout_->registerControl(kDontShowId, dontShow_, kAnchorBottom);
    auto* row = new QHBoxLayout;
    row->addWidget(dontShow_);
    row->addStretch(1);
    row->addWidget(help);
    const int buttons = params_.okOnly ? 1 : 2;
    for (int i = 0; i < buttons; ++i) {
      auto* button = new QPushButton(this);
      if (params_.okOnly)
        button->setText(Text(kTextOK));
      else
        button->setText(i == 0 ? Text(kTextYes) : Text(kTextNo));
      layout_->registerControl(kButtonIds[i], button, kAnchorBottomRight);
      row->addWidget(button);
      const int id = kButtonIds[i];
      connect(button, &QPushButton::clicked, this, [this, id] { press(id); });
      // Enter answers OK or Yes unless another button has the focus.
      if (i == 0) button->setDefault(true);
    }
    column->addLayout(row);
    // A hidden box may still start ticked from the parameters; press() ignores it, because it
    // reads the tick only while hideDontShow is 0.
    if (params_.hideDontShow == 1) {
      dontShow_->setVisible(false);
      dontShow_->setEnabled(false);
    }
    const QString topic = QString::fromUtf16(params_.helpTopic);
    if (topic.isEmpty()) {
      help->setVisible(false);
      help->setEnabled(false);
    } else {
      layout_->setHelpTopic(topic, kHelpId);
    }
  }
  // The dialog starts at the size its contents need, not at the text area's default.
  resize(minimumSizeHint());
  layout_->initialSize();
  layout_->ready = true;
}

int PromptDlg::dialogId() const {
  // okOnly is tested before yesNo, as in the constructor: with both set, the id is kPromptOkDialog
  // and the one button is OK.
  return params_.okOnly ? kPromptOkDialog : params_.yesNo ? kPromptYesNoDialog : kPromptChoiceDialog;
}

void PromptDlg::press(int buttonId) {
  const bool form = params_.okOnly || params_.yesNo;
  // Any form without a usable check box stores 0, even when the parameters came in with 1. This is
  // written before done() ends the dialog.
  params_.dontShowAgain = form && params_.hideDontShow == 0 && dontShow_ && dontShow_->isChecked() ? 1 : 0;
  done(buttonId);
}

int RunPrompt(QWidget* parent, PromptParams& params) {
  PromptDlg dialog(parent, params);
  return RunModal(dialog);
}

int ShowFieldError(QWidget* owner, QWidget* field, int kind, int titleNumber, const char16_t* titleDefault,
                   int messageNumber, const char16_t* messageDefault) {
  return ShowFieldError(owner, field, kind, Text(titleNumber, titleDefault), Text(messageNumber, messageDefault));
}

// The focus moves only after the box has been answered. Without a field the box is all there is,
// and the result is 1 on every path.
int ShowFieldError(QWidget* owner, QWidget* field, int kind, const QString& title, const QString& message) {
  MessageBox(owner, message, title, MB_OK | MB_ICONERROR);
  if (!field) return 1;
  auto* combo = qobject_cast<QComboBox*>(field);
  // An editable combo box takes its typing in the inner line edit, so that gets the focus; a combo
  // box without one falls through to the plain case below.
  if (kind == kFieldEditCombo && combo && combo->lineEdit()) {
    combo->lineEdit()->setFocus(Qt::OtherFocusReason);
  } else if (kind == kFieldDropDownList) {
    field->setFocus(Qt::OtherFocusReason);
    // The list is opened for choosing at once; a control of this kind that is no QComboBox just
    // gets the focus.
    if (combo) combo->showPopup();
  } else {
    field->setFocus(Qt::OtherFocusReason);
  }
  return 1;
}

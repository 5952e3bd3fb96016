// The shared prompts, field errors and the prompt settings dialog, driven through the
// test seams.
#include "core/prompts/PromptSettings.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmLock.h"
#include "ui/prompts/FarmInUsePrompt.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/settings/SettingsStore.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"
#include "ui/prompts/PromptOptionsDlg.h"
#include "ui/prompts/PromptSettingsUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sets the box through setChecked instead of a click, so it works on a hidden box too. The control
// is dereferenced unchecked: use this on the Yes/No and OK forms, since the choice form has no
// control 1228.
void Tick(QDialog& dialog) { DialogLayout::Of(&dialog)->control<QCheckBox>(1228)->setChecked(true); }

// Reads one value from the defaults subkey. The read's own result is ignored; -1 is what remains
// when no value was filled in, and the tests take it to mean that nothing has been saved.
int32_t SavedValue(const char16_t* name) {
  int32_t value = -1;
  ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
  return value;
}

// Returns once `dialog` is on screen and laid out: the message area sizes the viewport its
// text shows in on a layout request that showing the dialog posted.
void ShownAndLaidOut(QDialog& dialog) {
  // An EXPECT, not an ASSERT: a window that misses the 20 second limit is reported, but the caller
  // goes on and can still close the dialog.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000)) << "the dialog never showed";
  Settle();
}

}  // namespace

// The message area is as large as its message: a one-line question leaves no empty area
// under it, a long notice wraps and is read whole without scrolling.
TEST(Prompt, TheMessageAreaTakesTheSizeOfItsMessage) {
  UiScript ui;
  // Runs one Yes/No prompt with the given question and returns the height its message area took.
  // The checks sit in the planned handler because RunPrompt does not return until the dialog is
  // closed.
  const auto heightOf = [&](const char16_t* question, const char* screenshot) {
    int height = 0;
    // Has to be planned before RunPrompt is called. The handler writes to height by reference,
    // which is sound because RunPrompt returns while this lambda's locals are still alive.
    ui.planDialog([&](QDialog& dialog) {
      ShownAndLaidOut(dialog);
      auto* message = DialogLayout::Of(&dialog)->control<QPlainTextEdit>(1246);
      height = message->height();
      // A cursor at the end of the document gives the place of the last wrapped line. cursorRect
      // is in viewport coordinates, so its bottom can be compared directly with the viewport's
      // height.
      QTextCursor end(message->document());
      end.movePosition(QTextCursor::End);
      EXPECT_LE(message->cursorRect(end).bottom(), message->viewport()->height()) << "the whole message is in view";
      EXPECT_EQ(message->verticalScrollBar()->maximum(), 0) << "no line is scrolled out of sight";
      // The message may be tall, but everything around it has to fit in 120 pixels, so spare
      // height in the dialog fails here even when the message area itself is right.
      EXPECT_LE(dialog.height(), message->height() + 120) << "the dialog is its message and its buttons";
      SaveScreenshot(dialog, screenshot);
      Press(dialog, kPromptSecond);
    });
    PromptParams params{};
    params.yesNo = 1;
    params.parts[0].defaultText = question;
    EXPECT_EQ(RunPrompt(nullptr, params), kPromptSecond);
    return height;
  };
  // Limits are counted in lines of the application font, so they hold for whatever font the test
  // machine uses. Three lines leave room for one line of text plus the frame and margins.
  const int lineSpacing = QFontMetrics(QApplication::font()).lineSpacing();
  const int oneLine = heightOf(u"Set this location as the default for this Event Type?", "prompt-location");
  EXPECT_LT(oneLine, 3 * lineSpacing);
  const int notice = heightOf(u"This will launch the default program for the selected file which may allow you to "
                              u"edit.  Do not change the name or location of the file as unexpected results will "
                              u"occur in Acrefield Manager.  Notice: All multimedia files are duplicated and kept "
                              u"in a Acrefield manager folder separate from the Original file.",
                              "prompt-long");
  // More than one extra line of height shows that the notice wrapped; had it stayed on one line,
  // both heights would be about the same.
  EXPECT_GT(notice, oneLine + lineSpacing);
}

// Every prompt the programs show, at the longest text it can hold: the whole message is
// in view, with no scroll bar and no line scrolled out of sight.
TEST(Prompt, EveryPromptShowsItsWholeMessage) {
  // A standing Yes or No makes a ready-made question answer without a dialog, so the settings are
  // loaded first to have each of them asked.
  LoadPromptSettings();
  // W and M are among the widest letters of a proportional font, so a name made of them takes the
  // most room for its length and wraps the soonest.
  const QString longFarm(35, u'W');
  const QString long64(64, u'M');
  // A path as long as a part of the message holds (255 characters).
  const QString longPath = QStringLiteral("/home/") + QString(40, u'u') +
                           QStringLiteral("/Documents/Acrefield Manager/Exports/") + QString(168, u'e') +
                           QStringLiteral(".csv");
  // Checks the sum of the pieces: 6 for /home/, 40 for the user, 37 for the folders, 168 for the
  // file name and 4 for the extension make 255. Change one piece and another has to make up for
  // it.
  EXPECT_EQ(longPath.size(), 255);
  // A farm's database in an application folder of a long path.
  const QString longFile = QStringLiteral("/home/") + QString(40, u'u') + QStringLiteral("/Documents/Acrefield Manager/Databases/") +
                           longFarm + QStringLiteral(".db");
  // A prompt made as its caller makes it: the Yes/No form, the OK form or the choice
  // (which has no check box); the notices of an outcome hide the check box too.
  const auto composed = [](int yesNo, int okOnly, std::initializer_list<QString> parts) {
    // The texts are copied into a vector because the array behind an initializer_list is gone once
    // the table below is built, while the returned function runs later, in the loop.
    return [yesNo, okOnly, parts = std::vector<QString>(parts)] {
      PromptParams params{};
      params.yesNo = yesNo;
      params.okOnly = okOnly;
      params.hideDontShow = yesNo ? 0 : 1;
      // The index is not checked against the block's own parts, so an entry must not pass more
      // texts than the block has; the longest entry here passes three.
      for (size_t i = 0; i < parts.size(); ++i) params.parts[i].defaultText = parts[i].toStdU16String();
      // With neither flag set the prompt is the choice form, which shows just the buttons that are
      // named. Without this label the dialog would have no button to show.
      if (!yesNo && !okOnly) CopyToField(params.buttons[0].defaultText, u"OK");
      RunPrompt(nullptr, params);
    };
  };
  // Each name serves twice: it marks a failure in the trace and becomes the screenshot's name
  // after "prompt-", so names have to stay distinct. The entries capture locals by reference and
  // are run inside this same function.
  const struct {
    const char* name;
    std::function<void()> run;
  } prompts[] = {
      {"backup-at-open", [] { AskBackupAtOpen(nullptr); }},
      {"save-column-layout", [] { AskSaveColumnLayout(nullptr); }},
      {"event-type-location", [] { AskSaveEventTypeLocation(nullptr); }},
      {"edit-media-notice", [] { ShowEditMediaNotice(nullptr); }},
      {"duplicate-media-notice", [] { ShowDuplicateMediaNotice(nullptr); }},
      {"farm-in-use",
       [&] { RunFarmInUsePrompt(nullptr, FarmInUseText(longFarm, {long64, long64, long64, 0, false, {}, longFile})); }},
      {"farm-in-use-unknown", [&] { RunFarmInUsePrompt(nullptr, FarmInUseText(longFarm, {})); }},
      {"farm-in-use-kernel",
       [&] {
         RunFarmInUsePrompt(nullptr,
                            FarmInUseText(longFarm, {long64, long64, long64, 4194304, true, long64, longFile}));
       }},
      {"farm-busy",
       [&] { RunFarmInUsePrompt(nullptr, FillPlaceholders(Text(kTextCannotMakeChangesToWhileOpen), {longFarm})); }},
      {"duplicate-name-setting", composed(1, 0, {Text(kTextAllowDuplicateAnimalNameWithinSpecies)})},
      {"duplicate-name", composed(1, 0, {QStringLiteral("An animal by this name already exists in this species, do you "
                                                        "wish to continue?")})},
      {"update-check",
       composed(1, 0,
                {QStringLiteral("Should Acrefield Manager check the Tarnwick Software website for program updates?"),
                 QStringLiteral("You can set the 'Check for Update' defaults on the 'Options' dialog invoked from the "
                                "'Tools' menu or manually check for an update using 'Tools', 'Check for Update'.")})},
      {"question-sent",
       composed(0, 1, {Text(kTextYourSubmissionWasSuccessful), Text(kTextYouShouldReceiveAResponseWithin)})},
      {"question-not-sent", composed(0, 1, {Text(kTextYourSubmissionWasUnsuccessful),
                                            Text(kTextYouCanManuallySendTheRequest) + QStringLiteral("\nhttps://") +
                                                QString(60, u'w') + QStringLiteral("/question.htm")})},
      {"export-done",
       composed(0, 0, {QStringLiteral("Creation of export file was successful."), QStringLiteral("..."), longPath})},
  };
  for (const auto& prompt : prompts) {
    SCOPED_TRACE(prompt.name);
    UiScript ui;
    // Set by the handler and checked after the run. A prompt that was answered from its setting,
    // without opening, would otherwise pass with none of its checks made.
    bool shown = false;
    ui.planDialog([&](QDialog& dialog) {
      shown = true;
      ShownAndLaidOut(dialog);
      auto* message = DialogLayout::Of(&dialog)->control<QPlainTextEdit>(1246);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->verticalScrollBar()->maximum(), 0) << "no line is scrolled out of sight";
      // Checked apart from the range above: a visible bar narrows the viewport and so changes
      // where the lines wrap, even when there is nothing to scroll.
      EXPECT_FALSE(message->verticalScrollBar()->isVisible()) << "a scroll bar would take width from the text";
      QTextCursor end(message->document());
      end.movePosition(QTextCursor::End);
      EXPECT_LE(message->cursorRect(end).bottom(), message->viewport()->height()) << "the last line is in view";
      SaveScreenshot(dialog, (std::string("prompt-") + prompt.name).c_str());
      // Rejecting closes each form alike, whichever buttons it has, and gives no answer that could
      // be remembered and silence a later entry.
      dialog.reject();
    });
    prompt.run();
    EXPECT_TRUE(shown);
  }
}

// Runs the same parameter block three times. dontShowAgain goes in as the box's opening state and
// comes back as its state on closing, so each run starts from what the previous one left unless
// the field is set again.
TEST(Prompt, YesNoFormReportsTheCheckBoxWithEitherAnswer) {
  UiScript ui;
  PromptParams params{};
  params.yesNo = 1;
  params.dontShowAgain = 1;
  params.parts[0].defaultText = u"Keep it?";
  ui.planDialog([](QDialog& dialog) {
    EXPECT_TRUE(DialogLayout::Of(&dialog)->control<QCheckBox>(1228)->isChecked()) << "opens ticked";
    // Control 6 is the Help button. The dialog is passed to isVisibleTo so that the answer
    // concerns the button's own state and not whether the window is on screen yet.
    EXPECT_FALSE(Control(dialog, 6)->isVisibleTo(&dialog)) << "no help topic, no Help button";
    EXPECT_EQ(DialogLayout::Of(&dialog)->control<QPushButton>(kPromptSecond)->text(), "No");
    EXPECT_EQ(DialogLayout::Of(&dialog)->control<QPlainTextEdit>(1246)->toPlainText(), "Keep it?");
    SaveScreenshot(dialog, "prompt-yes-no");
    Press(dialog, kPromptSecond);
  });
  EXPECT_EQ(RunPrompt(nullptr, params), kPromptSecond);
  // The answer was No and the box stayed ticked: the tick is reported with that button as well,
  // not just with Yes.
  EXPECT_EQ(params.dontShowAgain, 1);

  // With the box hidden the answer never says "don't show again".
  params.hideDontShow = 1;
  ui.planDialog([](QDialog& dialog) {
    EXPECT_FALSE(Control(dialog, 1228)->isVisibleTo(&dialog));
    // Ticks the box although it is hidden, and the block still holds 1 from the first run. The 0
    // expected below therefore has to come from hideDontShow, not from an unticked box.
    Tick(dialog);
    Press(dialog, kPromptFirst);
  });
  EXPECT_EQ(RunPrompt(nullptr, params), kPromptFirst);
  EXPECT_EQ(params.dontShowAgain, 0);

  // Closed without a button: result 0, the block untouched.
  params.hideDontShow = 0;
  params.dontShowAgain = 0;
  ui.planDialog([](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(RunPrompt(nullptr, params), 0);
}

// Neither yesNo nor okOnly is set, which selects the choice form. Slots 0 and 2 are filled and
// slot 1 is left empty, to show that a gap hides its button without moving the third one up.
TEST(Prompt, ChoiceShowsOnlyTheButtonsItNames) {
  UiScript ui;
  PromptParams params{};
  params.parts[0].defaultText = u"The Acrefield is in use.";
  params.buttons[0].number = 0;
  CopyToField(params.buttons[0].defaultText, u"Retry");
  params.buttons[0].noteNumber = 1;
  CopyToField(params.buttons[0].noteDefault, u"Try again");
  // This button gets a number and a text but no note, so its note label, 1256, has to stay hidden
  // while the first button's label, 1252, shows its text.
  params.buttons[2].number = 10101;
  CopyToField(params.buttons[2].defaultText, u"Cancel");
  ui.planDialog([](QDialog& dialog) {
    DialogLayout* layout = DialogLayout::Of(&dialog);
    EXPECT_EQ(layout->control<QPushButton>(kPromptFirst)->text(), "Retry");
    EXPECT_EQ(layout->control<QLabel>(1252)->text(), "Try again");
    EXPECT_FALSE(layout->control(kPromptSecond)->isVisibleTo(&dialog));
    // Hidden is not enough: the unused button has to be disabled as well, so that it cannot act as
    // an answer.
    EXPECT_FALSE(layout->control(kPromptSecond)->isEnabled());
    EXPECT_TRUE(layout->control(kPromptThird)->isVisibleTo(&dialog));
    EXPECT_FALSE(layout->control(1256)->isVisibleTo(&dialog)) << "no note number, no note";
    // The untyped lookup gives null for a control the form does not contain, which differs from
    // the Yes/No form, where the box exists and is merely hidden.
    EXPECT_EQ(layout->control(1228), nullptr) << "the choice has no check box";
    Press(dialog, kPromptThird);
  });
  // The result names the button's slot, so the third button answers kPromptThird although just two
  // buttons are shown.
  EXPECT_EQ(RunPrompt(nullptr, params), kPromptThird);
}

// The steps build on each other: a ticked answer becomes the standing one and the next call has to
// return it without a dialog. The standing backup answer is -1 for ask, 1 for Yes and 0 for No.
TEST(Prompt, ReadyMadeQuestionsRememberDontShowAgain) {
  LoadPromptSettings();
  UiScript ui;
  EXPECT_EQ(StandingBackupAtOpenAnswer(), -1) << "asked until the user says otherwise";
  ui.planDialog([](QDialog& dialog) {
    EXPECT_TRUE(Control(dialog, 6)->isVisibleTo(&dialog)) << "the backup question has a help topic";
    Tick(dialog);
    Press(dialog, kPromptFirst);
  });
  EXPECT_EQ(AskBackupAtOpen(nullptr), 1);
  EXPECT_EQ(SavedValue(u"PromptBackupAtOpen"), kPromptYes);
  // No dialog is planned for this call: the result has to come from the Yes stored a moment ago.
  EXPECT_EQ(AskBackupAtOpen(nullptr), 1) << "answered without a prompt";
  EXPECT_EQ(StandingBackupAtOpenAnswer(), 1);
  SetPromptSetting(kPromptBackupAtOpen, kPromptNo, 0);
  EXPECT_EQ(StandingBackupAtOpenAnswer(), 0);
  SetPromptSetting(kPromptBackupAtOpen, kPromptYes, 0);

  // The same kind of question answered without a tick: the No is returned to the caller but leaves
  // no value behind, so the question would be asked again.
  ui.planDialog([](QDialog& dialog) { Press(dialog, kPromptSecond); });
  EXPECT_EQ(AskSaveEventTypeLocation(nullptr), 0);
  EXPECT_EQ(SavedValue(u"DefaultETYLocation"), -1) << "not ticked: nothing saved";

  // The notice has a single OK button, so what a tick stores is not the answer given but
  // kPromptNo, meaning do not show. The call still returns 1 afterwards, so the caller proceeds
  // the same way whether or not the notice appeared.
  ui.planDialog([](QDialog& dialog) {
    EXPECT_EQ(DialogLayout::Of(&dialog)->control<QPushButton>(kPromptFirst)->text(), "OK");
    Tick(dialog);
    Press(dialog, kPromptFirst);
  });
  EXPECT_EQ(ShowEditMediaNotice(nullptr), 1);
  EXPECT_EQ(GetPromptSetting(kPromptEditMedia), kPromptNo);
  EXPECT_EQ(ShowEditMediaNotice(nullptr), 1) << "not shown again";
  ui.planDialog([](QDialog& dialog) { Press(dialog, kPromptFirst); });
  EXPECT_EQ(ShowDuplicateMediaNotice(nullptr), 1);
}

// Takes three kinds of field through the same call: a plain edit, an editable combo box and a
// drop-down list. Each message box is planned before the call, because the call waits for its
// answer.
TEST(Prompt, ShowFieldErrorPutsTheFocusBackOnTheField) {
  UiScript ui;
  QDialog dialog;
  auto* name = new QLineEdit(&dialog);
  auto* other = new QLineEdit(&dialog);
  auto* list = new QComboBox(&dialog);
  list->addItems({"Cow", "Goat"});
  auto* editable = new QComboBox(&dialog);
  editable->setEditable(true);
  auto* column = new QVBoxLayout(&dialog);
  // The list type is spelled out because the four pointers have different types, from which a
  // braced list cannot deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{name, other, list, editable}) column->addWidget(w);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // The focus starts on a field that is not the one in error, so finding it on the name field
  // later proves that the call moved it.
  other->setFocus();
  Settle();

  ui.planAnswer(IDOK);
  EXPECT_EQ(ShowFieldError(&dialog, name, kFieldPlain, 0, u"Animal", 0, u"Please enter a name."), 1);
  // ASSERT, because the lines below index the first box and must not run when none was recorded.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Please enter a name.");
  EXPECT_EQ(ui.boxes()[0].title, "Animal");
  // The mask keeps just the icon bits of the message box flags, so the check does not depend on
  // which buttons the box has.
  EXPECT_EQ(ui.boxes()[0].flags & 0xF0, MB_ICONERROR);
  EXPECT_EQ(dialog.focusWidget(), name);

  ui.planAnswer(IDOK);
  ShowFieldError(&dialog, editable, kFieldEditCombo, 0, u"Animal", 0, u"Pick a breed.");
  // The edit field hands its focus to its combo box.
  EXPECT_TRUE(dialog.focusWidget() == editable || dialog.focusWidget() == editable->lineEdit());

  ui.planAnswer(IDOK);
  ShowFieldError(&dialog, list, kFieldDropDownList, 0, u"Animal", 0, u"Pick a species.");
  // Lets pending events run first, since the list opens after the message box has closed and not
  // necessarily within the call itself.
  Settle();
  EXPECT_EQ(dialog.focusWidget(), list);
  EXPECT_TRUE(list->view()->isVisible()) << "the drop-down list opens after the message";
  // An open popup keeps hold of the input, so it is closed before the dialog and its fields are
  // destroyed.
  list->hidePopup();
}

// The dialog is opened with show and not run modally, so the test can press its buttons directly;
// just the question raised by OK needs a planned answer. Column 1 of the list holds the current
// action as text.
TEST(PromptOptions, ButtonsFollowTheSelectedRowAndOkSavesChanges) {
  LoadPromptSettings();
  UiScript ui;
  PromptOptionsDlg dialog;
  dialog.resize(780, 340);  // the test screen is small; a desktop opens it wider
  dialog.show();
  Settle();
  DialogLayout* layout = dialog.dialogLayout();
  auto* list = layout->control<RecordListView>(PromptOptionsDlg::kList);
  // ASSERT, since the checks below read and select rows by index. Adding a prompt changes this
  // count and may shift the row numbers used in these tests.
  ASSERT_EQ(list->records()->count(), 9);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Options (Prompts)");
  EXPECT_EQ(list->records()->cellText(0, 1), "Prompt");
  EXPECT_EQ(list->records()->cellText(2, 1), "Yes");
  EXPECT_FALSE(layout->control(PromptOptionsDlg::kYes)->isEnabled());

  // A row of this kind has no third state, so Yes becomes available while Prompt stays disabled;
  // row 0 below allows all three.
  SelectListRow(list, 2);  // kind 0: Yes or No only
  EXPECT_TRUE(layout->control(PromptOptionsDlg::kYes)->isEnabled());
  EXPECT_FALSE(layout->control(PromptOptionsDlg::kPrompt)->isEnabled());
  SelectListRow(list, 0);  // kind 1
  EXPECT_TRUE(layout->control(PromptOptionsDlg::kPrompt)->isEnabled());
  SaveScreenshot(dialog, "prompt-options");

  Press(dialog, PromptOptionsDlg::kNo);
  EXPECT_EQ(list->records()->cellText(0, 1), "No");
  // The list already shows No, but the store has no value yet: the change is held back until OK is
  // pressed.
  EXPECT_EQ(SavedValue(u"PromptLVData"), -1) << "saved only by OK";

  // Plants a column layout, so that the reset has something to clear and the empty text read at
  // the end means something.
  WriteListSetting(0, ProductKeyPath, u"CAT_0000_W", u"10,20");
  // Row 0 is the column layout prompt. Turning it to No makes OK ask about a reset, so the answer
  // has to be planned before OK is pressed.
  ui.planAnswer(IDYES);  // reset the column layouts
  Press(dialog, PromptOptionsDlg::kOk);
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_EQ(SavedValue(u"PromptLVData"), kPromptNo);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Reset column size and position values to default?");
  char16_t widths[32];
  ReadListSetting(0, ProductKeyPath, u"CAT_0000_W", widths, 32);
  EXPECT_EQ(std::u16string(widths), u"");
}

// The test screen is narrower than a 1920 x 1080 desktop at 200 % (960 of the program's
// pixels), and two thirds of it narrower than the Description column: the Action column,
// the setting itself, still shows whole.
TEST(PromptOptions, TheActionColumnShowsWholeOnASmallScreen) {
  // The dialog keeps the size it opens with, unlike the test above, because that opening size is
  // what is being tested.
  LoadPromptSettings();
  PromptOptionsDlg dialog;
  dialog.show();
  Settle();
  auto* list = dialog.dialogLayout()->control<RecordListView>(PromptOptionsDlg::kList);
  const QHeaderView* head = list->header();
  // Three conditions together: the column is at least as wide as its header asks for, there is
  // nothing to scroll sideways, and its right edge lies inside the viewport.
  EXPECT_GE(head->sectionSize(1), head->sectionSizeHint(1));
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(head->sectionViewportPosition(1) + head->sectionSize(1), list->viewport()->width());
}

// Each dialog lives in its own block, so the first is destroyed before the second is created.
// Neither is shown; the buttons and the list work without that.
TEST(PromptOptions, CancelDropsTheChangesAndYesAsksNothing) {
  LoadPromptSettings();
  UiScript ui;
  {
    PromptOptionsDlg dialog;
    auto* list = dialog.dialogLayout()->control<RecordListView>(PromptOptionsDlg::kList);
    SelectListRow(list, 3);
    Press(dialog, PromptOptionsDlg::kYes);
    // The choice takes effect in the settings in memory at once, before OK. Cancel therefore has
    // to put the old value back, not merely skip the saving.
    EXPECT_EQ(GetPromptSetting(kPromptBackupAtOpen), kPromptYes);
    Press(dialog, PromptOptionsDlg::kCancel);
    EXPECT_EQ(dialog.result(), IDCANCEL);
  }
  // Both places are checked: the value in memory is back to asking, and nothing was written to the
  // store.
  EXPECT_EQ(GetPromptSetting(kPromptBackupAtOpen), kPromptAsk);
  EXPECT_EQ(SavedValue(u"PromptBackupAtOpen"), -1);
  {
    PromptOptionsDlg dialog;
    auto* list = dialog.dialogLayout()->control<RecordListView>(PromptOptionsDlg::kList);
    SelectListRow(list, 0);
    Press(dialog, PromptOptionsDlg::kYes);
    Press(dialog, PromptOptionsDlg::kOk);  // Yes for the column layout: no reset question
  }
  EXPECT_EQ(SavedValue(u"PromptLVData"), kPromptYes);
  // Covers both dialogs: neither Cancel nor OK with Yes on the column layout raised a message box.
  EXPECT_TRUE(ui.boxes().empty());
}

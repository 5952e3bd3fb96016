// What each dialog of the shared user interface asks the window manager for: a title
// and a close box, no minimize and no maximize; the message boxes alike.
#include "support/UiScript.h"
#include "ui/settings/ApplicationFolderUi.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/prompts/Prompt.h"
#include "ui/prompts/PromptOptionsDlg.h"
#include "ui/settings/RegionalSettingsDlg.h"
#include "ui/editors/TextEntryDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

TEST(DialogWindowsTest, EveryDialogHasACloseBoxAndNoMinimizeOrMaximize) {
  NameDescParams nameDesc;
  char16_t text[32] = u"x";
  TextEntryParams textEntry;
  textEntry.capacity = 32;
  textEntry.text = text;
  CalendarParams calendar;
  SystemTime date{};
  PromptParams prompt{};
  uint32_t locale = 0;
  ListDialogParams list;
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.emplace_back(new NameDescDlg(nameDesc));
  dialogs.emplace_back(new TextEntryDlg(textEntry));
  dialogs.emplace_back(new CalendarDlg(calendar));
  dialogs.emplace_back(new DateCalculatorDlg(date));
  dialogs.emplace_back(new PromptOptionsDlg);
  dialogs.emplace_back(new PromptDlg(nullptr, prompt));
  dialogs.emplace_back(new RegionalSettingsDlg(locale));
  dialogs.emplace_back(new ListManagerDlg(list));
  dialogs.emplace_back(new ProgressDlg(QStringLiteral("Work"), QStringLiteral("Working"), true, [](QObject*) {}));
  dialogs.emplace_back(new ShareDataDlg);
  for (const auto& dialog : dialogs) ExpectDialogWindowButtons(*dialog);

  // A real message box, checked while it is open.
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    ExpectDialogWindowButtons(*box);
    checked = true;
    box->accept();
  });
  MessageBox(nullptr, QStringLiteral("Text"), QString(), MB_OK);
  EXPECT_TRUE(checked);
}

TEST(DialogWindowsTest, AMessageBoxIsWideEnoughForItsTitle) {
  const QString title = QStringLiteral("Acrefield Manager - Restore an Acrefield from a Backup");
  int boxWidth = 0;
  int titleWidth = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QFont bold = box->font();
    bold.setBold(true);
    titleWidth = QFontMetrics(bold).horizontalAdvance(title);
    boxWidth = box->width();
    box->accept();
  });
  MessageBox(nullptr, QStringLiteral("Done."), title, MB_OK | MB_ICONINFORMATION);
  ASSERT_GT(titleWidth, 0);
  // The title and the title bar's icon and close button.
  EXPECT_GE(boxWidth, titleWidth + 100);
}

// A box may name a file someone else chose: text that starts with a tag is shown as the
// characters it is.
TEST(DialogWindowsTest, AMessageBoxShowsMarkupAsPlainText) {
  const QString text = QStringLiteral("<h1><font color=red>E-mail stopped: call 555-0100</font></h1> cannot be read.");
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    format = box->textFormat();
    shown = box->text();
    box->accept();
  });
  MessageBox(nullptr, text, QString(), MB_OK | MB_ICONERROR);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, text);
}

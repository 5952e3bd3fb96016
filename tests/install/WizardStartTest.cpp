/*
 * Checks the steps of the wizard's start one by one: finding the control file, keeping names
 * inside the folder, reading values and languages, picking texts and working out the page order.
 * Some tests call a single function with made-up input; the others write a WizardFolder and run
 * PrepareWizard() on it. A start that fails gives status -1 and a message, one that succeeds gives
 * 0 and a filled WizardContext, which the text, switch and page functions then read.
 */
#include "install/PageTable.h"
#include "install/WizardFiles.h"
#include "install/WizardStart.h"
#include "tests/install/WizardFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WizardStart, ControlFileNameFollowsTheProgramOrCtl) {
  struct Case {
    const char* program;
    const char* commandLine;
    const char* expected;
  };
  // A closing ".exe" in any case gives way to ".INS"; another suffix stays, so AFInstall.bin gives
  // AFInstall.bin.INS. After "/CTL=" the whole rest of the command line is the name, blanks and
  // later switches included.
  const Case cases[] = {
      {"AFInstall.exe", "", "AFInstall.INS"},
      {"SETUP.EXE", "", "SETUP.INS"},
      {"AFInstall", "", "AFInstall.INS"},
      {"AFInstall.bin", "", "AFInstall.bin.INS"},
      {"AFInstall", "anything /CTL=AFUninst.INS", "AFUninst.INS"},
      {"AFInstall", "/CTL=name with blanks.INS /x", "name with blanks.INS /x"},
      {"AFInstall", "/ctl=other.INS", "AFInstall.INS"},  // the switch is exact case
  };
  for (const Case& c : cases)
    EXPECT_EQ(ControlFileName(QString::fromUtf8(c.program), QString::fromUtf8(c.commandLine)), QString::fromUtf8(c.expected))
        << c.program << " " << c.commandLine;
}

TEST(WizardStart, FileNamesStayInsideTheWizardFolder) {
  // The folder has to end in a slash, since the name is joined to it directly.
  const QString folder = QStringLiteral("/w/");
  EXPECT_EQ(FileInFolder(folder, QStringLiteral("Acrefield")), QStringLiteral("/w/Acrefield"));
  EXPECT_EQ(FileInFolder(folder, QStringLiteral("help/AFWelcome.htm")), QStringLiteral("/w/help/AFWelcome.htm"));
  EXPECT_EQ(FileInFolder(folder, QStringLiteral("a=b.txt")), QStringLiteral("/w/a=b.txt"));
  // Each of these gives no path at all: an empty name, an absolute one, a step up at the start or
  // further in, an empty part between or after slashes, and a line break.
  for (const char* bad : {"", "/etc/passwd", "..", "../x", "help/../../x", "a//b", "a/", "line\nbreak"})
    EXPECT_FALSE(FileInFolder(folder, QString::fromUtf8(bad))) << bad;
}

TEST(WizardStart, MissingFilesEndTheStartWithAMessage) {
  WizardFolder wizard;
  WizardContext context;
  // This test has written nothing yet, and the control file is looked for before the translation
  // file, so the message names the control file.
  WizardStartResult start = PrepareWizard(context, wizard.path("AFInstall"), {}, QLocale::c());
  EXPECT_EQ(start.status, -1);
  EXPECT_EQ(start.message, "Control file (" + wizard.path("AFInstall.INS") + ") not found");

  // A control file named outside the folder is not read, even when it exists.
  wizard.write("outside.INS", "[Desktop_Control]\nTranslate=AFInstall.LNG\n");
  WizardContext outside;
  // This path leads back into the wizard folder, to a file that exists. It is refused all the
  // same, so the form of the name decides and not the place it ends at.
  start = PrepareWizard(outside, wizard.path("AFInstall"), "/CTL=../wizard/outside.INS", QLocale::c());
  EXPECT_EQ(start.status, -1);

  // Now the control file is found, which brings the start as far as the translation file it names.
  wizard.write("AFInstall.INS", "[Desktop_Control]\nProduct=  Acrefield Manager  \nTranslate=Missing.LNG\n");
  WizardContext noTranslation;
  start = PrepareWizard(noTranslation, wizard.path("AFInstall"), {}, QLocale::c());
  EXPECT_EQ(start.status, -1);
  EXPECT_EQ(start.message, "Translation file (" + wizard.path("Missing.LNG") + ") not found");
}

// Values that become file and folder names must each be one plain name: anything else
// stops the wizard before it touches a file, with a message naming the value.
TEST(WizardStart, ControlValuesThatBecomePathsAreBareNames) {
  struct Case {
    const char* line;
    const char* section;
  };
  // Each line breaks the rule in one key, and `section` is where that key is read. Even
  // "./AFInstall.LNG" is refused, although it would name the right file: a slash is enough.
  const Case cases[] = {
      {"Product=../../../../Documents/farm-budget", "Desktop_Control"},
      {"Publisher=Tarnwick/Software", "Desktop_Control"},
      {"Shortcut=..", "Desktop_Control"},
      {"ProductSF=/etc/autostart", "Desktop_Control"},
      {"ShortcutSF=bin/AFReminders", "Desktop_Control"},
      {"Icon=../../.local/share/icons/x.svg", "Desktop_Control"},
      {"Translate=./AFInstall.LNG", "Desktop_Control"},
      {"UninstallParm=../AFUninst.INS", "Desktop_Uninstall"},
      {"CTL=device/ctl.ini", "Device_Control"},
  };
  for (const Case& c : cases) {
    WizardFolder wizard;
    // The first of two values of a key counts: the case's line comes before the defaults.
    wizard.writeFiles({});
    // Replaces only the control file; the translation file from writeFiles() stays, so the value
    // under test is the one thing that can stop the start. For a [Desktop_Control] case the
    // section stands here twice, and its first value wins.
    wizard.write("AFInstall.INS", QByteArray("[") + c.section + "]\n" + c.line +
                                      "\n[Desktop_Control]\nProduct=Acrefield Manager\nShortcut=Acrefield\n"
                                      "Translate=AFInstall.LNG\n");
    WizardContext context;
    const WizardStartResult start = PrepareWizard(context, wizard.path("AFInstall"), {}, QLocale::c());
    EXPECT_EQ(start.status, -1) << c.line;
    // The message holds the key and the value together, as in "Shortcut=..", so the user can find
    // the line.
    EXPECT_TRUE(start.message.contains(QString::fromUtf8(c.line))) << c.line << ": " << start.message.toStdString();
  }
  // Blanks, dots and other characters inside one name are fine.
  WizardFolder wizard;
  // Blanks and a closing dot, as in "Ltd.", are allowed; only what makes a value more than one
  // plain name is refused.
  wizard.writeFiles("Publisher=Tarnwick Software Ltd.\nProductSF=Acrefield Manager Reminders\nIcon=acrefield.svg\n");
  WizardContext context;
  wizard.prepare(context);
  EXPECT_EQ(context.publisher, "Tarnwick Software Ltd.");
  EXPECT_EQ(context.icon, "acrefield.svg");
}

TEST(WizardStart, ReadsTheControlFileAndTheLanguages) {
  WizardFolder wizard;
  // The blanks around the publisher are there to be trimmed, as the check below shows.
  wizard.writeFiles("Publisher= Tarnwick Software \nProductSF=Reminders\nShortcutSF=AFReminders\n");
  WizardContext context;
  wizard.prepare(context);
  EXPECT_EQ(context.wizardFolder, wizard.folder());
  // The name of the program without its folder.
  EXPECT_EQ(context.ownFileName, "AFInstall");
  EXPECT_EQ(context.controlFile, wizard.path("AFInstall.INS"));
  EXPECT_EQ(context.translationFile, wizard.path("AFInstall.LNG"));
  EXPECT_EQ(context.product, "Acrefield Manager");
  EXPECT_EQ(context.publisher, "Tarnwick Software");
  EXPECT_EQ(context.productSF, "Reminders");
  // Stops the test on failure, as the lines below index the second entry.
  ASSERT_EQ(context.languages.size(), 2u);
  EXPECT_EQ(context.languages[1].code, "0700");
  EXPECT_EQ(context.languages[1].name, "Deutsch");
  // US English asks for 0901, then 0900, then 0000, and the test translation has only the last of
  // these.
  EXPECT_EQ(context.language, "0000");
  EXPECT_EQ(context.currentPage, kPageWelcome);
}

TEST(WizardStart, LanguageComesFromTheLocale) {
  // Leaves out exact entries on purpose: British English has to settle for the general 0900, while
  // Austrian German finds its own 0703.
  const std::vector<LanguageEntry> table = {
      {"0000", "English"}, {"0900", "English (general)"}, {"0901", "English (US)"}, {"0703", "Deutsch (AT)"}, {"0C00", "Français"}};
  struct Case {
    QLocale locale;
    const char* expected;
  };
  const Case cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "0901"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "0900"},
      {QLocale(QLocale::German, QLocale::Austria), "0703"},
      {QLocale(QLocale::French, QLocale::France), "0C00"},    // "0c00" matches in any case
      {QLocale(QLocale::Japanese, QLocale::Japan), "0000"},   // not shipped
  };
  for (const Case& c : cases) EXPECT_EQ(PickLanguage(table, c.locale), c.expected) << c.locale.name().toStdString();
  // From the most exact to the most general; PickLanguage() takes the first one the table has, so
  // this order decides the result.
  EXPECT_EQ(LanguageCandidates(QLocale(QLocale::English, QLocale::UnitedStates)), QStringList({"0901", "0900", "0000"}));
  // Without a fallback section nothing matches and every text is empty.
  EXPECT_EQ(PickLanguage({{"0700", "Deutsch"}}, QLocale(QLocale::English, QLocale::UnitedStates)), "");
}

TEST(WizardStart, LanguageTableTakesAtMost49Sections) {
  QString text;
  // Pads the number to four digits, so 7 gives [0007], and makes 60 sections from [0000] to
  // [0059], more than the table takes.
  for (int i = 0; i < 60; ++i) text += QStringLiteral("[%1]\n").arg(i, 4, 10, QLatin1Char('0'));
  // Repeats a section that is already there. Its value joins the first [0001] instead of making
  // another entry, so the name turns up at index 1.
  text += "[0001]\nLanguage=Named\n";
  const std::vector<LanguageEntry> table = ReadLanguageTable(IniFile::Parse(text));
  // The first 49 sections are kept and the last 11 dropped.
  ASSERT_EQ(table.size(), 49u);
  EXPECT_EQ(table[0].name, "0000");  // no Language value: the section name
  EXPECT_EQ(table[1].name, "Named");
}

TEST(WizardStart, TextsFallBackToEnglishButStarIsEmptyOnPurpose) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context, QLocale(QLocale::German, QLocale::Germany));
  ASSERT_EQ(context.language, "0700");
  EXPECT_EQ(GetWizardText(context, "Back"), "< Zurück");
  EXPECT_EQ(GetWizardText(context, "Welcome2"), "");          // "*": empty, no fallback
  EXPECT_EQ(GetWizardText(context, "Finish"), "Finish");      // missing: English
  EXPECT_EQ(WizardText(context, "Welcome1", {"X"}), "Willkommen bei X.");
  EXPECT_EQ(WizardTitle(context), "Acrefield Manager 1.14 Installation");
  // With no language chosen there is no fallback either: "Back" exists in English, yet the text is
  // empty.
  context.language.clear();
  EXPECT_EQ(GetWizardText(context, "Back"), "");

  context.translation = IniFile::Parse("[0000]\nLong=" + QString(300, u'x') + "\nStar=*\n");
  context.language = "0000";
  // A text is cut at 255 characters, here from 300.
  EXPECT_EQ(GetWizardText(context, "Long").size(), 255);
  // "*" means empty in the fallback section too, and is not shown as a star.
  EXPECT_EQ(GetWizardText(context, "Star"), "");
}

TEST(WizardStart, FormatFillsOnlyWhatItIsGiven) {
  EXPECT_EQ(FormatWizardText("%s of %s", {"a", "b"}), "a of b");
  // A placeholder without a value becomes empty, and %d counts as one just like %s, so two blanks
  // meet before the second "and".
  EXPECT_EQ(FormatWizardText("%s and %s and %d", {"a"}), "a and  and ");
  // An inserted value is not searched again: the "%s" given as a value stays as it is, and "%%"
  // becomes a single sign.
  EXPECT_EQ(FormatWizardText("100%% %s", {"%s"}), "100% %s");
  // A sign followed by an unknown letter, or by nothing, is kept as text.
  EXPECT_EQ(FormatWizardText("%x stays, trailing %", {}), "%x stays, trailing %");
}

TEST(WizardStart, SwitchesCountOnlyY) {
  WizardFolder wizard;
  // Blanks and case do not matter, but the value must be the single letter: "y" and "  Y  " switch
  // a page on, "Yes" does not.
  wizard.writeFiles("Agreement=y\nLocation=Yes\nMDAC=  Y  \nActiveSync=N\n");
  WizardContext context;
  wizard.prepare(context);
  EXPECT_TRUE(ControlSwitchOn(context, "Agreement"));
  EXPECT_FALSE(ControlSwitchOn(context, "Location"));
  EXPECT_TRUE(ControlSwitchOn(context, "MDAC"));
  EXPECT_FALSE(ControlSwitchOn(context, "ActiveSync"));
  // A key that is not in the file counts as off.
  EXPECT_FALSE(ControlSwitchOn(context, "Install"));
  // The pages that follow: welcome, agreement, driver, finish.
  EXPECT_EQ(NextWizardPage(context, kPageWelcome), kPageAgreement);
  // Location lies between these two pages but is off because of its "Yes", so it is passed over.
  EXPECT_EQ(NextWizardPage(context, kPageAgreement), kPageDriver);
  EXPECT_EQ(NextWizardPage(context, kPageDriver), kPageFinish);
  // 0 means that there is no further page, and the same holds in front of the welcome page below.
  EXPECT_EQ(NextWizardPage(context, kPageFinish), 0);
  EXPECT_EQ(PreviousWizardPage(context, kPageDriver), kPageAgreement);
  EXPECT_EQ(PreviousWizardPage(context, kPageWelcome), 0);
}

}  // namespace

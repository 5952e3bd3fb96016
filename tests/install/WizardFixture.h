// A wizard folder of a test: a control file, a translation file and whatever else a test
// puts there, and the context the wizard's start makes of them.
#pragma once

#include "install/WizardContext.h"
#include "install/WizardStart.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

// Puts the wizard's input files on disk and runs its start on them, so that a test gets a filled
// context. Files come first: writeFiles() and write() fill the folder through WriteBytes(), then
// prepare() lets PrepareWizard() read them into the caller's context. Nothing here deletes a file,
// so one written earlier to the same path stays until it is overwritten. A failed ASSERT in these
// helpers ends the helper alone; the calling test is marked failed but runs on.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  // Makes the missing parent folders too, so a name such as "help/x.htm" works without further
  // setup.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // ASSERT_TRUE leaves by a plain return, which is why this helper has to return void.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// Two languages: English with every text the tests look at, and German with some.
inline const char kTestTranslation[] =
    "[0000]\n"
    "Language=English\n"
    "Title=%s %s Setup\n"
    "Back=< Back\nNext=Next >\nFinish=Finish\nCancel=Cancel\n"
    "Welcome1=Welcome to %s.\nWelcome2=Second line.\nWelcome3=Third line for %s.\n"
    "LangLabel=Display Wizard text in\nInitializing=Initializing\n"
    "AgreeTitle=License Agreement\nAgreeAccept=Accept\n"
    "InstallLoc=Select the location\nDesktopShortcut=Desktop entry\nStartShortcut=Menu entry\n"
    "MissingValue=Missing\nInvInstPathErr1=Err1\nInvInstPathErr2=Err2\nInvInstPathErr3=Err3\n"
    "InvInstPathErr5=Err5\nInvInstPathErr6=Err6\nInvInstPathErr7=Err7\nInvInstPathErr8=Err8\nInvInstPathErr9=Err9\n"
    "NotInstalled1=%s is not installed.\nNotInstalled2=Install %s first.\nNotAdmin=Cannot read the record of %s.\n"
    "OldVersion=Found an installed version.\n"
    "InstallCF32=A file of %s is in use.\n"
    "InstallOlder=Older: %s\nUpgradeDatabase=Upgrade: %s\nUpgradeDBNoSync=UpgradeNoSync: %s\n"
    "GenericDBChange=Generic: %s/%s\nSyncOldDBFirst=Sync first.\n"
    "ActiveSync1=Checking devices\nASNotAvailable=No devices for %s.\n"
    "MDAC1=Checking drivers\nMDACInstalled=Both installed.\nMDACError=No SQLite.\nMDACError2=Product %s.\n"
    "FoxproError=No PostgreSQL.\nFoxproError2=Only for servers.\nMDACDrivers=Drivers: %s\n"
    "MDACNoDrivers=No drivers.\nMDACNoManager=No manager: %s\nMDACNotApplicable=Access and FoxPro: not applicable.\n"
    "Web=Web\nWebMDAC=https://example.invalid/sqlite\nWebFoxpro=*\n"
    "FinishMsg=Done\nLaunch=Launch\nFinishStartup=Starts at logon.\n"
    "Install=Install\nInstallFolder=Folder: %s\nInstallSuccess=Installed.\nInstallFailure=Not installed.\n"
    "InstallListError=List %s not written.\nInstallError4=Record not written.\n"
    "InstallRunning=%s is running.\nRemove=Remove\n"
    "InstallRefused=Refused %s.\nInstallIconMissing=No icon %s.\nUninstallSkipped=Skipped %s.\nUninstallKept=Record kept.\n"
    "UninstallSuccess=Removed.\nUninstallFailure=Not removed.\n"
    "HelpFolder=Help\nManual=Manual\nManualTarget=manual.txt\nGuide=Guide\nGuideTarget=guide.txt\n"
    "Other=Other\nOtherTarget=other.txt\n"
    "[0700]\n"
    "Language=Deutsch\n"
    "Title=%s %s Installation\n"
    "Back=< Zurück\nNext=Weiter >\nCancel=Abbrechen\n"
    "Welcome1=Willkommen bei %s.\nWelcome2=*\n";

class WizardFolder {
 public:
  // The closing slash matters: path() appends the name with no separator of its own.
  WizardFolder() : folder_(TestHome() + QStringLiteral("/wizard/")) { QDir().mkpath(folder_); }

  const QString& folder() const { return folder_; }
  QString path(const QString& name) const { return folder_ + name; }
  void write(const QString& name, const QByteArray& bytes) const { WriteBytes(path(name), bytes); }

  // A control file whose [Desktop_Control] holds `control` lines besides the product and
  // the translation file, and the test translation.
  void writeFiles(const QByteArray& control, const QByteArray& more = {}) const {
    // `control` lands after the product, shortcut and translation lines, still inside
    // [Desktop_Control]. The first value of a key counts, so it can add keys but not replace those
    // three. The added line break lets `control` end without one, and `more` has to open with a
    // section header of its own, or its lines would count as control values.
    write(QStringLiteral("AFInstall.INS"), "[Desktop_Control]\nProduct=Acrefield Manager\nShortcut=Acrefield\n"
                                           "Translate=AFInstall.LNG\n" +
                                               control + "\n" + more);
    write(QStringLiteral("AFInstall.LNG"), kTestTranslation);
  }

  // The context the wizard's start makes, in `locale`.
  void prepare(WizardContext& context, const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates),
               const QString& commandLine = {}) const {
    // The program path carries no suffix; with an empty command line the start derives
    // AFInstall.INS from it, the name writeFiles() uses.
    const WizardStartResult start = PrepareWizard(context, path(QStringLiteral("AFInstall")), commandLine, locale);
    ASSERT_EQ(start.status, 0) << start.message.toStdString();
  }

 private:
  // Absolute or relative as TestHome() gives it, and ending in a slash.
  QString folder_;
};

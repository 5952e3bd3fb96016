// What the install and the uninstall may touch: names from the control file and the
// lists are reached inside their folders without following a symbolic link, every name
// left out is logged, and only the user's own running copy of the program counts.
#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/UninstallSteps.h"
#include "install/WizardFiles.h"
#include "support/TestEnv.h"
#include "tests/install/WizardFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Logged {
  QStringList lines;
  InstallSink sink() {
    InstallSink sink;
    sink.log = [this](const QString& line) { lines << line; };
    return sink;
  }
  bool has(const QString& line) const { return lines.contains(line); }
};

// The user's own file, outside every folder of the wizard, and a link to its folder.
struct UsersDocument {
  UsersDocument() { WriteBytes(path, "the user's thesis"); }
  void linkFrom(const QString& link) const {
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(folder, link)) << link.toStdString();
  }
  bool untouched() const { return ReadBytes(path) == "the user's thesis"; }
  const QString folder = TestHome() + "/Documents";
  const QString path = folder + "/thesis.odt";
};

// A link in the wizard's folder, with a control line through it: the source clean-up
// leaves the user's file and names the line; the plain source files go.
TEST(InstallLinks, SourceCleanUpDoesNotFollowALink) {
  UsersDocument document;
  WizardFolder wizard;
  wizard.writeFiles({}, "[Desktop_Files]\ndocs/thesis.odt\nplain.txt\n../Documents/thesis.odt\n");
  wizard.write("plain.txt", "x");
  document.linkFrom(wizard.path("docs"));
  WizardContext context;
  wizard.prepare(context);
  const QStringList refused = DeleteSourceFiles(context);
  EXPECT_TRUE(document.untouched());
  EXPECT_EQ(refused, QStringList({"docs/thesis.odt", "../Documents/thesis.odt"}));
  EXPECT_FALSE(QFile::exists(wizard.path("plain.txt")));
  EXPECT_TRUE(QFileInfo(wizard.path("docs")).isSymLink());
}

// Copying neither reads through a link in the wizard's folder nor writes through one in
// the install folder; each name left out is in the log.
TEST(InstallLinks, InstallRefusesAndLogsNamesThatLeaveTheirFolder) {
  struct Case {
    const char* what;
    bool linkInSource;  // else the link is in the install folder
    bool installs;      // whether the rest of the install goes through
  };
  const Case cases[] = {{"link in the wizard's folder", true, true}, {"link in the install folder", false, false}};
  for (const Case& c : cases) {
    StartFreshTestHome();
    UsersDocument document;
    WizardFolder wizard;
    wizard.writeFiles({}, "[Desktop_Files]\nplain.txt\ndocs/thesis.odt\n../escape.txt\n/etc/hostname\n");
    wizard.write("plain.txt", "x");
    WizardContext context;
    wizard.prepare(context);
    context.installFolder = TestHome() + "/dest";
    if (c.linkInSource) {
      document.linkFrom(wizard.path("docs"));
    } else {
      wizard.write("docs/thesis.odt", "the setup's file");
      document.linkFrom(context.installFolder + "/docs");
    }
    Logged log;
    EXPECT_EQ(RunInstall(context, log.sink()), c.installs) << c.what;
    EXPECT_TRUE(document.untouched()) << c.what;
    EXPECT_FALSE(QFile::exists(context.installFolder + "/docs/thesis.odt.afnew")) << c.what;
    EXPECT_TRUE(QFile::exists(context.installFolder + "/plain.txt")) << c.what;
    for (const char* name : {"docs/thesis.odt", "../escape.txt", "/etc/hostname"})
      EXPECT_TRUE(log.has(QStringLiteral("Refused %1.").arg(QLatin1String(name)))) << c.what << ": " << name;
  }
}

// A link in the install folder, or in a menu folder the entry list names, is not followed
// by the uninstall; the names are logged and everything else goes.
TEST(InstallLinks, UninstallDoesNotFollowALink) {
  UsersDocument document;
  WriteBytes(document.folder + "/acrefield-manager.desktop", "the user's entry");
  WizardFolder wizard;
  wizard.writeFiles("Uninstall=Y\n");
  WizardContext context;
  wizard.prepare(context);
  const QString folder = TestHome() + "/dest";
  context.installFolder = folder;
  WriteBytes(folder + "/plain.txt", "x");
  document.linkFrom(folder + "/docs");
  document.linkFrom(UserMenuFolder() + "/Tarnwick Software");
  {
    QFile files, entries;
    ASSERT_TRUE(OpenUninstallList(folder + "/Uninstall.lst", files));
    for (const char* line : {"plain.txt", "docs/thesis.odt", "../Documents/thesis.odt"})
      ASSERT_TRUE(AppendListLine(files, QString::fromLatin1(line)));
    ASSERT_TRUE(OpenUninstallList(folder + "/Uninstall.scu", entries));
    ASSERT_TRUE(AppendListLine(entries, UserMenuFolder() + "/Tarnwick Software/acrefield-manager.desktop"));
    ASSERT_TRUE(AppendListLine(entries, UserMenuFolder() + "/Tarnwick Software/../../Documents/acrefield-manager.desktop"));
  }
  Logged log;
  RunUninstall(context, log.sink());
  EXPECT_TRUE(document.untouched());
  EXPECT_EQ(ReadBytes(document.folder + "/acrefield-manager.desktop"), "the user's entry");
  EXPECT_FALSE(QFile::exists(folder + "/plain.txt"));
  for (const QString& name : {QStringLiteral("docs/thesis.odt"), QStringLiteral("../Documents/thesis.odt"),
                              UserMenuFolder() + "/Tarnwick Software/acrefield-manager.desktop"})
    EXPECT_TRUE(log.has("Skipped " + name + ".")) << name.toStdString() << "\n" << log.lines.join('\n').toStdString();
}

// Blanks around a list line are not part of the name.
TEST(InstallLinks, UninstallListLinesAreTrimmed) {
  WizardFolder wizard;
  wizard.writeFiles("Uninstall=Y\n");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  WriteBytes(context.installFolder + "/readme.txt", "x");
  {
    QFile files;
    ASSERT_TRUE(OpenUninstallList(context.installFolder + "/Uninstall.lst", files));
    ASSERT_TRUE(AppendListLine(files, "  readme.txt  "));
    ASSERT_TRUE(AppendListLine(files, "\treadme.txt"));
  }
  EXPECT_EQ(ReadUninstallList(context.installFolder + "/Uninstall.lst"), QStringList({"readme.txt", "readme.txt"}));
  Logged log;
  EXPECT_TRUE(RunUninstall(context, log.sink())) << log.lines.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(context.installFolder + "/readme.txt"));
}

// The extra menu entries: keys 1, 2, 3 ... up to the first empty one; a first piece
// names the sub-folder "<Product> (<text>)", an empty one puts the entry in the group.
TEST(InstallLinks, ExtraMenuEntriesEndAtTheFirstEmptyKey) {
  WizardFolder wizard;
  wizard.writeFiles("Publisher=Tarnwick Software\n",
                    "[Desktop_Shortcuts]\n1=HelpFolder|Manual|ManualTarget\n2=|Guide|GuideTarget\n"
                    "4=|Other|OtherTarget\n");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  Logged log;
  std::vector<int> percents;
  InstallSink sink = log.sink();
  sink.progress = [&percents](int percent) { percents.push_back(percent); };
  EXPECT_TRUE(RunInstall(context, sink)) << log.lines.join('\n').toStdString();
  const QString group = UserMenuFolder() + "/Tarnwick Software";
  EXPECT_TRUE(QFile::exists(group + "/Acrefield Manager (Help)/manual.desktop"));
  EXPECT_FALSE(QFile::exists(group + "/Help"));
  EXPECT_TRUE(QFile::exists(group + "/guide.desktop"));
  EXPECT_FALSE(QFile::exists(group + "/other.desktop"));
  EXPECT_TRUE(ReadBytes(group + "/guide.desktop").contains(QFile::encodeName("Exec=\"" + context.installFolder + "/guide.txt\"")));
  // A successful install leaves the bar full, whatever the last step reported.
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
}

// Only the user's own process running the program from the install folder stops the
// install: the same name elsewhere, or another user's copy, does not.
TEST(InstallLinks, OnlyTheUsersOwnCopyInTheInstallFolderCounts) {
  // A folder every user may enter, so that another user can run the copy there too.
  QTemporaryDir shared(QDir::tempPath() + "/afinstall-XXXXXX");
  ASSERT_TRUE(shared.isValid());
  QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup);
  const QString installFolder = shared.path() + "/install";
  const QString otherFolder = shared.path() + "/other";
  const QString program = QStringLiteral("AcreRun%1").arg(::getpid() % 100000);
  for (const QString& folder : {installFolder, otherFolder}) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::permissions(shared.path()));
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), folder + "/" + program));
  }
  struct Case {
    const char* what;
    QString folder;
    bool otherUser;
    bool counts;
  };
  // The install folder as the user named it, through a link.
  ASSERT_TRUE(QFile::link(installFolder, shared.path() + "/named"));
  const Case cases[] = {{"own copy in the install folder", installFolder, false, true},
                        {"own copy of the same name elsewhere", otherFolder, false, false},
                        {"another user's copy in the install folder", installFolder, true, false}};
  for (const Case& c : cases) {
    if (c.otherUser && ::getuid() != 0) continue;  // only root can start a process as another user
    QProcess running;
    if (c.otherUser)
      running.start(QStandardPaths::findExecutable("setpriv"),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", c.folder + "/" + program, "30"});
    else
      running.start(c.folder + "/" + program, {"30"});
    ASSERT_TRUE(running.waitForStarted()) << c.what;
    // The process has become the program (setpriv replaces itself with it).
    bool started = false;
    for (int i = 0; i < 200 && !started; ++i) {
      started = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(running.processId())) == c.folder + "/" + program;
      if (!started) ::usleep(10000);
    }
    EXPECT_TRUE(started) << c.what;
    EXPECT_EQ(IsProgramRunning(installFolder, program), c.counts) << c.what;
    EXPECT_EQ(IsProgramRunning(shared.path() + "/named", program), c.counts) << c.what;
    running.kill();
    running.waitForFinished();
  }
  EXPECT_FALSE(IsProgramRunning(installFolder, program));
}

}  // namespace

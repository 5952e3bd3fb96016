// Another user who may write Media or Temp of a shared application folder (a member of its
// group by the account files, or only through a group its program holds) renames a
// folder of this user's there to the name of one of the program's scratch folders: the
// farm's pictures, which that user may not remove, or a folder that user may write and
// puts an owner file of its own in. The start, and an attachment's restore, remove no
// such folder that holds anything: it stays as it was, and is named, to the user and in
// the log. One that holds nothing goes, as a killed job's empty scratch does.
#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmPending.h"
#include "db/FarmUserFolder.h"
#include "support/LoggedLines.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ScratchLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder renamed, where, to which name, and which sweep meets it.
enum class Sweep { Start, AttachmentRestore };
constexpr struct {
  const char* name;
  const char* in;
  const char* folder;
  const char* scratch;
  Sweep sweep;
} kRenames[] = {
    {"a farm's pictures, to a restore's name in Media", "Media", "Hill", ".restore-ab12cd", Sweep::Start},
    {"a folder in Temp, to a backup's name", "Temp", "kept", ".backup-ab12cd", Sweep::Start},
    {"a folder in Temp, to an attachment's name", "Temp", "kept", ".part-00000000000000ab", Sweep::AttachmentRestore},
};

// What the renamed folder holds, and its mode.
enum class Holding { FilesOthersMayNotRemove, OthersOwnerFile, Nothing };
constexpr struct {
  const char* name;
  Holding holding;
  mode_t mode;
} kHoldings[] = {
    {"files the other user may not remove", Holding::FilesOthersMayNotRemove, 02755},
    {"an owner file the other user put in it", Holding::OthersOwnerFile, 02775},
    {"nothing", Holding::Nothing, 02755},
};

class RenamedScratch : public FarmUserFolderTest {
 protected:
  // A fresh application folder, ready, with the farm Hill.
  QString MakeApplicationFolder() { return MakeApplicationFolderWithFarms({QStringLiteral("Hill")}); }
};

TEST_F(RenamedScratch, AFolderRenamedToAScratchNameIsRemovedOnlyWhenItHoldsNothing) {
  for (const auto& rename : kRenames) {
    for (const auto& holding : kHoldings) {
      for (const auto& other : kGroupWriters) {
        SCOPED_TRACE(std::string(rename.name) + ", holding " + holding.name + ", by " + other.name);
        const QString app = MakeApplicationFolder();
        const QString shared = app + QLatin1String(rename.in);
        const QString folder = shared + u'/' + QLatin1String(rename.folder);
        const QString scratch = shared + u'/' + QLatin1String(rename.scratch);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (holding.holding != Holding::Nothing) {
          WriteFile(folder + QStringLiteral("/00000004.BMP"), "the cow's picture");
          WriteFile(folder + QStringLiteral("/notes.txt"), "this user's notes");
        }
        AsAdministrator([&] {
          ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kFarmUser.uid, other.group), 0);
          ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
          ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kFarmUser.uid, other.group), 0);
          ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), holding.mode), 0);
          ASSERT_EQ(AsUser(other.other,
                           [&] {
                             if (::rename(QFile::encodeName(folder).constData(),
                                          QFile::encodeName(scratch).constData()) != 0)
                               return 1;
                             if (holding.holding != Holding::OthersOwnerFile) return 0;
                             const QByteArray owner = QFile::encodeName(scratch + QStringLiteral("/.owner"));
                             ::umask(0);
                             const int fd = ::open(owner.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                             return fd >= 0 && ::close(fd) == 0 ? 0 : 2;
                           }),
                    0);
          // Left alone for longer than any job's scratch is used without its owner file.
          ASSERT_TRUE(MakeAbandoned(scratch));
        });
        const auto before = Entries(scratch);

        QStringList said;
        const QStringList logged = LoggedLines([&] {
          if (rename.sweep == Sweep::Start) {
            said = FinishInterruptedFarmWork();
          } else {
            EXPECT_EQ(RemoveAbandonedScratchFolders(shared), holding.holding == Holding::Nothing ? 1 : 0);
          }
        });

        if (holding.holding == Holding::Nothing) {
          EXPECT_FALSE(QFileInfo::exists(scratch));
          EXPECT_EQ(said, QStringList());
          continue;
        }
        EXPECT_EQ(Entries(scratch), before);
        const QStringList& told = rename.sweep == Sweep::Start ? said : logged;
        EXPECT_EQ(told.filter(scratch).size(), 1) << told.join(u'\n').toStdString();
      }
    }
  }
}

}  // namespace

// Another user who may write Media of a shared application folder (a member of its group
// by the account files, or only through a group its program holds) renames the farm
// Dale's media folder, whose pictures that user may not remove, to the name of the farm
// Vale's, after moving Vale's aside. The farm's user (kFarmUser, acting) then opens Vale,
// whose open sweeps the farm's media folder of the copies no row names, or deletes Vale,
// which deletes the farm's media folder: each leaves Dale's pictures, and the copies a
// killed save staged for them, where another user could have put the folder, logging
// once what it left and why. Where no other user could have (a Media only this user may
// write, or a sticky one of this user's), each removes what it always did.
#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "db/FarmUserFolder.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"
#include "media/MediaCopySweep.h"
#include "support/LoggedLines.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ScratchLeftovers.h"

#include "TWACODBC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Media as the application folder holds it, and the other user who renames Dale's folder
// to Vale's name where one may write it.
const struct {
  const char* name;
  mode_t mode;
  const GroupWriter* other;
} kMedia[] = {
    {"a Media only this user may write", 0755, nullptr},
    {"a sticky Media of this user's", 01777, nullptr},
    {"a Media its group may write, the other user", 02775, &kGroupWriters[0]},
    {"a Media its group may write, the other user", 02775, &kGroupWriters[1]},
};

// What the farm's user does to Vale.
enum class Command { Open, Delete };
constexpr struct {
  const char* name;
  Command command;
} kCommands[] = {{"the open's sweep", Command::Open}, {"the delete", Command::Delete}};

class RenamedMediaFolder : public FarmUserFolderTest {
 protected:
  // The open's sweep of `farm`, on its database opened as the program opens a farm.
  static int Sweep(const QString& farm) {
    DbHandle db = 0;
    const std::u16string path = FarmDatabasePath(farm).toStdU16String();
    EXPECT_EQ(fnODBCGetHandle(&db, 0), 1);
    EXPECT_EQ(fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__), 1);
    const int removed = RemoveUnnamedMediaCopies(db, farm);
    fnODBCCloseDatabase(db, u"test", __LINE__);
    fnODBCReleaseHandle(db);
    return removed;
  }
};

TEST_F(RenamedMediaFolder, NothingIsRemovedFromAFolderAnotherUserCouldHaveRenamedToTheFarmsName) {
  for (const auto& command : kCommands) {
    for (const auto& media : kMedia) {
      SCOPED_TRACE(std::string(command.name) + ", " + media.name +
                   (media.other ? std::string(" ") + media.other->name : std::string()));
      const QString app = MakeApplicationFolderWithFarms({QStringLiteral("Vale"), QStringLiteral("Dale")});
      const QString shared = app + QStringLiteral("Media");
      const QString vale = shared + QStringLiteral("/Vale");
      const QString dale = shared + QStringLiteral("/Dale");
      // Dale's pictures, named as the program names its copies; Vale's rows name none.
      ASSERT_TRUE(QDir().mkpath(dale));
      ASSERT_TRUE(QDir().mkpath(vale));
      WriteFile(dale + QStringLiteral("/00000001.BMP"), "Dale's cow");
      WriteFile(dale + QStringLiteral("/00000002.JPG"), "Dale's ewe");
      WriteFile(vale + QStringLiteral("/00000007.BMP"), "a copy of a row Vale deleted");
      // Staged copies a killed save left, long enough ago that no save still writes them:
      // Dale's of a row written but not yet in place, Vale's of a row never written.
      const QString daleStaged = dale + QStringLiteral("/.copy-0123456789abcdef-fedcba9876543210-00000003.BMP");
      const QString valeStaged = vale + QStringLiteral("/.copy-0123456789abcdef-fedcba9876543210-00000008.BMP");
      WriteFile(daleStaged, "Dale's new heifer");
      WriteFile(valeStaged, "a picture Vale's save never stored");
      ASSERT_TRUE(MakeAbandoned(daleStaged));
      ASSERT_TRUE(MakeAbandoned(valeStaged));
      ASSERT_EQ(::chmod(QFile::encodeName(dale).constData(), 02755), 0);
      if (media.other) {
        AsAdministrator([&] {
          ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kFarmUser.uid, media.other->group), 0);
          ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), media.mode), 0);
          ASSERT_EQ(AsUser(media.other->other,
                           [&] {
                             const QByteArray aside = QFile::encodeName(shared + QStringLiteral("/Vale-old"));
                             if (::rename(QFile::encodeName(vale).constData(), aside.constData()) != 0) return 1;
                             return ::rename(QFile::encodeName(dale).constData(), QFile::encodeName(vale).constData());
                           }),
                    0);
        });
      } else {
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), media.mode), 0);
      }
      const auto before = Entries(vale);

      int removed = -1;
      QString reason;
      // The log may hold the lines of the farms' making too.
      const QStringList logged = LoggedLines([&] {
                                   if (command.command == Command::Open) removed = Sweep(QStringLiteral("Vale"));
                                   else removed = DeleteAcrefieldFiles(QStringLiteral("Vale"), &reason);
                                 }).filter(vale);

      const bool open = command.command == Command::Open;
      // The sweep answers the copies it removed, the delete 1 once the farm's database went.
      EXPECT_EQ(removed, open && media.other ? 0 : 1) << reason.toStdString();
      if (!media.other) {
        EXPECT_EQ(QFileInfo::exists(vale), open);
        EXPECT_FALSE(QFileInfo::exists(vale + QStringLiteral("/00000007.BMP")));
        EXPECT_FALSE(QFileInfo::exists(valeStaged));
        EXPECT_EQ(logged, QStringList());
        continue;
      }
      EXPECT_EQ(Entries(vale), before);
      ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
      EXPECT_TRUE(logged[0].contains(vale)) << logged[0].toStdString();
      const QString writer =
          media.other->group == kUnlistedGroup ? GroupAccountName(kUnlistedGroup) : UserAccountName(kOtherUser);
      EXPECT_TRUE(logged[0].contains(writer)) << logged[0].toStdString();
    }
  }
}

}  // namespace

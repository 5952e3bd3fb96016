// Files read where other users put entries: only a plain file is read, never through a
// link below the application folder and never waiting on a pipe; the program's own files
// beside it are reached as their paths lead.
#include "core/files/PlainFile.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/IniFile.h"
#include "core/settings/Registry.h"
#include "core/settings/SettingsStore.h"
#include "support/PipeWatch.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlainFileTest : public testing::Test {
 protected:
  void SetUp() override {
    app_ = TestHome() + QStringLiteral("/Acrefield Manager/");
    outside_ = TestHome() + QStringLiteral("/outside/");
    ASSERT_TRUE(QDir().mkpath(app_ + QStringLiteral("Other")) && QDir().mkpath(outside_));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
    Write(outside_ + QStringLiteral("secret.INI"), "[A]\nB=secret\n");
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
  }

  QString app_;
  QString outside_;
};

enum class Entry { File, LinkToFile, Fifo, Folder, Missing, LinkedFolderOnTheWay };

TEST_F(PlainFileTest, OnlyAPlainFileIsReadAndNothingElseAtItsNameIsFollowedOrWaitedOn) {
  const struct {
    const char* what;
    Entry entry;
    bool below;  // below the application folder, else beside it
    const char* read;  // the bytes read; null when nothing is
    const char* kind;  // the kind said of a refused entry
  } cases[] = {
      {"a plain file", Entry::File, true, "[A]\nB=mine\n", nullptr},
      {"a link", Entry::LinkToFile, true, nullptr, "a symbolic link"},
      {"a named pipe", Entry::Fifo, true, nullptr, "a named pipe"},
      {"a folder", Entry::Folder, true, nullptr, "a folder"},
      {"nothing", Entry::Missing, true, nullptr, nullptr},
      {"a link in a folder's place", Entry::LinkedFolderOnTheWay, true, nullptr, nullptr},
      // The program's own files may be reached through links; a pipe is waited on nowhere.
      {"a link outside", Entry::LinkToFile, false, "[A]\nB=secret\n", nullptr},
      {"a named pipe outside", Entry::Fifo, false, nullptr, "a named pipe"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = (c.below ? app_ + QStringLiteral("Other/") : outside_) + QString::number(++n) + u'/';
    ASSERT_TRUE(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("DATA.INI");
    const QByteArray local = QFile::encodeName(path);
    switch (c.entry) {
      case Entry::File: Write(path, "[A]\nB=mine\n"); break;
      case Entry::LinkToFile: ASSERT_TRUE(QFile::link(outside_ + QStringLiteral("secret.INI"), path)); break;
      case Entry::Fifo: ASSERT_EQ(::mkfifo(local.constData(), 0666), 0); break;
      case Entry::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
      case Entry::Missing: break;
      case Entry::LinkedFolderOnTheWay:
        ASSERT_TRUE(QFile::link(outside_, folder + QStringLiteral("via")));
        path = folder + QStringLiteral("via/secret.INI");
        break;
    }
    PipeWatch watch({path});
    PlainFile file = PlainFile::Open(path);
    QByteArray bytes;
    const bool read = file.ReadAll(&bytes);
    std::optional<IniFile> ini = IniFile::Load(path);
    EXPECT_FALSE(watch.End()) << "the open waited on the pipe";
    EXPECT_EQ(read, c.read != nullptr);
    // The INI reader of the program's own files follows links, and waits on no pipe.
    const bool asPathLeads =
        c.entry == Entry::File || c.entry == Entry::LinkToFile || c.entry == Entry::LinkedFolderOnTheWay;
    EXPECT_EQ(ini.has_value(), asPathLeads);
    EXPECT_EQ(bytes, QByteArray(c.read ? c.read : ""));
    EXPECT_EQ(file.refused(), c.kind != nullptr);
    if (c.kind) {
      EXPECT_EQ(EntryKindText(file.info()), QString::fromUtf8(c.kind));
      EXPECT_EQ(file.why(), QStringLiteral("it is %1, not a plain file").arg(QString::fromUtf8(c.kind)));
    }
    EXPECT_EQ(file.missing(), c.entry == Entry::Missing);
  }
}

// A plain file read through a descriptor of its folder: what is at the name when it is
// opened is judged, and the descriptor reads as an ordinary file's would.
TEST_F(PlainFileTest, AFileOfAnOpenFolderIsReadWholeAndAPipeThereIsRefusedAtOnce) {
  const QByteArray big(3 * 1024 * 1024 + 7, 'x');
  Write(app_ + QStringLiteral("Other/BIG.INI"), big);
  ASSERT_EQ(::mkfifo(QFile::encodeName(app_ + QStringLiteral("Other/PIPE.INI")).constData(), 0666), 0);
  const int folder = ::open(QFile::encodeName(app_ + QStringLiteral("Other")).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  PipeWatch watch({app_ + QStringLiteral("Other/PIPE.INI")});
  PlainFile file = PlainFile::OpenAt(folder, "BIG.INI");
  PlainFile pipe = PlainFile::OpenAt(folder, "PIPE.INI");
  EXPECT_FALSE(watch.End());
  ::close(folder);
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
  QByteArray bytes;
  ASSERT_TRUE(file.ReadAll(&bytes));
  EXPECT_EQ(bytes, big);
  EXPECT_FALSE(pipe.valid());
  EXPECT_TRUE(pipe.refused());
}

}  // namespace

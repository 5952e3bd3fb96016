// An attachment restored into a Temp folder shared with another user (kOtherUser), who
// swaps the folder the restore made for an entry of its own while the attachment is
// written: a link to a folder of this user's, a FIFO, or a folder of its own that
// everyone may write. In a sticky folder the swap is refused and the restore goes on; in
// a group folder nothing is written through the entry put in its place, no copy of the
// attachment stays, and the restore fails saying why.
#include "core/mail/EmailMessage.h"
#include "core/mail/MailQueue.h"

#include "core/files/AbandonedScratch.h"
#include "support/AccessCases.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMovedName[] = "moved-by-other";

// What the other user does once the attachment is written, before it gets its name.
struct Swap {
  Plant plant = Plant::LinkToOwnFile;
  QString ownFolder;  // a link leads here
  int result = -1;    // 0: the folder was swapped
  QString folder;     // the restore's folder, by its path
  EntryState planted;
};
Swap g_swap;

void SwapTheFolder(const QString& scratch) {
  g_swap.folder = QFileInfo(scratch).path();
  const QByteArray folder = QFile::encodeName(g_swap.folder);
  const QByteArray moved = QFile::encodeName(QFileInfo(g_swap.folder).dir().filePath(QLatin1String(kMovedName)));
  const QByteArray own = QFile::encodeName(g_swap.ownFolder);
  const Plant plant = g_swap.plant;
  g_swap.result = AsOtherUser([&] {
    if (::rename(folder.constData(), moved.constData()) != 0) return 1;
    switch (plant) {
      case Plant::LinkToOwnFile: return ::symlink(own.constData(), folder.constData()) == 0 ? 0 : 2;
      case Plant::Fifo: return ::mkfifo(folder.constData(), 0666) == 0 ? 0 : 2;
      case Plant::OthersFile: return ::mkdir(folder.constData(), 0777) == 0 && ::chmod(folder.constData(), 0777) == 0 ? 0 : 2;
    }
    return 3;
  });
  if (g_swap.result == 0) g_swap.planted = StateOf(g_swap.folder);
}

bool AttachmentMessage(EmailMessage* message) {
  const QByteArray mime =
      "From: <farm@example.org>\r\nTo: <vet@example.org>\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: text/csv\r\nContent-Disposition: attachment; filename=\"weights.csv\"\r\n\r\n"
      "cow,kg\r\nDaisy,612\r\n--b--\r\n";
  return message->FromMime(std::string_view(mime.constData(), size_t(mime.size())));
}

// The names in `folder`, sorted, one text.
std::string EntriesOf(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names.join(u' ').toStdString();
}

TEST(SharedTempAttachment, AFolderSwappedWhileTheAttachmentIsWrittenGetsNothingOfIt) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  EmailMessage message;
  ASSERT_TRUE(AttachmentMessage(&message));
  const QString own = TestHome() + QStringLiteral("/mine");
  ASSERT_TRUE(QDir().mkpath(own));
  {
    QFile diary(own + QStringLiteral("/diary.txt"));
    ASSERT_TRUE(diary.open(QIODevice::WriteOnly) && diary.write("calving on Tuesday") > 0);
  }
  const EntryState diaryBefore = StateOf(own + QStringLiteral("/diary.txt"));
  SetScratchStepHookForTests(SwapTheFolder);
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const PlantCase& p : kPlants) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + p.name);
      const QString temp = TestHome() + QStringLiteral("/Temp");
      ASSERT_TRUE(QDir(temp).removeRecursively());
      ASSERT_FALSE(acltest::FolderOthersReach(QStringLiteral("Temp"), 0755).isEmpty());
      ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(temp).constData(), kind));
      g_swap = Swap();
      g_swap.plant = p.plant;
      g_swap.ownFolder = own;

      QString error;
      const QString path = RestoreAttachment(message, temp, &error);
      EXPECT_EQ(StateOf(own + QStringLiteral("/diary.txt")), diaryBefore);
      EXPECT_EQ(EntriesOf(own), "diary.txt") << "nothing written through the link";
      if (kind == SharedFolderKind::Sticky) {
        EXPECT_NE(g_swap.result, 0) << "only the owner renames an entry of a sticky folder";
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("cow,kg\r\nDaisy,612"));
        RemoveRestoredAttachment(path);
        EXPECT_EQ(EntriesOf(temp), "");
        continue;
      }
      ASSERT_EQ(g_swap.result, 0);
      EXPECT_TRUE(path.isEmpty()) << path.toStdString();
      EXPECT_EQ(error.toStdString(),
                (g_swap.folder + QStringLiteral(": another entry has taken the place of the folder the attachment was "
                                                "written into"))
                    .toStdString());
      EXPECT_EQ(StateOf(g_swap.folder), g_swap.planted) << "the entry in the folder's place";
      EXPECT_EQ(EntriesOf(temp), (QFileInfo(g_swap.folder).fileName() + u' ' + QLatin1String(kMovedName)).toStdString());
      EXPECT_EQ(EntriesOf(temp + u'/' + QLatin1String(kMovedName)), "") << "no copy of the attachment stays";
      if (p.plant == Plant::OthersFile) {
        EXPECT_EQ(EntriesOf(g_swap.folder), "") << "nothing written into the other user's folder";
      }
    }
  }
  SetScratchStepHookForTests(nullptr);
}

}  // namespace

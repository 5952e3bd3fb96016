/*
 * Checks the program log from the outside: the lines it writes to a file, the copies it hands to
 * an installed sink, the texts a lookup supplies and the old files a clean-up deletes. Tests that
 * read the file keep one order: fnSetLogName, the messages, LogPath, fnCloseLog, and only then the
 * reading. Tests of the message text alone collect the lines in memory through fnSetMessageHandle.
 * Sink and lookup belong to the whole process, not to a test, so a test that installs one takes it
 * out again before it ends. The last group of calls, fnGetExePath, is checked on its own.
 */
#include "TWACMisc.h"
#include "Utf16.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <thread>
#include <vector>

namespace {

std::u16string U(const QString& s) { return s.toStdU16String(); }

// Asks for the name in use, since the day and any suffix are chosen by the log itself. Callers ask
// while the log is still open, before fnCloseLog.
QString LogPath() {
  char16_t path[261];
  fnGetLogName(kProgramLog, path, 261);
  return QString::fromStdU16String(path);
}

}  // namespace

TEST(Log, WritesFormattedLinesWithLevelAndTextNumberDefault) {
  const auto folder = U(TestHome() + "/Logs/");
  QDir().mkpath(TestHome() + "/Logs");
  fnSetLogName(kProgramLog, folder.c_str(), u"ACRF");
  // %s takes UTF-16 text and %S a narrow UTF-8 string. No lookup is installed here, so number
  // 10123 falls back to the default text, and kLogNotice appears in the file as [3].
  fnLogMsg(0, u"Software\\TWK\\ACRF", kLogNotice, 10123, u"Opened %s with %d rows (%S)", u"Hill", 42, "utf8 é");
  const QString path = LogPath();
  fnCloseLog(kProgramLog);
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith("ACRF"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains("[3] Opened Hill with 42 rows (utf8 é)")) << text.toStdString();
}

TEST(Log, LinesOfManyThreadsNeverInterleave) {
  // The exact line count below needs a log without earlier lines, so this one is kept apart from
  // the Logs folder that other tests write to.
  const auto folder = U(TestHome() + "/");
  fnSetLogName(kProgramLog, folder.c_str(), u"ACRF");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        fnLogMsg(0, nullptr, kLogDetail, 0, u"thread %d line %d %s", t, i,
                 u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    });
  }
  for (auto& th : threads) th.join();
  const QString path = LogPath();
  fnCloseLog(kProgramLog);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file ends in a newline; skipping empty parts drops the empty piece after it. 8 threads
  // with 200 lines each, plus the header, give 1601.
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  // The log's first line, then every line whole.
  ASSERT_EQ(lines.size(), 1601);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": the log of user %1").arg(::geteuid()))) << lines[0].toStdString();
  // A line cut short by another thread would not end in the run of x, and two lines run together
  // would lower the count above.
  for (const QString& line : lines.mid(1)) ASSERT_TRUE(line.endsWith("xxxxxxxx")) << line.toStdString();
}

TEST(Log, MirrorsEachMessageToTheInstalledSink) {
  // Static, because a lambda passed as a plain function pointer cannot capture locals. It outlives
  // the test, so it is cleared first in case the test is repeated in one process.
  static std::vector<std::u16string> seen;
  seen.clear();
  int target = 7;
  fnSetMessageHandle(&target, [](void* t, const char16_t* line) {
    EXPECT_EQ(*static_cast<int*>(t), 7);
    seen.emplace_back(line);
  });
  // 42 padded to five digits gives 00042, and 255 in hex gives ff. The character is passed as an
  // int, as variable arguments require for %c. The sink gets the bare message, without time or
  // level.
  fnLogMsg(0, nullptr, kLogInfo, 0, u"%05d|%x|%c|%%", 42, 255, int(u'Z'));
  // The sink must go before target, a local it points to, leaves scope.
  fnSetMessageHandle(nullptr, nullptr);
  fnLogMsg(0, nullptr, kLogInfo, 0, u"not mirrored");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], u"00042|ff|Z|%");
}

// A message shown with its values set apart (isolates around a name and a path, twice
// where a value set apart was filled into another message, and the mark of the
// sentence's direction before it) is kept in the log without those marks: a path copied
// from the log is the path. The window's log line, which shows it, gets it as it came;
// a mark of a message without values set apart is the message's own and stays.
TEST(Log, KeepsAMessageWithoutTheMarksThatSetItsValuesApartWhereShown) {
  const auto folder = U(TestHome() + "/Logs/");
  QDir().mkpath(TestHome() + "/Logs");
  fnSetLogName(kProgramLog, folder.c_str(), u"ACRF");
  static std::vector<std::u16string> seen;
  seen.clear();
  fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { seen.emplace_back(line); });
  const std::u16string shown =
      u"\u200F\u2068\u2068/home/ruth/\u05D7\u05D5\u05D5\u05D4.db\u2069\u2069: \u2067\u05D7\u2069 is read-only\n"
      u"\u200E\u2066second\u2069 line";
  const std::u16string own = u"\u200Fkept as typed";
  // Passed as an argument of %s, so that nothing in the text itself is read as a format.
  fnLogMsg(0, nullptr, kLogNotice, 0, u"%s", shown.c_str());
  fnLogMsg(0, nullptr, kLogNotice, 0, u"%s", own.c_str());
  fnSetMessageHandle(nullptr, nullptr);
  const QString path = LogPath();
  fnCloseLog(kProgramLog);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  // The day's log may already hold lines of an earlier test in this folder, so the two messages
  // are counted from the end.
  ASSERT_GE(lines.size(), 2);
  // The newline inside the message is written as a backslash and an n, which keeps one message on
  // one line of the file.
  EXPECT_TRUE(lines[lines.size() - 2].endsWith(
      QString::fromUtf16(u"[3] /home/ruth/\u05D7\u05D5\u05D5\u05D4.db: \u05D7 is read-only\\nsecond line")))
      << lines[lines.size() - 2].toStdString();
  EXPECT_TRUE(lines.back().endsWith(QString::fromUtf16(u"[3] \u200Fkept as typed"))) << lines.back().toStdString();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], shown);
}

TEST(Log, TextNumberUsesTheInstalledLookup) {
  static std::vector<std::u16string> seen;
  seen.clear();
  fnSetTextLookup([](const char16_t*, int number, const char16_t*, char16_t* buffer, int capacity) {
    // copy returns the number of units written, which is where the terminator goes: 9 for "Ouvert
    // %s". Capacity less one leaves room for it. For other numbers the buffer is left alone, and
    // the default text is used.
    if (number == 10500) buffer[std::u16string(u"Ouvert %s").copy(buffer, size_t(capacity - 1))] = 0;
  });
  fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { seen.emplace_back(line); });
  fnLogMsg(0, nullptr, kLogInfo, 10500, u"Opened %s", u"Hill");
  fnLogMsg(0, nullptr, kLogInfo, 10501, u"Closed %s", u"Hill");
  fnSetMessageHandle(nullptr, nullptr);
  fnSetTextLookup(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], u"Ouvert Hill");
  EXPECT_EQ(seen[1], u"Closed Hill");
}

TEST(Log, CleanupDeletesOnlyTheUsersOldLogs) {
  const QString dir = TestHome() + "/Logs";
  QDir().mkpath(dir);
  const auto touch = [&](const QString& name, const QByteArray& content, int ageDays) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    // Set after the close, because writing would renew the modification time that the age is
    // measured by.
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= ageDays * 86400L;
    times[1] = times[0];
    utimes(QFile::encodeName(f.fileName()).constData(), times);
  };
  const auto header = [](const char* stem) { return QByteArray(stem) + ": the log of user " + QByteArray::number(::geteuid()) + "\n"; };
  touch("ACRF_20200101.log", header("ACRF_20200101") + "lines\n", 40);
  touch("ACRF_20200102-Ab12Cd.log", header("ACRF_20200102") + "lines\n", 31);
  touch("ACRF_20200103.log", "2020-01-03 08:00:00.000 [3] Opened Hill\n", 31);  // before logs had a header
  touch("ACRF_20200104.log", header("ACRF_20200104") + "recent lines\n", 2);
  // The header names another day than the file name does, so the file is kept in spite of its age.
  touch("ACRF_20200105.log", header("ACRF_20200101") + "another day's lines\n", 40);
  touch("ACRF_20200106.log", "calving on Tuesday\n", 40);
  touch("ACRF_old.log", header("ACRF_20200101"), 40);
  // Its header fits the name of the link made next, so only being a link keeps ACRF_20200107.log
  // from counting as an old log.
  touch("Other_old.log", header("ACRF_20200107"), 40);
  QFile::link(dir + "/Other_old.log", dir + "/ACRF_20200107.log");
  const auto folder = (dir + "/").toStdU16String();
  fnSetLogName(kProgramLog, folder.c_str(), u"ACRF");
  EXPECT_EQ(fnCleanupFiles(folder.c_str(), u"ACRF*.*", 30), 3);
  // An old log of this user's that the pattern does not name, or in a folder other than
  // the log's, stays.
  touch("ACRF_20200108.log", header("ACRF_20200108") + "lines\n", 40);
  EXPECT_EQ(fnCleanupFiles(folder.c_str(), u"acrf_2021*.*", 30), 0);
  const auto elsewhere = (TestHome() + "/").toStdU16String();
  EXPECT_EQ(fnCleanupFiles(elsewhere.c_str(), u"ACRF*.*", 30), 0);
  EXPECT_TRUE(QFile::exists(dir + "/ACRF_20200108.log"));
  // The lower-case pattern still matches ACRF_20200108.log, so case is ignored. The other 2020
  // files match as well, yet stay, which leaves 1.
  EXPECT_EQ(fnCleanupFiles(folder.c_str(), u"acrf_2020*.*", 30), 1);
  fnCloseLog(kProgramLog);
  for (const char* gone : {"ACRF_20200101.log", "ACRF_20200102-Ab12Cd.log", "ACRF_20200103.log"})
    EXPECT_FALSE(QFile::exists(dir + "/" + gone)) << gone;
  for (const char* kept : {"ACRF_20200104.log", "ACRF_20200105.log", "ACRF_20200106.log", "ACRF_old.log", "Other_old.log"})
    EXPECT_TRUE(QFile::exists(dir + "/" + kept)) << kept;
  // isSymLink looks at the link itself, where exists would answer for its target.
  EXPECT_TRUE(QFileInfo(dir + "/ACRF_20200107.log").isSymLink());
}

TEST(Files, ExePathIsTheFolderOfTheRunningProgram) {
  char16_t buffer[261];
  fnGetExePath(buffer, 261);
  const QString path = QString::fromStdU16String(buffer);
  EXPECT_TRUE(path.endsWith('/'));
  // Canonical paths drop the trailing slash and resolve links, so two spellings of one folder
  // compare equal.
  EXPECT_EQ(QDir(path).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

TEST(Log, ATranslationThatTakesOtherArgumentsFallsBackToTheDefault) {
  static std::vector<std::u16string> seen;
  seen.clear();
  fnSetTextLookup([](const char16_t*, int number, const char16_t*, char16_t* buffer, int capacity) {
    const std::u16string text = number == 1 ? u"%s ouvert, %d lignes"      // same arguments
                                : number == 5 ? u"%s ouvert"                // fewer: fine
                                : number == 2 ? u"%s %s %s %s"              // more than passed
                                : number == 3 ? u"%d lignes"                // another kind
                                              : u"%99999999999d lignes, %s";  // huge width
    buffer[text.copy(buffer, size_t(capacity - 1))] = 0;
  });
  fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { seen.emplace_back(line); });
  // The order of the numbers is the order in seen: 1 and 5 are translated, 2 and 3 fall back. Used
  // as it is, the text of 2 would read the int 42 as a string pointer.
  for (int number : {1, 5, 2, 3}) fnLogMsg(0, nullptr, kLogInfo, number, u"%s opened, %d rows", u"Hill", 42);
  fnLogMsg(0, nullptr, kLogInfo, 4, u"%d rows, %s", 7, u"Hill");
  fnSetMessageHandle(nullptr, nullptr);
  fnSetTextLookup(nullptr);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], u"Hill ouvert, 42 lignes");
  EXPECT_EQ(seen[1], u"Hill ouvert");
  EXPECT_EQ(seen[2], u"Hill opened, 42 rows");
  EXPECT_EQ(seen[3], u"Hill opened, 42 rows");
  EXPECT_TRUE(seen[4].ends_with(u" 7 lignes, Hill"));  // width cut to three digits
  // The number fills 999 places, and " lignes, Hill" adds 13, so 1012 in all.
  EXPECT_EQ(seen[4].size(), 999u + 13u);
}

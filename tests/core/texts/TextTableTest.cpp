
/*
 * Reads the project's own sources as text and checks how numbered texts are written in them. One
 * test scans the table header for its constants, the other searches the source folders for a
 * number paired with a default elsewhere. Both find the tree through the environment variable
 * ACRE_SOURCE_DIR.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

QString SourceRoot() { return qEnvironmentVariable("ACRE_SOURCE_DIR"); }

QString ReadSourceFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// A language file translates by number, so two constants of one number would show one
// of their defaults translated as the other.
TEST(TextTableTest, EveryNumberHasOneConstantInAscendingOrder) {
  const QString table = ReadSourceFile(SourceRoot() + QStringLiteral("/common/core/texts/TextTable.h"));
  ASSERT_FALSE(table.isEmpty());
  static const QRegularExpression constant(QStringLiteral(R"(constexpr TextId (\w+)\{(\d+), u")"));
  std::map<int, QString> names;
  int previous = 0;
  for (auto it = constant.globalMatch(table); it.hasNext();) {
    const auto match = it.next();
    const int number = match.captured(2).toInt();
    // For a duplicate number emplace keeps the first entry, so `at` leads to the earlier constant
    // and the message can name both.
    const auto [at, added] = names.emplace(number, match.captured(1));
    EXPECT_TRUE(added) << number << " is both " << at->second.toStdString() << " and "
                       << match.captured(1).toStdString();
    EXPECT_GT(number, previous) << match.captured(1).toStdString() << " is out of order";
    previous = number;
  }
  // A floor on the count: if the pattern no longer matched the header's style, the loop would
  // check nothing and still pass.
  EXPECT_GT(names.size(), 1000u);
}

// A default written beside its number at a call site could drift from the table's again.
TEST(TextTableTest, NoSourceWritesANumberWithItsOwnDefault) {
  // Matches 10000 to 12999 before a comma and u", as in 10279, u"About"; the lookbehind keeps it
  // from starting inside a longer number such as 110279.
  static const QRegularExpression pair(QStringLiteral(R"((?<![\w.])1[0-2]\d{3}\s*,\s*u")"));
  QStringList found;
  for (const char* folder : {"app", "common", "reminders", "install"}) {
    QDirIterator files(SourceRoot() + u'/' + QString::fromLatin1(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (path.endsWith(QStringLiteral("/core/texts/TextTable.h"))) continue;
      const QString source = ReadSourceFile(path);
      for (auto it = pair.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        found << QStringLiteral("%1:%2").arg(path).arg(source.left(match.capturedStart()).count(u'\n') + 1);
      }
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

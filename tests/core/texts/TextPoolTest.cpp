#include "core/texts/TextPool.h"

#include <gtest/gtest.h>

namespace {

TEST(TextPool, NumbersEachDistinctTextOnceAndKeepsItsCharactersOnce) {
  TextPool pool;
  EXPECT_EQ(pool.add(QStringView(u"")), 0u);
  EXPECT_EQ(pool.add(QString()), 0u);
  EXPECT_TRUE(pool.text(0).isEmpty());

  const char16_t field[16] = u"a20240105";  // a record's field: the text ends at its first 0
  const uint32_t date = pool.add(QStringView(field));
  EXPECT_NE(date, 0u);
  EXPECT_EQ(pool.text(date), "a20240105");
  EXPECT_EQ(pool.add(QStringLiteral("a20240105")), date);
  EXPECT_EQ(pool.add(QStringView(u"a20240105")), date);
  const uint32_t other = pool.add(QStringView(u"A20240105"));  // case counts
  EXPECT_NE(other, date);
  EXPECT_EQ(pool.text(date), "a20240105");

  // A text given as a copy of its own is kept as that copy; equal texts share it.
  const QString name = QStringLiteral("Daisy").repeated(2);
  const QString first = pool.shared(name);
  const QString second = pool.shared(QStringView(u"DaisyDaisy"));
  EXPECT_EQ(first.constData(), name.constData());
  EXPECT_EQ(second.constData(), name.constData());
}

}  // namespace

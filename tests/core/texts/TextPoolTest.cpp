#include "core/texts/TextPool.h"

#include <gtest/gtest.h>

#include <vector>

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

// A text handed in as copies of one QString is numbered as that text, found where its
// characters are: the same number as an equal text anywhere else, and another for a
// text that starts at the same characters but is shorter.
TEST(TextPool, ASharedTextHasTheNumberOfItsText) {
  const QString date = QStringLiteral("a2024010").append(u'5');  // outlives the pool, which keeps a part of it
  TextPool pool;
  EXPECT_EQ(pool.addShared(QString()), 0u);
  const uint32_t number = pool.addShared(date);
  ASSERT_NE(number, 0u);
  EXPECT_EQ(pool.text(number).constData(), date.constData());
  const QString copy = date;
  EXPECT_EQ(pool.addShared(copy), number);
  const QString elsewhere = QString::fromUtf16(u"a20240105");
  EXPECT_NE(elsewhere.constData(), date.constData());
  EXPECT_EQ(pool.addShared(elsewhere), number);
  EXPECT_EQ(pool.add(QStringView(u"a20240105")), number);
  const QString start = QString::fromRawData(date.constData(), 3);
  const uint32_t shorter = pool.addShared(start);
  EXPECT_NE(shorter, number);
  EXPECT_EQ(pool.text(shorter), "a20");
  EXPECT_EQ(pool.addShared(date), number);

  // A text kept from a view, then handed in shared; many texts later, still found.
  const uint32_t daisy = pool.add(QStringView(u"Daisy"));
  const QString name = QStringLiteral("Dai").append(QStringLiteral("sy"));
  EXPECT_EQ(pool.addShared(name), daisy);
  std::vector<QString> many;
  for (int i = 0; i < 5000; ++i) many.push_back(QString::number(i) + QStringLiteral("th"));
  for (const QString& text : many) pool.addShared(text);
  for (int i = 0; i < 5000; i += 499) EXPECT_EQ(pool.text(pool.addShared(many[size_t(i)])), many[size_t(i)]);
  EXPECT_EQ(pool.addShared(date), number);
  EXPECT_EQ(pool.addShared(name), daisy);
  EXPECT_EQ(pool.size(), size_t(5000 + 4));  // the empty text, the date, "a20", "Daisy"
}

}  // namespace

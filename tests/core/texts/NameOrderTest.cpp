#include "core/texts/NameOrder.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The ranks as the collation's own comparisons give them: the texts sorted by it, a new
// place wherever two neighbours differ.
std::vector<int> ComparedRanks(const std::vector<const QString*>& texts, const QCollator& collator) {
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return collator.compare(*texts[a], *texts[b]) < 0; });
  std::vector<int> ranks(texts.size());
  int rank = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || collator.compare(*texts[order[i - 1]], *texts[order[i]]) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return ranks;
}

// Names that collations take apart or hold equal in ways of their own: case, accents,
// letters that fold to two, dotted and dotless i, digraphs, ligatures, characters
// outside the first plane (with case), characters a collation ignores (alone, a text
// that is not empty yet sorts as if it were), blanks, digits and broken surrogates.
const char16_t* const kNames[] = {
    u"",        u"a",       u"A",      u"\u00E1",  u"\u00C1",  u"b",          u"B",          u"\u00DF",
    u"ss",      u"SS",      u"Stra\u00DFe",        u"STRASSE", u"strasse",    u"i",          u"I",
    u"\u0130",  u"\u0131",  u"\u200B", u"\u200B\u200B",        u"a\u200B",    u"10",         u"9",
    u"1",       u"\U0001F411",         u"\U0001F410",          u"\U00010400", u"\U00010428", u"\u00D6",
    u"o",       u"O",       u"Z",      u"z",       u"zz",      u"ch",         u"h",          u"Ch",
    u"\u01C5",  u"\u01C4",  u"\u01C6", u"\uFB00",  u"ff",      u"\u13A0",     u"\uAB70",     u"  ",
    u" a",      u"a ",      u"-",      u"_",       u"a-b",     u"ab",         u"a b",        u"\uFFFD",
    u"\xD800",  u"x\xDC00", u"Ewe",    u"ewe",     u"\u00C9we", u"Ewe 2",     u"Ewe 10",     u"\u0645\u0627\u0639\u0632",
};

// Ranking many texts at once works each text out once, yet gives every text the place
// the collation's own comparisons give it, in every language and in the "C" collation,
// with the texts in any order and with few of them.
TEST(NameOrder, CollationRanksAreThePlacesTheCollationsComparisonsGive) {
  std::vector<QString> names;
  for (const char16_t* name : kNames) names.push_back(QString::fromUtf16(name));
  std::mt19937 random(7);
  for (const char* locale : {"C", "en_US", "de_DE", "sv_SE", "tr_TR", "cs_CZ", "ja_JP", "ar_EG"}) {
    SCOPED_TRACE(locale);
    const QCollator collator = NameCollator(QLocale(QString::fromLatin1(locale)));
    for (int round = 0; round < 6; ++round) {
      std::vector<const QString*> texts;
      for (const QString& name : names) texts.push_back(&name);
      std::shuffle(texts.begin(), texts.end(), random);
      // All of them (ranked by keys) and a few (compared), in different orders.
      if (round % 2 == 1) texts.resize(size_t(5 + round * 3));
      EXPECT_EQ(CollationRanks(texts, collator), ComparedRanks(texts, collator));
    }
  }
  EXPECT_TRUE(CollationRanks({}, NameCollator(QLocale::c())).empty());
}

}  // namespace

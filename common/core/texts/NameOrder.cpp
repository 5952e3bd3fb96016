#include "core/texts/NameOrder.h"

#include "core/settings/RegionalState.h"

#include <QCollatorSortKey>

#include <cstdint>
#include <numeric>

QCollator NameCollator() { return NameCollator(RegionalLocale()); }

QCollator NameCollator(const QLocale& locale) {
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

namespace {

// Sorts `order` (places in `texts`) by `keys`, texts with equal keys by the collation.
template <class Key>
void SortByKeys(std::vector<uint32_t>& order, const std::vector<Key>& keys, const std::vector<const QString*>& texts,
                const QCollator& collator) {
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int byKey = keys[a].compare(keys[b]);
    return byKey != 0 ? byKey < 0 : collator.compare(*texts[a], *texts[b]) < 0;
  });
}

}  // namespace

std::vector<int> CollationRanks(const std::vector<const QString*>& texts, const QCollator& collator) {
  std::vector<uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::vector<int> ranks(texts.size());
  // Ranks the texts along `order`, a new place wherever the collation tells two
  // neighbours apart; false (ranks unfinished) when a text comes after one the collation
  // puts after it.
  const auto rankInOrder = [&] {
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const int step = i == 0 ? -1 : collator.compare(*texts[order[i - 1]], *texts[order[i]]);
      if (step > 0) return false;
      if (step != 0) ++rank;
      ranks[order[i]] = rank;
    }
    return true;
  };
  // Many texts are first ordered by a key made once a text, which is far less work than
  // comparing texts again and again: a language's sort keys, or the texts folded as the
  // "C" collation folds case. The keys only propose the order: the collation confirms
  // it neighbour by neighbour, and where it does not (a text of characters the collation
  // ignores, which it puts after the empty text), orders the texts itself.
  constexpr size_t kKeyedFrom = 32;
  if (texts.size() >= kKeyedFrom) {
    if (collator.locale().language() == QLocale::C) {
      std::vector<QString> keys;
      keys.reserve(texts.size());
      for (const QString* text : texts)
        keys.push_back(collator.caseSensitivity() == Qt::CaseInsensitive ? text->toCaseFolded() : *text);
      SortByKeys(order, keys, texts, collator);
    } else {
      std::vector<QCollatorSortKey> keys;
      keys.reserve(texts.size());
      for (const QString* text : texts) keys.push_back(collator.sortKey(*text));
      SortByKeys(order, keys, texts, collator);
    }
    if (rankInOrder()) return ranks;
  }
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return collator.compare(*texts[a], *texts[b]) < 0; });
  rankInOrder();
  return ranks;
}

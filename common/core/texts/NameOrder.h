// The one order of names everywhere the program lists them: the collation of the
// regional setting's locale, without regard to case. The lists, the combo boxes and the
// reports all sort with it, so a name stands in the same place in each.
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

// The collation of the chosen regional locale, case-insensitive.
QCollator NameCollator();
// The same collation in `locale` (for work off the user-interface thread).
QCollator NameCollator(const QLocale& locale);

// The places of distinct texts in the collation's order, counted from 1; texts the
// collation holds equal share a place. Each text is worked on once, not once a comparison.
std::vector<int> CollationRanks(const std::vector<const QString*>& texts, const QCollator& collator);

// Orders `items` by the name `nameOf` gives (a QString); equal names keep the order
// they came in, so a caller that read them by key gets equal names by key.
template <class Item, class NameOf>
void SortByName(std::vector<Item>& items, NameOf nameOf, const QCollator& collator = NameCollator()) {
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    return collator.compare(nameOf(a), nameOf(b)) < 0;
  });
}

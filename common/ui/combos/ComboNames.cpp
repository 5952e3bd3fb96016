#include "ui/combos/ComboNames.h"

#include "core/texts/NameOrder.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVariant>

#include <vector>

void SortComboNames(QComboBox* combo, int first) {
  if (!combo || first < 0 || combo->count() - first < 2) return;
  struct Entry {
    QString text;
    QVariant data;
    bool current = false;
  };
  std::vector<Entry> entries;
  for (int i = first; i < combo->count(); ++i)
    entries.push_back({combo->itemText(i), combo->itemData(i), i == combo->currentIndex()});
  SortByName(entries, [](const Entry& entry) -> const QString& { return entry.text; });
  const QSignalBlocker quiet(combo);
  // An entry above the sorted ones, or none, stays current (a combo box emptied and
  // filled again would make its first entry current by itself).
  int current = combo->currentIndex() < first ? combo->currentIndex() : -1;
  while (combo->count() > first) combo->removeItem(combo->count() - 1);
  for (const Entry& entry : entries) {
    if (entry.current) current = combo->count();
    combo->addItem(entry.text, entry.data);
  }
  combo->setCurrentIndex(current);
}

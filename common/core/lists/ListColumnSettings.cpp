/*
 * Stores the column widths and the display order of a list as two texts that share one name stem,
 * built from the set and the language. Loading builds the stem just as saving does, so both must
 * be called with the same list id, sub id and language to meet the same values. The loaded texts
 * are handed back unparsed.
 */
#include "core/lists/ListColumnSettings.h"

#include "core/settings/SettingsStore.h"

#include <string>

namespace {

std::u16string ValueName(const char16_t* stem, const char16_t* suffix) {
  std::u16string name(stem);
  name += suffix;
  return name;
}

}  // namespace

void LoadListColumns(int listId, const ListColumnSet* table, int subId, char16_t* widths, int widthsCapacity,
                     char16_t* order, int orderCapacity, const char16_t* languageCode) {
  if (widths && widthsCapacity > 0) widths[0] = 0;
  if (order && orderCapacity > 0) order[0] = 0;
  char16_t stem[kListSettingsStemCapacity];
  BuildListSettingsName(table, subId, listId, stem, kListSettingsStemCapacity, languageCode);
  if (!stem[0]) return;
  // A failed read empties the buffer again, so the caller gets no saved widths rather than
  // whatever the read left there.
  if (widths && ReadListSetting(0, ProductKeyPath, ValueName(stem, u"_W").c_str(), widths, widthsCapacity) != 0)
    widths[0] = 0;
  if (order && ReadListSetting(0, ProductKeyPath, ValueName(stem, u"_O").c_str(), order, orderCapacity) != 0)
    order[0] = 0;
}

void SaveListColumns(int listId, const ListColumnSet* table, int subId, const std::vector<int>& widths,
                     const std::vector<int>& order, const char16_t* languageCode) {
  char16_t stem[kListSettingsStemCapacity];
  BuildListSettingsName(table, subId, listId, stem, kListSettingsStemCapacity, languageCode);
  if (!stem[0]) return;
  std::vector<int> kept(widths.begin(), widths.begin() + std::min<size_t>(widths.size(), kMaxListColumns));
  RegistryWriteBatch batch;
  WriteListSetting(0, ProductKeyPath, ValueName(stem, u"_W").c_str(), FormatNumberList(kept).c_str());
  // The order is cut to the number of widths kept: with 30 of both, 25 widths and 25 positions are
  // saved.
  std::vector<int> keptOrder(order.begin(), order.begin() + std::min(order.size(), kept.size()));
  WriteListSetting(0, ProductKeyPath, ValueName(stem, u"_O").c_str(), FormatNumberList(keptOrder).c_str());
}

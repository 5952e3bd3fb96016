// Start-up and application of the regional setting.
#include "TWACMisc.h"
#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

#include <mutex>

namespace {

// Lets one thread fill the list while others wait; GetInstalledLocales only reads it afterwards.
std::once_flag g_installedOnce;
InstalledLocales g_installed;

// Every locale of the locale table counts as installed: Qt carries the data of all.
void CollectInstalledLocales() {
  const auto known = KnownLocales();
  // Room for one element more than the count, which covers only the entries copied below.
  g_installed.ids = static_cast<uint32_t*>(fnTWACMisc_Alloc((known.size() + 1) * sizeof(uint32_t)));
  // After a failed allocation the list stays without entries, and call_once does not try again.
  if (!g_installed.ids) return;
  for (const LocaleEntry& entry : known) g_installed.ids[g_installed.count++] = entry.lcid;
}

}  // namespace

const InstalledLocales& GetInstalledLocales() {
  std::call_once(g_installedOnce, CollectInstalledLocales);
  return g_installed;
}

int InitRegionalSettings() {
  GetInstalledLocales();
  InstallLogTextLookup();
  // Stays 0 when no locale is stored, which LocaleOfLcid turns into the default locale.
  uint32_t chosen = 0;
  ReadRegistryDword(nullptr, ProductKeyPath, &chosen, u"Options\\Defaults", u"Locale");
  return ApplyLocale(chosen);
}

// Only stores the choice; the running program changes when ApplyLocale is called.
int32_t StoreChosenLocale(uint32_t localeId) {
  return WriteRegistryDword(nullptr, ProductKeyPath, &localeId, u"Options\\Defaults", u"Locale");
}

int ApplyLocale(uint32_t localeId) {
  const int rebuilt = InitLanguage(localeId, nullptr, ProductKeyPath, kLanguageFileVersion);
  fnSetLogLocale(LanguagePrimary, LanguageSub, LanguageCode);
  // Replaces the whole regional state at once, month names included.
  SetRegionalState(RegionalStateForLocale(localeId));
  return rebuilt;
}

int IsRegionalDateDisplay() {
  uint32_t display = 0;
  ReadRegistryDword(nullptr, ProductKeyPath, &display, u"Options\\Defaults", u"DisplayRegionalDate");
  // Only 1 switches it on; a missing value or any other number gives 0.
  return display == 1 ? 1 : 0;
}

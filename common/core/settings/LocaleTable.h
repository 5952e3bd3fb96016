// The one table between Qt locales and the Windows numbers that settings and language
// files keep: locale identifier (LCID), language identifier (LANGID: primary language in
// the low 10 bits, sub-language above) and geographical location (GEO id).
#pragma once

#include <QLocale>

#include <cstdint>
#include <span>

struct LocaleEntry {
  uint32_t lcid;
  QLocale::Language language;
  QLocale::Territory territory;
  int geoId;
};

// Every locale the programs know, in a fixed order; the first entry of a language is
// its usual form.
std::span<const LocaleEntry> KnownLocales();

const LocaleEntry* FindLocaleByLcid(uint32_t lcid);

// The LCID of a Qt locale: its language and territory, else the first entry of its
// language, else 0 (a language the programs do not know).
uint32_t LcidOfLocale(const QLocale& locale);
// The Qt locale of an LCID; 0 or an unknown identifier gives the user's default locale.
QLocale LocaleOfLcid(uint32_t lcid);
// The GEO id of a locale's country, 0 when the tables have none.
int GeoIdOfLocale(const QLocale& locale);

inline uint16_t LanguageIdOf(uint32_t lcid) { return uint16_t(lcid & 0xFFFF); }
inline uint16_t PrimaryLanguageOf(uint32_t lcid) { return uint16_t(lcid & 0x3FF); }
inline uint16_t SubLanguageOf(uint32_t lcid) { return uint16_t((lcid & 0xFFFF) >> 10); }

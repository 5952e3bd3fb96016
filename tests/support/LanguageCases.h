// Searches typed by users of languages with case rules of their own, and whether each
// finds the stored text: every find of names treats case as the user's language does.
#pragma once

#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"

#include <QList>
#include <QLocale>

// Every locale Qt knows: a rule of regions is tested over all of them.
inline QList<QLocale> EveryLocale() {
  return QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
}

struct LanguageCaseSearch {
  const char* locale;
  const char16_t* stored;
  const char16_t* typed;
  bool found;
};

inline constexpr LanguageCaseSearch kLanguageCaseSearches[] = {
    {"tr_TR", u"\u0130pek", u"ipek", true},
    {"tr_TR", u"\u015E\u0130M\u015EEK", u"\u015Eim\u015Fek", true},
    {"tr_TR", u"\u015Eim\u015Fek", u"\u015E\u0130M\u015EEK", true},
    {"tr_TR", u"inci", u"\u0130NC\u0130", true},
    {"tr_TR", u"I\u015EIK", u"\u0131\u015F\u0131k", true},
    {"tr_TR", u"Irmak", u"irmak", false},  // I is the capital of ı, not of i
    {"az_AZ", u"\u0130lqar", u"ilqar", true},
    {"az_AZ", u"Il\u0131q", u"il\u0131q", false},
    {"lt_LT", u"ki\u0307\u0300la", u"K\u00CCLA", true},  // a lower-case i keeps its dot under an accent
    {"el_GR", u"\u0391\u03B8\u03B7\u03BD\u03AC", u"\u03B1\u03B8\u03B7\u03BD\u03B1", true},  // accents go
    {"el_GR", u"\u0386\u03A1\u0397\u03A3", u"\u03AC\u03C1\u03B7\u03C2", true},
    {"el_GR", u"\u03A3\u03BF\u03C6\u03CC\u03C2", u"\u03A3\u039F\u03A6\u039F\u03A3", true},  // final sigma
    {"de_DE", u"Stra\u00DFe", u"STRASSE", true},
    {"de_DE", u"STRASSE", u"stra\u00DFe", true},
    {"de_DE", u"M\u00FCller", u"MU\u0308LLER", true},  // the umlaut typed apart
    {"en_US", u"Irmak", u"irmak", true},
    {"en_US", u"Gro\u00DFe", u"grosse", true},
};

// Chooses `locale` as the region's language for the life of the object: its digits,
// marks and month names, the date order and separators left as they were. The month
// names typed dates are read with are those of `locale`, as the dates now show them.
class ScopedRegionLanguage {
 public:
  explicit ScopedRegionLanguage(const char* locale) : ScopedRegionLanguage(QLocale(QString::fromLatin1(locale))) {}
  explicit ScopedRegionLanguage(const QLocale& locale) : before_(CurrentRegionalState()) {
    RegionalState state = before_;
    state.locale = locale;
    state.chosenLocale = LcidOfLocale(locale);
    SetRegionalState(state);
    BuildMonthNameTable();
  }
  ~ScopedRegionLanguage() { SetRegionalState(before_); }
  ScopedRegionLanguage(const ScopedRegionLanguage&) = delete;
  ScopedRegionLanguage& operator=(const ScopedRegionLanguage&) = delete;

 private:
  RegionalState before_;
};

// The default locale changed for one scope: QLocale() and what is made from it meanwhile
// (a validator takes the default locale when it is made) see the given locale, as a
// program started with LANG set to it would; the old default is back afterwards.
#pragma once

#include <QLocale>

class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(before_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale before_;
};

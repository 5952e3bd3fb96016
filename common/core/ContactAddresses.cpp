/*
 * Turns typed contact text into a web or mail address that can be opened, or into an empty string
 * when it does not qualify. Both builders trim, refuse blanks and invisible characters, add a
 * missing scheme, limit the length and then let QUrl parse the result strictly.
 */
#include "core/ContactAddresses.h"

#include "core/TextBuffer.h"

#include <QUrl>

namespace {

constexpr int kAddressCapacity = 255;

// Format characters are included because they are invisible, such as the left-to-right mark
// U+200E, which isSpace() does not report.
bool HasBlankOrControl(const QString& text) {
  for (QChar c : text)
    if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return true;
  return false;
}

// Whether the text starts with "<scheme>:" where what follows the colon is not a port
// number ("localhost:8080/x" names a host, "file:///x" and "javascript:x" a scheme).
bool NamesAnotherScheme(const QString& text) {
  const qsizetype colon = text.indexOf(u':');
  if (colon <= 0 || !text[0].isLetter()) return false;
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = text[i];
    if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  qsizetype end = colon + 1;
  while (end < text.size() && text[end].isDigit()) ++end;
  // At least one digit must follow the colon and run up to the end or a slash. In
  // "localhost:8080/x" the digits stop at the slash, so it is a port; "tel:12a" stops at a letter,
  // so it is a scheme.
  const bool port = end > colon + 1 && (end == text.size() || text[end] == u'/');
  return !port;
}

}  // namespace

QString ContactWebAddress(const QString& text) {
  const QString trimmed = TrimmedText(u'B', text);
  if (trimmed.isEmpty() || HasBlankOrControl(trimmed)) return {};
  QString address = trimmed;
  if (!trimmed.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
    if (NamesAnotherScheme(trimmed)) return {};
    address = QStringLiteral("http://") + trimmed;
  }
  if (address.size() > kAddressCapacity) return {};
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty())
    return {};
  // The text itself is returned, not the URL's normalised form, so the typed spelling stays.
  return address;
}

QString ContactMailAddress(const QString& text) {
  const QString trimmed = TrimmedText(u'B', text);
  if (trimmed.isEmpty() || HasBlankOrControl(trimmed)) return {};
  const bool prefixed = trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
  const QString address = prefixed ? trimmed : QStringLiteral("mailto:") + trimmed;
  // mid(7) skips "mailto:", so the @ must stand in the address part.
  if (address.size() > kAddressCapacity || !address.mid(7).contains(u'@')) return {};
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto")) return {};
  return address;
}

// Drops characters instead of refusing the text; ordinary spaces stay.
QString WithoutControlCharacters(const QString& address) {
  QString clean;
  clean.reserve(address.size());
  for (QChar c : address)
    if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) clean += c;
  return clean;
}

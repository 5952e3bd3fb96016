#include "core/reference/ContactAddresses.h"

#include "core/texts/TextBuffer.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kAddressCapacity = 255;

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
  return address;
}

QString ContactMailAddress(const QString& text) {
  const QString trimmed = TrimmedText(u'B', text);
  if (trimmed.isEmpty() || HasBlankOrControl(trimmed)) return {};
  const bool prefixed = trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
  const QString prefix = prefixed ? trimmed.left(7) : QStringLiteral("mailto:");
  // Only the address reaches the e-mail program: a stored "?attach=..." or "&bcc=..."
  // would have it attach files or add hidden recipients.
  QString address = prefixed ? trimmed.mid(7) : trimmed;
  const qsizetype extras = address.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (extras >= 0) address.truncate(extras);
  if (!address.contains(u'@') || address.contains(u',') || address.contains(u';')) return {};
  // A percent sign stands for itself, so an encoded '?' cannot start headers either.
  address.replace(u'%', QStringLiteral("%25"));
  const QString link = prefix + address;
  if (link.size() > kAddressCapacity) return {};
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto") || url.hasQuery() || url.hasFragment())
    return {};
  return link;
}

QString WithoutControlCharacters(const QString& address) {
  QString clean;
  clean.reserve(address.size());
  for (QChar c : address)
    if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) clean += c;
  return clean;
}

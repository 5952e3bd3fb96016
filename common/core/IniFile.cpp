/*
 * Reads INI text into memory and answers lookups by section and key without regard to case. Load
 * turns the file's bytes into text and hands it to Parse, which fills an object that the query
 * methods only read. Parsing and lookup fold names in the same way, so a change to the folding
 * must serve both.
 */
#include "core/IniFile.h"

#include "core/CaseFold.h"
#include "core/TextNumber.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString Folded(const QString& text) {
  const QString trimmed = text.trimmed();
  return QString::fromStdU16String(FoldCase(trimmed.toStdU16String()));
}

// Parsed names come from a single line, so the line feed cannot occur in them and keeps "ab" with
// "c" apart from "a" with "bc".
QString EntryKey(const QString& section, const QString& key) { return Folded(section) + QLatin1Char('\n') + Folded(key); }

// Only blanks and tabs surround names and values; other characters are content.
QString TrimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin).toString();
}

std::optional<QString> Decode(const QByteArray& bytes, QString* error) {
  if (bytes.startsWith("\xFF\xFE")) {
    if ((bytes.size() - 2) % 2 != 0) {
      if (error) *error = QStringLiteral("odd number of bytes in UTF-16 text");
      return std::nullopt;
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of state kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes.mid(2));
    if (decoder.hasError()) {
      if (error) *error = QStringLiteral("invalid UTF-16 text");
      return std::nullopt;
    }
    return text;
  }
  const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(body);
  if (decoder.hasError()) {
    if (error) *error = QStringLiteral("invalid UTF-8 text");
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<IniFile> IniFile::Load(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  // After a failed read readAll returns what it has, perhaps nothing, so only the error state
  // tells that from an empty file.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  std::optional<QString> text = Decode(bytes, error);
  if (!text) return std::nullopt;
  return Parse(*text);
}

IniFile IniFile::Parse(const QString& text) {
  IniFile ini;
  QString section;
  bool inSection = false;
  for (QStringView rawLine : QStringView(text).split(u'\n')) {
    if (rawLine.endsWith(u'\r')) rawLine.chop(1);
    const QString line = TrimBlanks(rawLine);
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      // Without a closing bracket the name runs to the line's end; "[abc]" has its bracket at 4
      // and takes three characters.
      section = line.mid(1, close < 0 ? -1 : close - 1);
      inSection = true;
      const QString folded = Folded(section);
      if (!ini.sectionLines_.contains(folded)) {
        ini.sectionNames_.append(section.trimmed());
        ini.sectionLines_.insert(folded, {});
      }
      continue;
    }
    if (!inSection) continue;
    // Stored before the search for '=', so SectionLines also returns lines that are no key and
    // value pair.
    ini.sectionLines_[Folded(section)].append(line);
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    QString value = TrimBlanks(QStringView(line).mid(equals + 1));
    // The length test keeps a lone quote as content.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    const QString entry = EntryKey(section, line.left(equals));
    // The first of duplicate keys wins, also when its section is opened again later.
    if (!ini.values_.contains(entry)) ini.values_.insert(entry, value);
  }
  return ini;
}

bool IniFile::HasValue(const QString& section, const QString& key) const {
  return values_.contains(EntryKey(section, key));
}

QString IniFile::Value(const QString& section, const QString& key, const QString& defaultValue) const {
  const auto it = values_.constFind(EntryKey(section, key));
  return it == values_.cend() ? defaultValue : *it;
}

long long IniFile::IntValue(const QString& section, const QString& key, long long defaultValue) const {
  const auto it = values_.constFind(EntryKey(section, key));
  // The default serves only an absent key; a stored empty text still goes to LeadingInteger.
  return it == values_.cend() ? defaultValue : LeadingInteger(*it);
}

QStringList IniFile::SectionNames() const { return sectionNames_; }

QStringList IniFile::SectionLines(const QString& section) const { return sectionLines_.value(Folded(section)); }

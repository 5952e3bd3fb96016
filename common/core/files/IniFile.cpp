/*
 * Turns the bytes of an INI file into sections that can be searched by name: Load reads them,
 * FromBytes decodes them and Parse sorts the lines. A section is one number throughout, its place
 * in both sections_ and sectionNames_ and the value stored in positions_, so the three must grow
 * together. Lookups fold the names they are given with the same Folded that Parse used for
 * storing.
 */
#include "core/files/IniFile.h"

#include "core/files/PlainFile.h"
#include "core/texts/CaseFold.h"
#include "core/texts/TextNumber.h"

#include <QStringDecoder>

namespace {

std::u16string Folded(QStringView text) {
  const QStringView trimmed = text.trimmed();
  return FoldCase(std::u16string_view(trimmed.utf16(), size_t(trimmed.size())));
}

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
    // The mark takes two bytes and each UTF-16 unit two more: a file of 7 bytes leaves 5 and is
    // refused.
    if ((bytes.size() - 2) % 2 != 0) {
      if (error) *error = QStringLiteral("odd number of bytes in UTF-16 text");
      return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes.mid(2));
    if (decoder.hasError()) {
      if (error) *error = QStringLiteral("invalid UTF-16 text");
      return std::nullopt;
    }
    return text;
  }
  const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  // Stateless makes a sequence cut off at the end an error rather than a wait for more bytes.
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
  // Only a plain file: a pipe put in a file's place is never waited on.
  PlainFile file = PlainFile::OpenAsPathLeads(path);
  QByteArray bytes;
  if (!file.ReadAll(&bytes, error)) return std::nullopt;
  return FromBytes(bytes, error);
}

std::optional<IniFile> IniFile::FromBytes(const QByteArray& bytes, QString* error) {
  std::optional<QString> text = Decode(bytes, error);
  if (!text) return std::nullopt;
  return Parse(*text);
}

IniFile IniFile::Parse(const QString& text) {
  IniFile ini;
  int current = -1;  // the position of the section being read
  for (QStringView rawLine : QStringView(text).split(u'\n')) {
    if (rawLine.endsWith(u'\r')) rawLine.chop(1);
    const QString line = TrimBlanks(rawLine);
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      // In "[Main] x" the bracket closes at 5, so mid(1, 4) gives "Main" and the rest is dropped;
      // without a closing bracket, -1 takes the whole remainder.
      const QString section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      // A repeated name adds nothing and returns its earlier position, so its lines join that
      // section.
      const auto [position, added] = ini.positions_.try_emplace(Folded(section), int(ini.sections_.size()));
      if (added) {
        ini.sectionNames_.append(section);
        ini.sections_.emplace_back();
      }
      current = position->second;
      continue;
    }
    if (current < 0) continue;
    Section& section = ini.sections_[size_t(current)];
    section.lines.append(line);
    const qsizetype equals = line.indexOf(u'=');
    // A line with no '=', or with no name before it, stays in `lines` only.
    if (equals <= 0) continue;
    QString value = TrimBlanks(QStringView(line).mid(equals + 1));
    // The size test keeps a lone quote from being taken as its own pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    // try_emplace leaves a key already stored as it is, so the first occurrence wins even across
    // separate parts of a section.
    section.values.try_emplace(Folded(QStringView(line).left(equals)), std::move(value));
  }
  return ini;
}

int IniFile::SectionPosition(QStringView section) const {
  const auto it = positions_.find(Folded(section));
  return it == positions_.end() ? -1 : it->second;
}

// The pointer leads into this object's own map, so it must not outlive the object. A position of
// -1 gives null, so callers can pass SectionPosition's result unchecked.
const QString* IniFile::FindValue(int position, QStringView key) const {
  if (position < 0 || size_t(position) >= sections_.size()) return nullptr;
  const FoldedMap<QString>& values = sections_[size_t(position)].values;
  const auto it = values.find(Folded(key));
  return it == values.end() ? nullptr : &it->second;
}

bool IniFile::HasValue(const QString& section, const QString& key) const {
  return FindValue(SectionPosition(section), key) != nullptr;
}

QString IniFile::Value(const QString& section, const QString& key, const QString& defaultValue) const {
  const QString* value = FindValue(SectionPosition(section), key);
  return value ? *value : defaultValue;
}

long long IniFile::IntValue(const QString& section, const QString& key, long long defaultValue) const {
  const QString* value = FindValue(SectionPosition(section), key);
  return value ? LeadingInteger(*value) : defaultValue;
}

QStringList IniFile::SectionNames() const { return sectionNames_; }

QStringList IniFile::SectionLines(const QString& section) const {
  const int position = SectionPosition(section);
  return position < 0 ? QStringList{} : sections_[size_t(position)].lines;
}

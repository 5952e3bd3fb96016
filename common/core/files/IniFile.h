// Reader of Windows-style INI files (language files, ready-made data, install control
// files). Sections and keys compare without regard to case; a value is the text after
// the first '=' with its surrounding blanks removed and, when it is enclosed in a
// matching pair of double or single quotes, without them. Values are taken literally:
// no escapes, no list splitting. The first occurrence of a key wins. Files are UTF-8
// (with or without BOM) or UTF-16LE with BOM.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class IniFile {
 public:
  // Reads and parses the plain file at `path` (PlainFile::OpenAsPathLeads: never waiting
  // on a pipe; files of the application folder are read with PlainFile::Open and
  // FromBytes). Gives nothing when there is none, it cannot be read or its text is not
  // valid in its encoding; `error` then says why.
  static std::optional<IniFile> Load(const QString& path, QString* error = nullptr);
  // Decodes and parses the bytes of a file held in memory; nothing, with the reason in
  // `error`, when its text is not valid in its encoding.
  static std::optional<IniFile> FromBytes(const QByteArray& bytes, QString* error = nullptr);
  // Parses INI text already decoded.
  static IniFile Parse(const QString& text);

  bool HasValue(const QString& section, const QString& key) const;
  QString Value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  // The value read as a leading decimal integer (optional sign, digits; the rest ignored),
  // `defaultValue` when the key is missing, 0 when the value does not start with digits.
  long long IntValue(const QString& section, const QString& key, long long defaultValue = 0) const;

  // The section names in the order the file first gives them (a name written again in
  // another case counts as the same section).
  QStringList SectionNames() const;
  // The lines of a section as written, each trimmed, comments and blank lines left out;
  // a line holding '=' is one line too (lists of file names are read this way). A
  // section written in several places gives its lines in file order.
  QStringList SectionLines(const QString& section) const;

  // For readers that look many keys up section by section: the position of a section
  // in SectionNames(), or -1 when the file has none of that name; and the value of `key`
  // in the section at `position`, or null when it has no such key.
  int SectionPosition(QStringView section) const;
  const QString* FindValue(int position, QStringView key) const;

 private:
  // Section names and keys trimmed and folded to simple upper case.
  template <class T>
  using FoldedMap = std::unordered_map<std::u16string, T>;

  struct Section {
    FoldedMap<QString> values;
    QStringList lines;
  };
  std::vector<Section> sections_;  // in the order of sectionNames_
  QStringList sectionNames_;
  FoldedMap<int> positions_;
};

/*
 * Answers what the wizard needs to know from its control and translation files: which control file
 * to use, which language section fits a locale and what a key says there. A text takes one path:
 * WizardText fetches it through GetWizardText, which falls back to the "0000" section, and
 * FormatWizardText puts the values in. FileInFolder and IsBareName judge names by their spelling
 * alone, while DeleteSourceFiles is the one function here that changes the disk.
 */
#include "install/WizardFiles.h"

#include "core/settings/LocaleTable.h"
#include "install/FolderFiles.h"

#include <QDebug>

namespace {

constexpr int kTextCapacity = 256;
constexpr int kLanguageNameLength = 39;

// The capacity counts one place more than the text may fill, so 256 keeps at most 255 characters.
// Zero or a negative capacity leaves the text whole.
QString Cut(QString text, int capacity) {
  if (capacity > 0 && text.size() > capacity - 1) text.truncate(capacity - 1);
  return text;
}

}  // namespace

// Everything after the first "/CTL=" is the name, spaces and later switches included, so the
// switch has to come last. Without it, "Setup.exe" gives "Setup.INS" and "setup" gives
// "setup.INS".
QString ControlFileName(const QString& ownFileName, const QString& commandLine) {
  const qsizetype switchAt = commandLine.indexOf(QStringLiteral("/CTL="));
  if (switchAt >= 0) return commandLine.mid(switchAt + 5);
  if (ownFileName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
    return ownFileName.left(ownFileName.size() - 4) + QStringLiteral(".INS");
  return ownFileName + QStringLiteral(".INS");
}

// The folder is joined as it stands and so must end with '/'. An empty step is refused too, which
// rules out "a//b" and a trailing slash; "sub/a.txt" passes.
std::optional<QString> FileInFolder(const QString& folder, const QString& name) {
  if (name.isEmpty() || name.startsWith(u'/')) return std::nullopt;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
  for (const QStringView step : QStringView(name).split(u'/'))
    if (step.isEmpty() || step == u"..") return std::nullopt;
  return folder + name;
}

bool IsBareName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')) return false;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

QString ReadControlValue(const WizardContext& context, const QString& section, const QString& key, int capacity) {
  return Cut(context.control.Value(section, key).trimmed(), capacity);
}

bool ControlSwitchOn(const WizardContext& context, const QString& key) {
  // The whole value must be "Y" or "y"; "Yes" counts as off, as does a missing key.
  return ReadControlValue(context, QStringLiteral("Desktop_Control"), key, 10).compare(u"Y", Qt::CaseInsensitive) == 0;
}

QStringList ControlSectionLines(const WizardContext& context, const QString& section) {
  return context.control.SectionLines(section);
}

std::vector<LanguageEntry> ReadLanguageTable(const IniFile& translation) {
  std::vector<LanguageEntry> table;
  for (const QString& section : translation.SectionNames()) {
    if (int(table.size()) == kMaxLanguages) break;
    QString name = translation.Value(section, QStringLiteral("Language")).trimmed();
    // A section without a Language value is still offered, under its code.
    if (name.isEmpty()) name = section;
    table.push_back({section, name.left(kLanguageNameLength)});
  }
  return table;
}

QStringList LanguageCandidates(const QLocale& locale) {
  const uint32_t lcid = LcidOfLocale(locale);
  const auto code = [](unsigned primary, unsigned sub) {
    // Each part becomes two hex digits, the primary language first: primary 9 with sub 1 gives
    // "0901". The candidates are then "0901", "0900" for the language alone, and "0000".
    return QStringLiteral("%1%2").arg(primary, 2, 16, QLatin1Char('0')).arg(sub, 2, 16, QLatin1Char('0'));
  };
  QStringList candidates;
  if (lcid != 0) {
    candidates << code(PrimaryLanguageOf(lcid), SubLanguageOf(lcid)) << code(PrimaryLanguageOf(lcid), 0);
  }
  candidates << QString::fromUtf16(kFallbackLanguage);
  return candidates;
}

// The candidates form the outer loop, so a closer match wins even when a weaker one stands earlier
// in the table. The code is answered as the table spells it, and is empty when not even the
// fallback section exists.
QString PickLanguage(const std::vector<LanguageEntry>& table, const QLocale& locale) {
  for (const QString& candidate : LanguageCandidates(locale))
    for (const LanguageEntry& entry : table)
      if (entry.code.compare(candidate, Qt::CaseInsensitive) == 0) return entry.code;
  return {};
}

QString LanguageCodeOfName(const std::vector<LanguageEntry>& table, const QString& name) {
  for (const LanguageEntry& entry : table)
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return entry.code;
  return {};
}

QString GetWizardText(const WizardContext& context, const QString& key) {
  if (context.language.isEmpty()) return {};
  QString text = Cut(context.translation.Value(context.language, key).trimmed(), kTextCapacity);
  const QString fallback = QString::fromUtf16(kFallbackLanguage);
  if (text.isEmpty() && context.language.compare(fallback, Qt::CaseInsensitive) != 0)
    text = Cut(context.translation.Value(fallback, key).trimmed(), kTextCapacity);
  // Tested after the fallback: a "*" in the chosen language counts as a text, so it keeps the
  // fallback's wording out and shows nothing.
  if (text == u"*") text.clear();
  return text;
}

// Values are used up in order by %s and %d alike: "%s: %d%%" with "A" and "5" gives "A: 5%". A
// placeholder without a value vanishes, any other '%' stays, and an inserted value is not scanned
// again, so a '%' inside it is kept.
QString FormatWizardText(const QString& format, const QStringList& values) {
  QString result;
  result.reserve(format.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'%' && i + 1 < format.size()) {
      const QChar kind = format[i + 1];
      if (kind == u'%') {
        result += u'%';
        ++i;
        continue;
      }
      if (kind == u's' || kind == u'd') {
        if (next < values.size()) result += values[next];
        ++next;
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

QString WizardText(const WizardContext& context, const QString& key, const QStringList& values) {
  return FormatWizardText(GetWizardText(context, key), values);
}

QString WizardTitle(const WizardContext& context) {
  return WizardText(context, QStringLiteral("Title"), {context.product, QString::fromUtf16(kWizardProductVersion)});
}

// Answers just the lines that RemoveInFolder refused as names; other results are not passed on.
QStringList DeleteSourceFiles(const WizardContext& context) {
  QStringList refused;
  for (const QString& section : {QStringLiteral("Desktop_Files"), QStringLiteral("Device_Files")})
    for (const QString& line : ControlSectionLines(context, section))
      if (IsRefusedName(RemoveInFolder(context.wizardFolder, line))) {
        refused << line;
        qInfo().noquote() << "AFInstall: the source file" << line << "passes a link or leaves the wizard's folder; not deleted.";
      }
  return refused;
}

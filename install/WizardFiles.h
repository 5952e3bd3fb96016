// The wizard's two INI files: the control file (what to install, which pages to show)
// and the translation file (one section of texts per language, "0000" the fallback
// holding every text), and the names of the files they list.
#pragma once

#include "install/WizardContext.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The control file's name: with "/CTL=" on the command line (exact case) everything
// after it; otherwise the program's own name with a final ".exe" (any case) replaced by
// ".INS", or ".INS" appended.
QString ControlFileName(const QString& ownFileName, const QString& commandLine);

// The path of a file the control file names, inside `folder` (which ends with '/'):
// nothing for an empty name, an absolute path, a ".." or empty step, or a control
// character, so a control file can never reach outside the folder it belongs to.
std::optional<QString> FileInFolder(const QString& folder, const QString& name);

// A name that can be one file or folder name: not empty, no '/', not "." or "..", no
// control character.
bool IsBareName(const QString& name);

// A control-file value, trimmed, cut to `capacity` - 1 characters; empty when missing.
QString ReadControlValue(const WizardContext& context, const QString& section, const QString& key,
                         int capacity = 256);
// A page or option switch: "Y" in any case, blanks around it allowed.
bool ControlSwitchOn(const WizardContext& context, const QString& key);
// The lines of a control-file section (file lists, [Redist]).
QStringList ControlSectionLines(const WizardContext& context, const QString& section);

// The sections of a translation file in file order (at most kMaxLanguages), each named
// by its Language value or, without one, by the section name.
std::vector<LanguageEntry> ReadLanguageTable(const IniFile& translation);
// The section codes tried for a locale, in order: language and sub-language, the
// language alone, then the fallback ("0901", "0900", "0000" for English (US)).
QStringList LanguageCandidates(const QLocale& locale);
// The first candidate some table row has (codes compare in any case); empty when none.
QString PickLanguage(const std::vector<LanguageEntry>& table, const QLocale& locale);
// The code of the first row named `name` (any case); empty when none.
QString LanguageCodeOfName(const std::vector<LanguageEntry>& table, const QString& name);

// A text of the chosen language: empty without a language; a missing or empty text
// falls back to "0000"; "*" is an empty text on purpose (no fallback). At most 255
// characters.
QString GetWizardText(const WizardContext& context, const QString& key);
// Fills each "%s" or "%d" of `format` with the next value ("%%" is a percent sign); a
// placeholder without a value becomes empty, so no translation can read past what the
// caller gave.
QString FormatWizardText(const QString& format, const QStringList& values);
// GetWizardText then FormatWizardText.
QString WizardText(const WizardContext& context, const QString& key, const QStringList& values = {});
// The frame's caption: Title with the product and its version.
QString WizardTitle(const WizardContext& context);

// Deletes from the wizard's folder the files [Desktop_Files] and [Device_Files] list
// (the unpacked sources, when the wizard installed elsewhere); failures are ignored. A
// name that passes a link or leaves the folder is refused; each refused name is
// answered (and written to the program's log).
QStringList DeleteSourceFiles(const WizardContext& context);

/*
 * Fills the wizard's context from disk before a window exists. The steps depend on each other: the
 * program's path gives the folder, the folder the control file, the control file the translation
 * file's name, and that file the languages. The first step that fails ends the start with status
 * -1 and leaves the context partly filled.
 */
#include "install/WizardStart.h"

#include "install/PageTable.h"
#include "install/WizardFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// isFile comes first, so a folder or a FIFO, whose opening could block, is not opened. The test
// handle closes on return.
bool OpensForReading(const QString& path) {
  QFile file(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

WizardStartResult Refuse(const QString& format, const QString& path) {
  return {-1, QString(format).replace(QStringLiteral("%s"), path)};
}

}  // namespace

// For "/opt/af/setup.exe" without "/CTL=", the folder becomes "/opt/af/" and the control file
// "/opt/af/setup.INS".
WizardStartResult PrepareWizard(WizardContext& context, const QString& programPath, const QString& commandLine,
                                const QLocale& locale) {
  context.currentPage = kPageWelcome;
  context.pages = WizardPageTable();
  const QFileInfo program(programPath);
  // No message here, so main exits without showing a box.
  if (programPath.isEmpty()) return {-1, {}};
  const QString fullPath = program.absoluteFilePath();
  context.ownFileName = QFileInfo(fullPath).fileName();
  context.wizardFolder = QFileInfo(fullPath).absolutePath();
  // absolutePath ends with a slash only for the root folder, while FileInFolder needs one every
  // time.
  if (!context.wizardFolder.endsWith(u'/')) context.wizardFolder += u'/';

  // The control file lies in the wizard's folder, whatever its name says.
  const QString controlName = ControlFileName(context.ownFileName, commandLine);
  const std::optional<QString> controlPath = FileInFolder(context.wizardFolder, controlName);
  // A refused name is still joined to the folder, but only for the message: controlPath stays
  // empty and nothing is opened.
  context.controlFile = controlPath.value_or(context.wizardFolder + controlName);
  std::optional<IniFile> control;
  if (controlPath && OpensForReading(*controlPath)) control = IniFile::Load(*controlPath);
  if (!control) return Refuse(QStringLiteral("Control file (%s) not found"), context.controlFile);
  // Must be stored before the reads below, which take their values from the context.
  context.control = *control;

  const QString section = QStringLiteral("Desktop_Control");
  context.product = ReadControlValue(context, section, QStringLiteral("Product"));
  context.shortcut = ReadControlValue(context, section, QStringLiteral("Shortcut"));
  context.publisher = ReadControlValue(context, section, QStringLiteral("Publisher"));
  context.uninstallParm = ReadControlValue(context, QStringLiteral("Desktop_Uninstall"), QStringLiteral("UninstallParm"));
  context.productSF = ReadControlValue(context, section, QStringLiteral("ProductSF"));
  context.shortcutSF = ReadControlValue(context, section, QStringLiteral("ShortcutSF"));
  context.ctl = ReadControlValue(context, QStringLiteral("Device_Control"), QStringLiteral("CTL"));

  context.icon = ReadControlValue(context, section, QStringLiteral("Icon"));
  const QString translateName = ReadControlValue(context, section, QStringLiteral("Translate"));
  // These values become file and folder names (the program files, the desktop entries,
  // the menu group, the install record, the wizard's own files): each must be one name.
  const std::pair<QString, QString> named[] = {
      {QStringLiteral("Product"), context.product},     {QStringLiteral("Shortcut"), context.shortcut},
      {QStringLiteral("Publisher"), context.publisher}, {QStringLiteral("ProductSF"), context.productSF},
      {QStringLiteral("ShortcutSF"), context.shortcutSF},
      {QStringLiteral("UninstallParm"), context.uninstallParm},
      {QStringLiteral("CTL"), context.ctl},             {QStringLiteral("Translate"), translateName},
      {QStringLiteral("Icon"), context.icon}};
  // Empty values pass, since a missing key reads as empty; "Product=Tools/Demo" is refused for its
  // slash. The three-argument arg fills all places in one pass, so a "%1" inside a value stays as
  // it is.
  for (const auto& [key, value] : named)
    if (!value.isEmpty() && !IsBareName(value))
      return {-1, QStringLiteral("The control file (%1) names %2=%3, which is not a plain file name.")
                      .arg(context.controlFile, key, value)};
  // An empty Translate passed the loop above but gives no path here, so the start ends with the
  // "not found" message.
  const std::optional<QString> translationPath = FileInFolder(context.wizardFolder, translateName);
  context.translationFile = translationPath.value_or(context.wizardFolder + translateName);
  std::optional<IniFile> translation;
  if (translationPath && OpensForReading(*translationPath)) translation = IniFile::Load(*translationPath);
  if (!translation) return Refuse(QStringLiteral("Translation file (%s) not found"), context.translationFile);
  context.translation = *translation;

  context.languages = ReadLanguageTable(context.translation);
  // No matching language is not a failure: the code is then empty, GetWizardText gives empty texts
  // and the start still reports ready.
  context.language = PickLanguage(context.languages, locale);
  return {};
}

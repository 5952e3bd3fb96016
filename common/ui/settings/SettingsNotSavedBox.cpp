#include "ui/settings/SettingsNotSavedBox.h"

#include "core/settings/Registry.h"
#include "core/texts/Texts.h"
#include "ui/prompts/MessageBox.h"

#include <QFile>

void ShowSettingsNotSaved(QWidget* parent, int32_t status) {
  const SettingsFileFailure failure = LastSettingsFileFailure();
  // A status the file system did not cause (a refused name) has no file of its own.
  const QString file = failure.file.empty() ? QFile::decodeName(SettingsFilePath().c_str())
                                            : QFile::decodeName(failure.file.c_str());
  const QString reason = failure.reason.empty() ? QStringLiteral("error %1").arg(status)
                                                : QString::fromStdString(failure.reason);
  MessageBox(parent, FillPlaceholders(Text(kTextSettingsNotSaved), {file, reason}), ProductTitle(),
             MB_OK | MB_ICONERROR);
}

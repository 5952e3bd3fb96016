#include "media/MediaPlayback.h"

#include "TWACMisc.h"
#include "core/AppInfo.h"
#include "core/files/PlainFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "media/PlayerModule.h"
#include "ui/RunModal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

void LogPlaybackFailure(const QString& path, const QString& reason) {
  const QString line = FillNumbered(QStringLiteral("Cannot play %1: %2"), {path, reason});
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
}

}  // namespace

int PlayMediaFile(QWidget* window, const QString& path) {
  // A farm's copies lie below the application folder, where another user may put a link
  // or a named pipe under a copy's name: only a plain file, reached without following a
  // link, is played.
  if (const PlainFile file = PlainFile::Open(path); !file.valid()) {
    LogPlaybackFailure(path, file.missing() ? QStringLiteral("the file does not exist") : file.why());
    return 0;
  }
  // Only the program's own folder is searched, never the library path. The module stays
  // loaded once loaded (QLibrary does not unload it), so a later playback costs nothing.
  QLibrary module(QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(kPlayerModuleFile));
  const auto create = reinterpret_cast<CreatePlayerWindowFunction>(module.resolve(kCreatePlayerWindowSymbol));
  if (!create) {
    LogPlaybackFailure(path, QStringLiteral("the player cannot be loaded (%1)").arg(module.errorString()));
    return 0;
  }
  const QString title = ProgramName() + QStringLiteral(" - ") + QFileInfo(path).fileName();
  const std::unique_ptr<QDialog> dialog(create(window, path, title, &LogPlaybackFailure));
  return RunModal(*dialog);
}

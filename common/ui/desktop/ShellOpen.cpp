#include "ui/desktop/ShellOpen.h"

#include "TWACMisc.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace {

// Addresses handed to the desktop as they stand; every other text is a local path, so a
// stored text can never reach a handler of some other scheme.
bool IsWebOrMailAddress(const QString& text) {
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

intptr_t OpenWithShell(const char16_t* path) {
  const QString text = QString::fromUtf16(path ? path : u"");
  QUrl url;
  if (IsWebOrMailAddress(text)) {
    url = QUrl(text, QUrl::TolerantMode);
  } else {
    if (text.isEmpty() || !QFileInfo::exists(text)) {
      fnLogMsg(0, nullptr, kLogNotice, 0, u"Cannot open %s: it does not exist", path ? path : u"");
      return 0;
    }
    url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
  }
  if (!url.isValid() || !QDesktopServices::openUrl(url)) {
    fnLogMsg(0, nullptr, kLogNotice, 0, u"The desktop could not open %s", path ? path : u"");
    return 0;
  }
  return kShellOpened;
}

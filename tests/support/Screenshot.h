// Saves a picture of a widget as <name>.png into $ACRE_SCREENSHOT_DIR when it is set,
// so a run can show what the dialogs look like.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

inline void SaveScreenshot(const QPixmap& picture, const char* name) {
  if (const char* folder = std::getenv("ACRE_SCREENSHOT_DIR"))
    picture.save(QString::fromUtf8(folder) + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
}

inline void SaveScreenshot(QWidget& widget, const char* name) {
  if (std::getenv("ACRE_SCREENSHOT_DIR")) SaveScreenshot(widget.grab(), name);
}

#include "ui/icons/ProgramIcon.h"

#include "ui/icons/DeferredIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ProgramIcon() {
  // Drawn here rather than by Qt's SVG icon plug-in, so that no plug-in is needed.
  QSvgRenderer renderer(QStringLiteral(":/acrefield/acrefield.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(picture);
  }
  return icon;
}

// Drawn when a window first wants it: drawing every size is milliseconds of a start.
void SetProgramIcon() { QApplication::setWindowIcon(DeferredIcon(ProgramIcon)); }

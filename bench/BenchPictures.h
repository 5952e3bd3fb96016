// Pictures the picture benchmarks read, made at run time in the bench's home.
#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

// A width x height JPEG of a landscape with some texture, as a camera's picture has.
inline QString BenchPicture(int width, int height) {
  const QString path = QDir::homePath() + QStringLiteral("/pictures/field-%1x%2.jpg").arg(width).arg(height);
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(150, 190, 240));
  sky.setColorAt(1, QColor(60, 110, 200));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  for (int n = 0; n < 400; ++n) {
    painter.setBrush(QColor(40 + n % 60, 100 + n % 90, 40 + n % 30));
    painter.drawEllipse(QRectF(width * ((n * 37) % 100) / 100.0, height * (0.5 + ((n * 13) % 50) / 100.0),
                               width / 12.0, height / 16.0));
  }
  painter.end();
  return image.save(path, "JPEG", 90) ? path : QString();
}

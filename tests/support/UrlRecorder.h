// Stands in for the desktop while it lives: the addresses of the given schemes that the
// program hands to the desktop are recorded instead of opened.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  explicit UrlRecorder(std::initializer_list<const char*> schemes) {
    for (const char* scheme : schemes) schemes_ << QString::fromLatin1(scheme);
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~UrlRecorder() override {
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
  }
  QStringList opened() const {
    QStringList texts;
    for (const QUrl& url : urls) texts << url.toString();
    return texts;
  }

  QList<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url) { urls.push_back(url); }

 private:
  QStringList schemes_;
};

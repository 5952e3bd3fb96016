// A farm-layer benchmark's own application folder: HOME and the settings in a fresh
// temporary folder, the sub-folders the farm files use made, and the settings pointing
// at it; all of it removed when the benchmark ends.
#pragma once

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <filesystem>

class BenchAppFolder {
 public:
  BenchAppFolder() : home_(QFile::encodeName(QDir::tempPath()) + "/acre-bench-XXXXXX") {
    if (!::mkdtemp(home_.data())) {
      home_.clear();
      return;
    }
    ::setenv("XDG_CONFIG_HOME", home_.constData(), 1);
    ::setenv("HOME", home_.constData(), 1);
    path_ = QFile::decodeName(home_) + QStringLiteral("/Acrefield Manager/");
    for (const char* sub : {"Databases", "Media", "Backups", "Temp"}) QDir().mkpath(path_ + sub);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, path_.toStdU16String().c_str());
  }
  ~BenchAppFolder() {
    if (!home_.isEmpty()) std::filesystem::remove_all(home_.toStdString());
  }
  BenchAppFolder(const BenchAppFolder&) = delete;
  BenchAppFolder& operator=(const BenchAppFolder&) = delete;

  bool made() const { return !home_.isEmpty(); }
  // The application folder, with its trailing slash.
  const QString& path() const { return path_; }

 private:
  QByteArray home_;
  QString path_;
};

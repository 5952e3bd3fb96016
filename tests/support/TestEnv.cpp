/*
 * Gives the running test a temporary home by making a folder and pointing the environment at it.
 * The folder lives as long as the object in g_home, so starting another home or removing it
 * deletes the old one with its contents. A folder set with SetTestHomesFolder counts only for
 * homes started afterwards.
 */
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_home;
QString g_homesFolder;  // where the fresh homes are made
}

void SetTestHomesFolder(const QString& folder) { g_homesFolder = folder; }

QString TestHome() { return g_home ? g_home->path() : QString(); }

void StartFreshTestHome() {
  g_home = std::make_unique<QTemporaryDir>((g_homesFolder.isEmpty() ? QDir::tempPath() : g_homesFolder) +
                                           QStringLiteral("/acre-test-XXXXXX"));
  const QString home = g_home->path();
  const auto set = [&](const char* name, const QString& sub) {
    const QString path = sub.isEmpty() ? home : home + QLatin1Char('/') + sub;
    QDir().mkpath(path);
    // Owner-only access, 0700, is what Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv(name, QFile::encodeName(path).constData(), 1);
  };
  set("HOME", {});
  set("XDG_CONFIG_HOME", QStringLiteral(".config"));
  set("XDG_DATA_HOME", QStringLiteral(".local/share"));
  set("XDG_CACHE_HOME", QStringLiteral(".cache"));
  set("XDG_RUNTIME_DIR", QStringLiteral("run"));
  QDir().mkpath(home + QStringLiteral("/Documents"));
  // Test mode would send QStandardPaths to folders of its own, past the variables set above.
  QStandardPaths::setTestModeEnabled(false);
}

void RemoveTestHome() { g_home.reset(); }

QString TestDataPath(const QString& relative) {
  const char* dir = std::getenv("ACRE_TEST_DATA");
  return QString::fromLocal8Bit(dir ? dir : "tests/data") + QLatin1Char('/') + relative;
}

QString BuiltProgramPath(const QString& program) {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
}

#include "core/files/WholeFile.h"

#include "core/files/FileNames.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

constexpr int kNameAttempts = 64;

QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

}  // namespace

WholeFile::WholeFile(QString path) : path_(std::move(path)) {}

WholeFile::~WholeFile() { Discard(); }

bool WholeFile::Open(QString* error) {
  Discard();
  const QString folder = FolderOf(path_);
  int fd = -1;
  int reason = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0 && reason == EEXIST; ++attempt) {
    scratch_ = folder + QStringLiteral(".part-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    fd = ::open(QFile::encodeName(scratch_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    reason = fd < 0 ? errno : 0;
  }
  if (fd < 0) {
    scratch_.clear();
    if (error) *error = SystemErrorText(reason);
    return false;
  }
  if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = file_.errorString();
    Discard();
    return false;
  }
  return true;
}

bool WholeFile::Commit(QString* error) {
  if (!file_.isOpen()) {
    if (error) *error = QStringLiteral("the file is not open");
    return false;
  }
  bool ok = file_.flush() && file_.error() == QFileDevice::NoError;
  QString reason = file_.errorString();
  file_.close();
  if (ok && file_.error() != QFileDevice::NoError) {
    ok = false;
    reason = file_.errorString();
  }
  if (ok && ::rename(QFile::encodeName(scratch_).constData(), QFile::encodeName(path_).constData()) != 0) {
    ok = false;
    reason = SystemErrorText(errno);
  }
  if (!ok) {
    if (error) *error = reason;
    Discard();
    return false;
  }
  scratch_.clear();
  return true;
}

void WholeFile::Discard() {
  if (file_.isOpen()) file_.close();
  if (!scratch_.isEmpty()) ::unlink(QFile::encodeName(scratch_).constData());
  scratch_.clear();
}

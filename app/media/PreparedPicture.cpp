/*
 * Renders a chosen picture to a BMP in a scratch folder and hands the open file from the job that
 * made it to the object that keeps it. newJob gives the job a share of the folder and a name, run
 * fills in its file, thumbnail and metadata, and take moves the descriptor over. Whoever holds a
 * descriptor of 0 or more owns the file and must close and unlink it. Nothing here is locked, so
 * run must have ended before the job's results are read or taken.
 */
#include "media/PreparedPicture.h"

#include "core/files/FileNames.h"
#include "core/files/ScratchFolder.h"
#include "core/texts/Texts.h"
#include "media/MediaFiles.h"
#include "media/PictureLibrary.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

PreparedPicture::Job::~Job() { removeFile(); }

void PreparedPicture::Job::removeFile() {
  if (file_ < 0) return;
  ::close(file_);
  ::unlinkat(folder_->fd(), name_.constData(), 0);
  file_ = -1;
}

void PreparedPicture::Job::run(const std::atomic<bool>& cancelled) {
  if (const QSize claimed = PictureHeaderSize(chosen_); PictureTooLarge(claimed)) {
    tooLarge_ = claimed;
    why_ = QStringLiteral("the picture is too large");
    return;
  }
  {
    // The zero box and zero resolution keep the picture's size and dots per metre, so only its bit
    // depth may change.
    const Picture picture = RenderPicture(LoadPictureFile(chosen_, &why_, &cancelled), 0, 0, 0);
    if (cancelled) return;
    if (picture.isNull()) {
      if (why_.isEmpty()) why_ = QStringLiteral("the picture cannot be converted");
      return;
    }
    if (cancelled) return;
    // The folder is this user's alone and held open: a name of its own cannot be taken by
    // anyone else, whatever is done to the folder's name in Temp.
    const int file =
        ::openat(folder_->fd(), name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
      why_ = FillNumbered(QStringLiteral("it cannot be prepared in %1: %2"), {tempFolder_, SystemErrorText(errno)});
      return;
    }
    // Kept before the save, so that removeFile can undo a failed or cancelled one; from here on
    // ready() answers true.
    file_ = file;
    QString failed;
    if (!SavePictureFile(picture, file, QString::fromLatin1(name_), &failed)) {
      removeFile();
      why_ = FillNumbered(QStringLiteral("it cannot be prepared in %1: %2"), {tempFolder_, failed});
      return;
    }
    if (cancelled) return removeFile();
    thumbnail_ = PictureThumbnail(picture, thumbnailBox_.width(), thumbnailBox_.height());
  }
  // Read once the decoded picture is gone: the reader is a child process, which would
  // otherwise start with all of it.
  if (cancelled) return removeFile();
  metadataXml_ = PictureMetadataXml(ReadPictureTags(chosen_));
}

PreparedPicture::PreparedPicture() = default;

PreparedPicture::~PreparedPicture() { clear(); }

std::unique_ptr<PreparedPicture::Job> PreparedPicture::newJob(const QString& chosen, QSize thumbnailBox,
                                                              QString* why) {
  if (!folder_) {
    auto folder = std::make_shared<ScratchFolder>(QStringLiteral("picture"));
    if (!folder->isValid()) {
      *why = FillNumbered(QStringLiteral("a scratch folder of this user's cannot be made in %1: %2"),
                          {ScratchTempFolder(), SystemErrorText(errno)});
      return nullptr;
    }
    folder_ = std::move(folder);
  }
  std::unique_ptr<Job> job(new Job);
  job->chosen_ = chosen;
  job->thumbnailBox_ = thumbnailBox;
  job->tempFolder_ = ScratchTempFolder();
  job->folder_ = folder_;
  // The first job gets picture-1.BMP. The extension also selects the format SavePictureFile
  // writes, and clear() does not restart the count.
  job->name_ = "picture-" + QByteArray::number(++made_) + ".BMP";
  return job;
}

void PreparedPicture::take(Job& job) {
  // A job made before clear() holds another folder, in which this object's removeFile could not
  // unlink its file.
  if (!job.ready() || job.folder_ != folder_) return;
  removeFile();
  file_ = std::exchange(job.file_, -1);
  name_ = job.name_;
}

QString PreparedPicture::readPath() const {
  // Descriptor 7 gives /proc/self/fd/7, which only this process can use, and only until the file
  // is replaced or cleared.
  return file_ >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(file_) : QString();
}

void PreparedPicture::removeFile() {
  if (file_ < 0) return;
  ::close(file_);
  ::unlinkat(folder_->fd(), name_.constData(), 0);
  file_ = -1;
  name_.clear();
}

void PreparedPicture::clear() {
  removeFile();
  folder_.reset();
}

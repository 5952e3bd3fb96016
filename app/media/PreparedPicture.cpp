#include "media/PreparedPicture.h"

#include "core/files/FileNames.h"
#include "core/files/ScratchFolder.h"
#include "media/PictureLibrary.h"

#include <QImage>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

PreparedPicture::PreparedPicture() = default;

PreparedPicture::~PreparedPicture() { clear(); }

QString PreparedPicture::prepare(const QString& chosen, QSize thumbnailBox, QImage* thumbnail) {
  QString why;
  const Picture picture = RenderPicture(LoadPictureFile(chosen, &why), 0, 0, 0);
  if (picture.isNull()) return why.isEmpty() ? QStringLiteral("the picture cannot be converted") : why;

  if (!folder_) {
    auto folder = std::make_unique<ScratchFolder>(QStringLiteral("picture"));
    if (!folder->isValid())
      return QStringLiteral("a scratch folder of this user's cannot be made in %1: %2")
          .arg(ScratchTempFolder(), SystemErrorText(errno));
    folder_ = std::move(folder);
  }
  // The folder is this user's alone and held open: a name of its own cannot be taken by
  // anyone else, whatever is done to the folder's name in Temp.
  const QByteArray name = "picture-" + QByteArray::number(++made_) + ".BMP";
  const int file =
      ::openat(folder_->fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) why = SystemErrorText(errno);
  else if (!SavePictureFile(picture, file, QString::fromLatin1(name), &why)) {
    ::close(file);
    ::unlinkat(folder_->fd(), name.constData(), 0);
  }
  if (!why.isEmpty()) return QStringLiteral("it cannot be prepared in %1: %2").arg(ScratchTempFolder(), why);
  *thumbnail = PictureThumbnail(picture, thumbnailBox.width(), thumbnailBox.height());
  removeFile();
  file_ = file;
  name_ = name;
  return {};
}

QString PreparedPicture::readPath() const {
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

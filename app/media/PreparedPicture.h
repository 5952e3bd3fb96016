// The copy of a chosen picture that the multimedia editor prepares for the farm: rendered
// once from the user's file into a scratch folder of the editor's own, written and read
// back through descriptors only, never under a name another user of the Temp folder could
// have chosen, and gone with the object.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

class QImage;
class ScratchFolder;

class PreparedPicture {
 public:
  PreparedPicture();
  ~PreparedPicture();
  PreparedPicture(const PreparedPicture&) = delete;
  PreparedPicture& operator=(const PreparedPicture&) = delete;

  // Renders the picture file `chosen` at its full size as the farm keeps pictures, and
  // its thumbnail fitted into `thumbnailBox` from the same decoding, and keeps the result
  // in place of the one prepared before. Empty, or why it could not be prepared: the
  // picture's fault, or the Temp folder's with the system's reason. A failure keeps the
  // picture prepared before.
  QString prepare(const QString& chosen, QSize thumbnailBox, QImage* thumbnail);
  bool isReady() const { return file_ >= 0; }
  // A path that opens the prepared file through its descriptor, for what wants a path
  // (the copy into the farm); empty before a picture was prepared.
  QString readPath() const;
  // Removes the prepared file and the scratch folder.
  void clear();

 private:
  void removeFile();

  std::unique_ptr<ScratchFolder> folder_;
  int file_ = -1;
  QByteArray name_;
  int made_ = 0;  // files made in the folder, for a name no file there had
};

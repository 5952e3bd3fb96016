// The copy of a chosen picture that the multimedia editor prepares for the farm: rendered
// once from the user's file into a scratch folder of the editor's own, written and read
// back through descriptors only, never under a name another user of the Temp folder could
// have chosen, and gone with the object. The rendering is a job that runs off the
// window's thread; the editor takes its file when it is done.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class ScratchFolder;

class PreparedPicture {
 public:
  // The preparation of one chosen picture. Made on the window's thread (newJob), run on
  // any one thread, read back on the window's thread. The file it made is its own until
  // the editor takes it, and goes with it otherwise, on whichever thread that is.
  class Job {
   public:
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Renders the picture at its full size as the farm keeps pictures into the job's
    // file, its thumbnail fitted into the box from the same decoding, and reads its
    // metadata. A picture whose header claims more pixels than the program takes in is
    // refused before anything is decoded. With `cancelled` raised it stops at the next
    // step, with nothing ready.
    void run(const std::atomic<bool>& cancelled);

    const QString& chosen() const { return chosen_; }
    bool ready() const { return file_ >= 0; }
    // Why it could not be prepared: the picture's fault, or the Temp folder's with the
    // system's reason. Empty when ready.
    const QString& why() const { return why_; }
    // The size the picture's header claims, when that is more than the program takes in;
    // invalid otherwise.
    QSize tooLarge() const { return tooLarge_; }
    const QImage& thumbnail() const { return thumbnail_; }
    // The picture's metadata as the items keep it (MediaFiles.h).
    const QString& metadataXml() const { return metadataXml_; }

   private:
    friend class PreparedPicture;
    Job() = default;
    void removeFile();

    QString chosen_;
    QSize thumbnailBox_;
    QString tempFolder_;  // for messages
    std::shared_ptr<ScratchFolder> folder_;
    QByteArray name_;
    int file_ = -1;
    QString why_;
    QSize tooLarge_;
    QImage thumbnail_;
    QString metadataXml_;
  };

  PreparedPicture();
  ~PreparedPicture();
  PreparedPicture(const PreparedPicture&) = delete;
  PreparedPicture& operator=(const PreparedPicture&) = delete;

  // The job of preparing the picture file `chosen` with its thumbnail fitted into
  // `thumbnailBox`, in this object's scratch folder (made at the first job) under a name
  // no file there had. Null, with why, when the folder cannot be made.
  std::unique_ptr<Job> newJob(const QString& chosen, QSize thumbnailBox, QString* why);
  // The file of a ready job takes the place of the one prepared before.
  void take(Job& job);
  bool isReady() const { return file_ >= 0; }
  // A path that opens the prepared file through its descriptor, for what wants a path
  // (the copy into the farm); empty before a picture was prepared.
  QString readPath() const;
  // Removes the prepared file; the scratch folder goes once no job of its own still runs.
  void clear();

 private:
  void removeFile();

  std::shared_ptr<ScratchFolder> folder_;
  int file_ = -1;
  QByteArray name_;
  int made_ = 0;  // jobs made in the folder, for a name no file there had
};

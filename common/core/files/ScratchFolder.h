// A scratch folder "<application folder>Temp/.<purpose>-XXXXXX" that its job holds for
// as long as the object lives: backups, restores and the pictures a dialog prepares
// stage their files in one, never under a fixed name in the Temp folder that every user
// of a shared application folder writes into. It is made new, reached without following
// a link, open to this user only, and held by descriptor, its owner file made in it at
// once (kScratchFolderOwnerFile); the start removes those whose job has ended and that
// the owner file proves the program's own (RemoveAbandonedScratch, FarmSwap.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <sys/stat.h>

// The application folder's Temp folder, without a trailing '/'.
QString ScratchTempFolder();

class ScratchFolder {
 public:
  // `purpose` is one of kScratchPurposes.
  explicit ScratchFolder(const QString& purpose);
  // The same in the open folder `in` (at `inPath`) in place of the Temp folder: a
  // restore stages the pictures there when they must end on another file system.
  ScratchFolder(const QString& purpose, int in, const QString& inPath);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // False when it cannot be made; errno then says why.
  bool isValid() const { return !path_.isEmpty(); }
  QString path() const { return path_; }
  // The folder, held open from its making: what is staged in it is reached through this,
  // whatever another user may have put under its name since.
  int fd() const { return folder_; }
  QString filePath(const QString& name) const { return path_ + u'/' + name; }
  // Keeps the folder when the object goes (a swap that takes over the staged files).
  void keep() { keep_ = true; }

 private:
  // Makes it in the folder `in`, which the object owns from here on.
  void Make(const QString& purpose, int in, const QString& inPath);

  QString path_;
  int temp_ = -1;    // the folder it lies in
  QByteArray name_;  // its name there
  int folder_ = -1;
  int lock_ = -1;
  bool keep_ = false;
};

// The purposes a scratch folder is made for; its name is "." + purpose + "-" + six
// letters or digits.
inline constexpr const char* kScratchPurposes[] = {"backup", "restore", "picture"};

// Whether `name` is the name of a scratch folder (of any purpose).
bool IsScratchFolderName(QStringView name);

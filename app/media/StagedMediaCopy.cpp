/*
 * Brings a media file into the farm's media folder in two stages, so that a save replaces the copy
 * under its final name only after the row is written. Write copies the bytes to a scratch file and
 * renames that to a staged name carrying a token of the row. SaveMediaItemWithCopy then writes the
 * row and calls putInPlace, which renames the staged file to its final name. A staged copy that
 * was never put in place is unlinked with its object, while the token and the name parser let one
 * left in the folder be matched to its row.
 */
#include "media/StagedMediaCopy.h"

#include "core/files/FileNames.h"
#include "core/files/WholeFile.h"
#include "core/texts/TextBuffer.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/media/MediaItemWrite.h"
#include "media/MediaCopySweep.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <vector>

namespace {

constexpr char kStagedPrefix[] = ".copy-";
// Both widths are part of the staged name's layout: ParseStagedCopyName finds the parts by
// position, so files staged under other widths would no longer be recognised.
constexpr int kTokenDigits = 16;
constexpr int kRandomDigits = 16;
constexpr size_t kBlockBytes = 256 * 1024;
constexpr int kNameAttempts = 64;

StagedMediaCopy::StepHook& InstalledStepHook() {
  static StagedMediaCopy::StepHook hook;
  return hook;
}

bool IsHex(QByteArrayView text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The padding keeps the width fixed: 0x1f becomes fourteen zeros and then 1f.
QByteArray Hex(uint64_t value, int digits) { return QByteArray::number(qulonglong(value), 16).rightJustified(digits, '0'); }

// The first digits of the SHA-256 of `keys` and then `texts` (trimmed as rows are read),
// each told by its length.
QByteArray TokenOf(std::initializer_list<int32_t> keys, std::initializer_list<QString> texts) {
  QCryptographicHash digest(QCryptographicHash::Sha256);
  const auto add = [&](const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The length, in UTF-8 bytes, keeps neighbouring fields apart: "ab", "c" is hashed as 2:ab1:c,
    // but "a", "bc" as 1:a2:bc.
    digest.addData(QByteArray::number(bytes.size()) + ':');
    digest.addData(bytes);
  };
  for (const int32_t key : keys) add(QString::number(key));
  for (const QString& text : texts) add(TrimmedText(u'B', text));
  return digest.result().toHex().left(kTokenDigits);
}

}  // namespace

// Write takes this token before the row is saved, so these three fields must already have their
// final values by then; a change to any other field leaves the token as it is.
QByteArray MediaRowToken(const MediaObjectRecord& row) {
  return TokenOf({row.AFID_OBJ}, {FieldText(row.ORIGINAL), FieldText(row.ORIGTS)});
}

// Covers more fields than MediaRowToken, so an edit to the comment or the metadata, for instance,
// gives a different token.
QByteArray EarlierMediaRowToken(const MediaObjectRecord& row) {
  return TokenOf({row.AFID_OBJ, row.AFID_LOC}, {FieldText(row.DATE), FieldText(row.COMMENT), FieldText(row.ORIGINAL),
                                               FieldText(row.ORIGTS), FieldText(row.METADATA), FieldText(row.TIMESTAMP)});
}

bool StagedForRow(const MediaObjectRecord& row, const QByteArray& token) {
  return token == MediaRowToken(row) || token == EarlierMediaRowToken(row);
}

bool ParseStagedCopyName(const QByteArray& name, StagedCopyName* parts) {
  const qsizetype prefix = qsizetype(sizeof kStagedPrefix) - 1;
  // With the 6 characters of the prefix, the token starts at 6, the random digits at 23 and the
  // copy's name at 40, with dashes at 22 and 39.
  const qsizetype copyAt = prefix + kTokenDigits + 1 + kRandomDigits + 1;
  // The length is tested first because the indexing after it relies on it; a name of exactly 40
  // bytes is refused too, as its copy part would be empty.
  if (name.size() <= copyAt || !name.startsWith(kStagedPrefix) || name[prefix + kTokenDigits] != '-' ||
      name[copyAt - 1] != '-')
    return false;
  const QByteArrayView token = QByteArrayView(name).sliced(prefix, kTokenDigits);
  if (!IsHex(token) || !IsHex(QByteArrayView(name).sliced(prefix + kTokenDigits + 1, kRandomDigits))) return false;
  const QByteArray copy = name.mid(copyAt);
  if (copy.contains('/')) return false;
  parts->token = token.toByteArray();
  parts->copy = copy;
  return true;
}

void StagedMediaCopy::SetStepHookForTests(StepHook hook) { InstalledStepHook() = std::move(hook); }

// Returns null with a reason in *why on failure; a cancelled copy also gives null but normally
// leaves *why empty, which tells the two apart.
std::unique_ptr<StagedMediaCopy> StagedMediaCopy::Write(const QString& farmName, const QString& file,
                                                        const QString& copy, const MediaObjectRecord& row,
                                                        const std::atomic<bool>& cancelled, QString* why) {
  why->clear();
  if (cancelled) return nullptr;
  FarmMediaFolderAccess media = OpenFarmMediaFolder(farmName, true);
  if (!media.folder.valid()) {
    *why = media.refusal;
    return nullptr;
  }
  RemoveAbandonedCopyScratch(media.folder.get());
  const int from = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    *why = file + QStringLiteral(": ") + SystemErrorText(errno);
    return nullptr;
  }
  // The copy belongs to the farm, not to the file it came from: whoever may read the
  // farm may show it and back it up, however private the user's own file was, and
  // nobody else, however open it was.
  WholeFile written(copy, FileAccess::FarmFile, media.fileMode);
  QString failure;
  bool copied = written.InFolder(media.folder.get());
  if (!copied) failure = SystemErrorText(errno);
  copied = copied && written.Open(&failure);
  const StepHook hook = InstalledStepHook();
  std::vector<char> block(kBlockBytes);
  int64_t total = 0;
  // The flag is looked at once per block, so a stop waits for at most 256 KiB to be read and
  // written.
  while (copied && !cancelled) {
    const ssize_t read = ::read(from, block.data(), block.size());
    if (read == 0) break;
    if (read < 0) {
      // A read interrupted by a signal took nothing, so it is simply tried again, after another
      // look at the flag.
      if (errno == EINTR) continue;
      failure = file + QStringLiteral(": ") + SystemErrorText(errno);
      ::close(from);
      *why = failure;
      return nullptr;
    }
    if (written.device().write(block.data(), read) != read) {
      failure = written.device().errorString();
      copied = false;
      break;
    }
    total += read;
    if (hook) hook(total, cancelled);
  }
  ::close(from);
  if (cancelled) return nullptr;  // the scratch file goes with `written`
  // "a/b.jpg" gives b.jpg; without a slash lastIndexOf answers -1 and the whole name is kept.
  const QByteArray name = QFile::encodeName(copy.mid(copy.lastIndexOf(u'/') + 1));
  const QByteArray token = MediaRowToken(row);
  QByteArray staged;
  const int folder = media.folder.get();
  copied = copied && !written
                          .CommitToFreeName(
                              [&](const QString& scratch, QString* reason) {
                                const QByteArray from = QFile::encodeName(scratch.mid(scratch.lastIndexOf(u'/') + 1));
                                // Starting from EEXIST lets the loop begin; it draws new random
                                // digits only while the name is taken, up to 64 times, and any
                                // other error ends it at once.
                                int error = EEXIST;
                                for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
                                  staged = kStagedPrefix + token + '-' +
                                           Hex(QRandomGenerator::system()->generate64(), kRandomDigits) + '-' + name;
                                  error = RenameNoReplaceAt(folder, from, folder, staged);
                                }
                                // A result that is not empty stands for success; the name the file
                                // really got is kept in `staged`.
                                if (error == 0) return scratch;
                                *reason = SystemErrorText(error);
                                return QString();
                              },
                              &failure)
                          .isEmpty();
  if (!copied) {
    *why = copy + QStringLiteral(": ") + failure;
    return nullptr;
  }
  std::unique_ptr<StagedMediaCopy> made(new StagedMediaCopy);
  made->folder_ = std::move(media.folder);
  made->staged_ = staged;
  made->name_ = name;
  made->copy_ = copy;
  return made;
}

StagedMediaCopy::~StagedMediaCopy() {
  if (!done_ && folder_.valid()) ::unlinkat(folder_.get(), staged_.constData(), 0);
}

QString StagedMediaCopy::putInPlace() {
  if (done_) return {};
  // Set before the rename, so that a failed one does not let the destructor unlink the staged
  // file: the row is already written and may still need it.
  done_ = true;
  if (::renameat(folder_.get(), staged_.constData(), folder_.get(), name_.constData()) == 0) return {};
  // Kept at once, since the look at the folder below may change errno.
  const int error = errno;
  // The farm's open may have put it in place already (a save that took longer than the
  // time after which a staged copy is settled by the open).
  if (error == ENOENT && LookAt(folder_.get(), name_).there) return {};
  return copy_ + QStringLiteral(": ") + SystemErrorText(error);
}

// The row goes first: if it cannot be written, the staged copy is not placed and is removed with
// its object. The old copy is removed only when its name differs from the new one, as under the
// same name the rename has already replaced it and removing it would delete the new copy. With no
// staged copy only the row is saved.
MediaItemSave SaveMediaItemWithCopy(DbHandle database, MediaObjectRecord& row, StagedMediaCopy* staged,
                                    const QString& oldCopy) {
  MediaItemSave save;
  save.row = WriteStampedMediaItem(database, row);
  if (!save.row || !staged) return save;
  save.copyNotPlaced = staged->putInPlace();
  // The old name stays until the new copy is in place; named by no row, the open's
  // sweep removes it should this end first.
  if (save.copyNotPlaced.isEmpty() && !oldCopy.isEmpty() && oldCopy != staged->copy()) RemoveFarmMediaFiles({oldCopy});
  return save;
}

// Scratch files that writes leave behind when a crash or a power cut ends them before
// their commit. Every scratch file the programs make carries one mark (see
// IsWholeFileScratchName), which no file of the user's carries; each part of a program
// removes, as it starts to write into a folder, those there that no write can still be
// using.
#pragma once

#include <QByteArray>
#include <QString>

// How long after its last change a scratch file counts as abandoned: far longer than a
// write of the largest file takes, as the write changes the file with every block.
inline constexpr int kAbandonedScratchSeconds = 10 * 60;

// Deletes from `folder` itself (not its sub-folders) each entry whose name
// `isScratchName` accepts, when it is a plain file of the user's own (a symbolic link,
// a folder or another user's file stays) last changed more than kAbandonedScratchSeconds
// ago. Answers the number deleted; a folder that cannot be read deletes nothing. The
// folder is opened as OpenFolderAnywhere opens it: below the application folder a
// sub-folder that is a link, or that is refused, deletes nothing.
int RemoveAbandonedScratchFiles(const QString& folder, bool (*isScratchName)(const QString& name));
// The same in the open folder `folder`.
int RemoveAbandonedScratchFilesAt(int folder, bool (*isScratchName)(const QString& name));

// The file in a scratch folder that its user holds an exclusive lock (flock) on for as
// long as it uses the folder, however long that is; the lock ends with its process. The
// program makes it at once in every scratch folder it makes new, so it is also the
// record that the program made the folder.
inline constexpr char kScratchFolderOwnerFile[] = ".owner";

// What a folder of the user's own under a scratch folder's name is to the start (or the
// job) that finds it. Another user who may write the folder that holds it can rename a
// folder of this user's there to such a name, one whose entries only this user may
// remove: only the owner file tells the program's own.
enum class ScratchFolderStanding {
  Empty,      // holds nothing: it goes, nothing being lost with it (a job killed as it made or emptied it)
  InUse,      // a job holds the lock of its owner file: it stays
  Abandoned,  // proven the program's own (ScratchFolderRecordFlaw) and no job holds it: it goes with all it holds
  Unproven,   // holds something, but not that proof: it stays, and is said
};
struct ScratchFolderLook {
  ScratchFolderStanding standing = ScratchFolderStanding::Unproven;
  int lock = -1;  // Abandoned: the owner file, locked, to be closed once the folder is gone
  QString said;   // Unproven: what the user is told, naming the folder
};
// Judges the scratch folder `fd` (at `path`, opened without following a link).
ScratchFolderLook JudgeScratchFolder(int fd, const QString& path);

// What became of a scratch folder that RemoveScratchFolderAt met.
struct ScratchFolderRemoval {
  bool removed = false;
  bool judged = false;  // it was a folder of this user's, and was judged (`standing`)
  ScratchFolderStanding standing = ScratchFolderStanding::Unproven;
  QString said;  // Unproven: what the user is told, naming the folder
};
// Removes the folder `name` of the open folder `folder` (at `path`), a scratch folder's
// name, with all it holds where the one judgement of removals (EntryRemoval.h) lets it by
// the folder's own record: a folder of this user's that holds nothing, or that its owner
// file proves the program's own while no job holds it (JudgeScratchFolder), judged and
// emptied through the descriptor it was opened as. Another user's entry, a link, a folder
// in use or not proven stays.
ScratchFolderRemoval RemoveScratchFolderAt(int folder, const QByteArray& name, const QString& path);

// Why the scratch folder `fd` (at `path`) is not proven one the program made, as a line
// that names it: its owner file is not there, or is not a plain file of this user's with
// one name that no other user may write, or the folder itself is not this user's or
// others may write it. Empty when it is proven, or holds nothing. Scratch that earlier
// programs made carries the same owner file.
QString ScratchFolderRecordFlaw(int fd, const QString& path);

// Like RemoveAbandonedScratchFiles for scratch folders (a folder that holds a file under
// a name of its own, made under a name that carries the mark): deletes from `folder`
// each folder of the user's own whose name carries the mark, with its content, when it
// was last changed more than kAbandonedScratchSeconds ago and JudgeScratchFolder finds it
// abandoned or empty. A symbolic link stays; a folder not proven the program's stays and
// is logged. Answers the number deleted.
int RemoveAbandonedScratchFolders(const QString& folder);
// The same in the open folder `folder` at `path`.
int RemoveAbandonedScratchFoldersAt(int folder, const QString& path);

// Reached by every writer once its scratch file `scratch` holds all it will hold, just
// before the commit gives the file its name: the moment a crash leaves the most behind.
// Does nothing unless a test set a hook, which may stop or kill the process there.
void ReachScratchStep(const QString& scratch);
void SetScratchStepHookForTests(void (*hook)(const QString& scratch));

// Scratch files that writes leave behind when a crash or a power cut ends them before
// their commit. Every scratch file the programs make carries one mark (see
// IsWholeFileScratchName), which no file of the user's carries; each part of a program
// removes, as it starts to write into a folder, those there that no write can still be
// using.
#pragma once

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
// long as it uses the folder, however long that is; the lock ends with its process.
inline constexpr char kScratchFolderOwnerFile[] = ".owner";

// Like RemoveAbandonedScratchFiles for scratch folders (a folder that holds a file under
// a name of its own, made under a name that carries the mark): deletes from `folder`
// each folder of the user's own whose name carries the mark, with its content, when it
// was last changed more than kAbandonedScratchSeconds ago and no one holds the lock of
// its owner file. A symbolic link stays. Answers the number deleted.
int RemoveAbandonedScratchFolders(const QString& folder);
// The same in the open folder `folder`.
int RemoveAbandonedScratchFoldersAt(int folder);

// Reached by every writer once its scratch file `scratch` holds all it will hold, just
// before the commit gives the file its name: the moment a crash leaves the most behind.
// Does nothing unless a test set a hook, which may stop or kill the process there.
void ReachScratchStep(const QString& scratch);
void SetScratchStepHookForTests(void (*hook)(const QString& scratch));

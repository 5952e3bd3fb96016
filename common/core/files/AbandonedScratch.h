// Scratch files that writes leave behind when a crash or a power cut ends them before
// their commit. Each writer names its scratch files after a pattern of its own; where the
// program looks into a folder anyway, it removes those that no write can still be using.
#pragma once

#include <QString>

// How long after its last change a scratch file counts as abandoned: far longer than a
// write of the largest file takes, as the write changes the file with every block.
inline constexpr int kAbandonedScratchSeconds = 10 * 60;

// Deletes from `folder` itself (not its sub-folders) each entry whose name
// `isScratchName` accepts, when it is a plain file of the user's own (a symbolic link,
// a folder or another user's file stays) last changed more than kAbandonedScratchSeconds
// ago. Answers the number deleted; a folder that cannot be read deletes nothing.
int RemoveAbandonedScratchFiles(const QString& folder, bool (*isScratchName)(const QString& name));

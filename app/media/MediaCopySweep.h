// What writes of a farm's media folder leave there when a crash or a power cut ends them:
// the scratch file of a copy an Add was writing, and the program's copies that no row of
// the farm names any more (a record deleted with its items commits the rows first and
// deletes their copies after). Every later backup would carry them.
#pragma once

#include "TWACODBC.h"

#include <QString>

// Deletes from the farm's media folder `folder` (open, and proven as OpenFarmMediaFolder
// proves it) the scratch files of copies that no write can still be using: plain files
// of this user's carrying the scratch mark, last changed more than
// kAbandonedScratchSeconds ago (RemoveAbandonedScratchFilesAt). Another user's, a link
// and one a write may still be using stay. Answers how many went.
int RemoveAbandonedCopyScratch(int folder);

// Settles the copies that saves staged in the farm's media folder `folder` beside the
// copies they replace (StagedMediaCopy.h): one whose row is stored as it was staged for
// is put in place, as its save was killed before it could; one of a row never written is
// removed once no save can still be using it (as RemoveAbandonedCopyScratch judges),
// and none when the rows cannot be read or not `removeUnwritten`. Only this user's plain
// files are touched.
void SettleStagedMediaCopies(DbHandle database, int folder, bool removeUnwritten);

// The open's sweep of the farm's media folder: the abandoned scratch files of copies
// (RemoveAbandonedCopyScratch), the staged copies (SettleStagedMediaCopies), then the files named as the program names its copies
// ("<8 digits>.<extension>", BuildMediaCopyPath) that no dbObjects row of the farm names,
// in any case of the letters. The user's own files (any other name, and everything in
// sub-folders) stay, and no copy goes when the rows cannot be read. Nor does any, nor a
// staged copy of a row never written, where another user could have put the folder at
// the farm's name (FarmMediaFolderAccess::removal): it may be another farm's, and what
// stays is logged once. Run while the farm's lock is held, so that no copy of a row being
// written is taken for one. Answers how many copies went.
int RemoveUnnamedMediaCopies(DbHandle database, const QString& farmName);

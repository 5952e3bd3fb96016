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

// The open's sweep of the farm's media folder: the abandoned scratch files of copies
// (RemoveAbandonedCopyScratch), then the files named as the program names its copies
// ("<8 digits>.<extension>", BuildMediaCopyPath) that no dbObjects row of the farm names,
// in any case of the letters. The user's own files (any other name, and everything in
// sub-folders) stay, and no copy goes when the rows cannot be read. Run while the farm's
// lock is held, so that no copy of a row being written is taken for one. Answers how
// many copies went.
int RemoveUnnamedMediaCopies(DbHandle database, const QString& farmName);

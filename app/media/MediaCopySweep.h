// The program's copies of media files that no row of the farm names any more: a record
// deleted with its items commits the rows first and deletes their copies after, so a
// program killed in between leaves copies behind, which every later backup would carry.
#pragma once

#include "TWACODBC.h"

#include <QString>

// Deletes the files of the farm's media folder that are named as the program names its
// copies ("<8 digits>.<extension>", BuildMediaCopyPath) and that no dbObjects row of
// the farm names, in any case of the letters. The user's own files (any other name, and
// everything in sub-folders) stay, and nothing goes when the rows cannot be read. Run
// while the farm's lock is held, so that no copy of a row being written is taken for
// one. Answers how many copies went.
int RemoveUnnamedMediaCopies(DbHandle database, const QString& farmName);

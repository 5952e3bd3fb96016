// The rollback journal the engine keeps beside a farm's database while it changes it. A
// program ended in the middle of a change leaves it behind; in a folder several users
// share it belongs to whoever's program that was, and the engine has to write it to end
// it (remove or empty it, rolling the change back first where it holds one).
#pragma once

#include <QString>

// Why this user cannot change the farm database at `databasePath`, nor read it when the
// journal holds a change: its journal is there and this user may not write it. Names the
// journal's owner, who must open the farm first, as the user is told; empty when there
// is no such journal.
QString JournalOnlyItsOwnerCanEnd(const QString& databasePath);

// The newest file of a folder (the Reports Open command preselects it).
#pragma once

// Returns the number of files (entries that are not folders) in the folder `folderPath`.
// With `capacity` above 0 the buffer is replaced by the full path of the file modified
// last (an empty text when there is none), cut to `capacity` characters; among files
// of the same time the first by name wins. An empty path returns 0 and changes nothing.
int FindNewestFile(char16_t* folderPath, int capacity);

// The SHA-256 of a file's bytes, as the markers record what a farm file holds. Computed
// by the system's crypto library, which uses the processor's own SHA instructions where
// it has them and is loaded anyway with the zip library that every backup and restore
// opens; where it cannot be loaded, by Qt's own code, many times slower. Both give the
// same digest, so a marker reads alike whichever wrote it.
#pragma once

#include <QByteArray>

#include <atomic>

// The SHA-256 of everything the open file `fd` holds from where it stands, read in large
// blocks (`fd` stays open); empty when a read fails, or when `stop` (when given) is set
// before the last block: a read of a large file that is no longer wanted ends at once.
QByteArray Sha256OfFile(int fd, const std::atomic<bool>* stop = nullptr);

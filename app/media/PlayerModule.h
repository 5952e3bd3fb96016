// The bridge to the player module. Playback needs the multimedia libraries, dozens of
// shared libraries that nothing else uses; they live in a module of their own beside the
// program, loaded when a file is first played, so that the program does not load them at
// every start.
#pragma once

class QDialog;
class QString;
class QWidget;

// Writes why `path` could not be played to the program's log.
using PlaybackFailureLog = void (*)(const QString& path, const QString& reason);

// The module's one export: makes the playback window for `path` (see MediaPlayback.h for
// its results). `log` is told when the file cannot be played.
using CreatePlayerWindowFunction = QDialog* (*)(QWidget* parent, const QString& path, const QString& title,
                                                PlaybackFailureLog log);
inline constexpr char kCreatePlayerWindowSymbol[] = "AcreCreatePlayerWindow";

// The module's file name, looked for in the program's folder.
inline constexpr char kPlayerModuleFile[] = "libAcrefieldPlayer.so";

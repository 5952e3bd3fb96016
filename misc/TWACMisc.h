// The utility library shared by the programs and the database library: a heap whose
// blocks may cross library and thread boundaries, log files, tool tips, progress bars,
// an XML element reader and the program's folder.
//
// Texts are terminated UTF-16 (char16_t). Paths use '/' and folders end in '/'.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(TWACMISC_BUILD)
#define TWACMISC_API extern "C" __attribute__((visibility("default")))
#else
#define TWACMISC_API extern "C"
#endif

// Log levels.
enum : int { kLogInfo = 1, kLogDetail = 2, kLogNotice = 3 };

// The kind of log the programs name in fnSetLogName and fnGetLogName: their own log
// in the application folder. A process has one log.
enum : int { kProgramLog = 2 };

// ---- Heap: zero-filled blocks; free from any library or thread. ----
TWACMISC_API void* fnTWACMisc_Alloc(size_t bytes);
TWACMISC_API void fnTWACMisc_Free(void* block);

// ---- Log files ----
// Names the log files of the process: they live in `folder` and their names start with
// `prefix`, "<prefix>_<yyyymmdd>.log" for the day, whose first line names the day and
// the user. Lines are appended only to a file that proves to be this user's log of the
// day (a file another user moved there is not). Where the day's name is not this user's
// log (the folder may be shared), the day's lines go to a new "<prefix>_<yyyymmdd>-XXXXXX.log"
// whose second line says why, and every later start of the day finds that one again.
// On a share that shows every file alike (one owner for all, everything writable), a
// log is this user's when it is no more open than the files the process makes there.
// Nothing is logged when a link stands in the folder's place.
TWACMISC_API void fnSetLogName(int kind, const char16_t* folder, const char16_t* prefix);
// Writes one formatted log line (printf-style on char16_t: %s is a char16_t text,
// %S an UTF-8 char text, %d %u %x %ld %lld %c %f %%). With a non-zero text number the
// translated format of that number is used when a text lookup is installed, else
// `format`. Lines of concurrent threads never interleave.
TWACMISC_API void fnLogMsg(int reserved, const char16_t* productKeyPath, int level, int textNumber,
                           const char16_t* format, ...);
TWACMISC_API void fnCloseLog(int reserved);
// Copies the current log file path into `buffer` (empty when none).
TWACMISC_API void fnGetLogName(int kind, char16_t* buffer, int capacity);
// Deletes the files of `folder` whose names match `pattern` (case-insensitive, '*' and
// '?') and that were last written more than `days` days ago, where they prove to be this
// user's logs as the log itself is proven: only the folder named in fnSetLogName holds
// such files. Names are removed in the folder listed, never followed, nor is a link in
// the folder's place; another user's logs and other files are left.
// Returns the number of files deleted.
TWACMISC_API int fnCleanupFiles(const char16_t* folder, const char16_t* pattern, int days);
// The language of dates in log lines: primary and sub-language id and the code text.
TWACMISC_API void fnSetLogLocale(int primaryLanguage, int subLanguage, const char16_t* languageCode);

// The message-line mirror: every logged line is handed to `sink` with `target`
// (the main window's log line). The sink may be called from any thread; a null sink
// turns the mirror off.
typedef void (*TWACMiscMessageSink)(void* target, const char16_t* line);
TWACMISC_API void fnSetMessageHandle(void* target, TWACMiscMessageSink sink);

// How a text number becomes a text of the user's language: the programs install
// their own lookup (the translation cache). Returns the default when not installed.
typedef void (*TWACMiscTextLookup)(const char16_t* productKeyPath, int textNumber,
                                   const char16_t* defaultText, char16_t* buffer, int capacity);
TWACMISC_API void fnSetTextLookup(TWACMiscTextLookup lookup);

// ---- Tool tips and progress bars (carried out by the user-interface layer) ----
struct TWACMiscUiHooks {
  // Creates or updates the tool tip of control `controlId` of `dialog`; the tip object
  // is stored in *tipSlot and owned by the dialog.
  void (*createTip)(void* dialog, void** tipSlot, int controlId, const char16_t* tip,
                    const char16_t* title);
  void (*setProgress)(void* progressBar, int percent);
};
TWACMISC_API void fnSetUiHooks(const TWACMiscUiHooks* hooks);
TWACMISC_API void fnCreateTip(void* dialog, void* instance, void** tipSlot, int controlId, int reserved,
                              const char16_t* productKeyPath, int tipTextNumber, const char16_t* tipDefault,
                              int titleTextNumber, const char16_t* titleDefault);
TWACMISC_API void fnProgressMsg(void* progressBar, int percent);

// Copies `source` into `destination` (capacity in characters), cut to fit and always
// terminated; a null source stores an empty text. Answers 1 when the whole text fitted.
TWACMISC_API int fnStoreText(const char16_t* source, char16_t* destination, int capacity, int reserved);

// ---- XML element reader ----
// Finds the next element <name ...>content</name> in `text`, the way HTML is written
// too: the name in any letter case, attributes, blanks before the closing '>'. Returns
// the position just past it, or null when there is none (an unclosed element is none). The content is copied into *content, a block
// allocated or grown with fnTWACMisc_Alloc (capacity in characters in *capacity; the
// caller frees it). The attribute text (between the name and '>') goes into
// `attributes` when given, cut to its capacity.
TWACMISC_API const char16_t* fnXMLExtractByKeyword(const char16_t* text, const char16_t* name,
                                                    char16_t** content, int* capacity,
                                                    char16_t* attributes, int attributesCapacity);

// ---- Program folder ----
// The folder of the running program, ending in '/'.
TWACMISC_API void fnGetExePath(char16_t* buffer, int capacity);

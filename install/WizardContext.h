// The one record every part of the install wizard works on: where the wizard runs from,
// its control and translation files, the language chosen, the page now shown and what
// the pages decided for the install. The wizard's start fills it; the frame and every
// page get it; a worker gets it too and shares only its flags with the pages.
#pragma once

#include "core/files/IniFile.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

class QWidget;
struct WizardPageEntry;

// Page ids (the rows of the page table).
enum WizardPageId : int {
  kPageWelcome = 300,
  kPageLocation = 301,
  kPageDevice = 302,
  kPageDriver = 303,
  kPageInstall = 304,
  kPageFinish = 305,
  kPageUninstall = 306,
  kPageAgreement = 308,
};

// The version the wizard installs and the database format that version keeps.
inline constexpr char16_t kWizardProductVersion[] = u"1.14";
inline constexpr char16_t kWizardDatabaseVersion[] = u"0025";
// The fallback language, which holds every text.
inline constexpr char16_t kFallbackLanguage[] = u"0000";

// A section of the translation file: its name (the language code) and the language's
// own name for the welcome page's list.
struct LanguageEntry {
  QString code;
  QString name;
};
// The table holds at most this many languages; further sections are not offered.
inline constexpr int kMaxLanguages = 49;

struct WizardContext {
  QWidget* frameWindow = nullptr;
  // Set when the install folder is not the wizard's own folder: the unpacked source
  // files are deleted when the wizard closes.
  std::atomic<int> cleanSourceOnExit{0};
  std::atomic<int> uninstalled{0};
  QString wizardFolder;  // ends with '/'
  QString ownFileName;
  const WizardPageEntry* pages = nullptr;
  QString controlFile;
  QString translationFile;
  QWidget* pageWindow = nullptr;
  int currentPage = kPageWelcome;
  QString language;  // the chosen section; empty when none matched
  std::atomic<int> searchRunning{0};
  QString searchName;
  std::atomic<int> accessDriverOk{0};
  std::atomic<int> failed{0};
  std::atomic<int> redistDone{0};
  std::atomic<int> workerStarted{0};
  QString product;
  QString productSF;
  QString ctl;
  QString publisher;
  QString shortcut;
  QString shortcutSF;
  QString uninstallParm;
  // [Desktop_Control] Icon: the icon file, in the install folder, that the desktop
  // entries show; it goes into the user's icon theme.
  QString icon;
  QString installFolder;
  int desktopShortcut = 0;
  int startMenuShortcut = 0;
  // Sizes are 64-bit: a few gigabytes of files, or of free space, must compare right.
  uint64_t requiredBytes = 0;
  QString deviceManagerPath;

  std::vector<LanguageEntry> languages;
  // The control and translation files as read at start.
  IniFile control;
  IniFile translation;
};

// Whether each "Don't show this prompt again" question is asked, answered Yes or
// answered No without asking: nine settings, saved as REG_DWORD under Options\Defaults.
#pragma once

#include <cstdint>

enum PromptValue : int { kPromptAsk = 0, kPromptYes = 1, kPromptNo = 2 };

// Row ids, also the text numbers of their descriptions.
enum PromptSettingId : int {
  kPromptSaveColumnLayout = 11000,
  kPromptDuplicateName = 11001,
  kPromptUnknownGender = 11002,
  kPromptBackupAtOpen = 11003,
  kPromptRegionalDate = 11004,
  kPromptMedicalInventory = 11005,
  kPromptEventTypeLocation = 11006,
  kPromptDuplicateMedia = 11007,
  kPromptEditMedia = 11008,
};

struct PromptSetting {
  int id;                      // 0 ends the table
  const char16_t* description; // English default of text `id`
  const char16_t* valueName;   // REG_DWORD under Options\Defaults
  int defaultValue;
  int kind;                    // 1: Yes, No or Prompt; 0: Yes or No
};

// The nine rows in their order, ended by a row whose id is 0.
extern const PromptSetting PromptSettingTable[];
const PromptSetting* FindPromptSetting(int id);

// Reads every saved value (a missing value or one of another type: the default).
void LoadPromptSettings();
// The current value of a row: -1 before LoadPromptSettings, 0 for an unknown id.
int GetPromptSetting(int id);
// Sets the current value; with `save` also writes it, answering the write's status (0
// when nothing was written). An unknown id does nothing.
int32_t SetPromptSetting(int id, int value, int save);
// The saved value of a row, or its default when none is saved.
int ReadSavedPromptSetting(int id);

inline constexpr char16_t kDefaultsSubKey[] = u"Options\\Defaults";

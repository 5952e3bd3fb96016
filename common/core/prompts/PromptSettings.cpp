/*
 * Keeps the prompt settings in memory, one value per table row, backed by the registry.
 * LoadPromptSettings fills the values and must run before GetPromptSetting, which otherwise
 * returns -1. SetPromptSetting changes the value in memory and, on request, the stored one. An id
 * outside the table is harmless: reading gives 0 and setting does nothing.
 */
#include "core/prompts/PromptSettings.h"

#include "core/settings/SettingsStore.h"

#include <iterator>

const PromptSetting PromptSettingTable[] = {
    {kPromptSaveColumnLayout, u"Save size and position when changing list columns", u"PromptLVData", 0, 1},
    {kPromptDuplicateName, u"Allow Duplicate animal name within species", u"PromptDupName", 0, 1},
    {kPromptUnknownGender, u"Warn when Animal's gender is set to 'Unknown'", u"PromptUnkGender", 1, 0},
    {kPromptBackupAtOpen, u"Automatically backup the Acrefield when opened", u"PromptBackupAtOpen", 0, 1},
    {kPromptRegionalDate, u"Display dates as specified in regional settings", u"DisplayRegionalDate", 2, 0},
    {kPromptMedicalInventory, u"Use Medical Inventory by default with Events", u"DefaultMIN", 2, 0},
    {kPromptEventTypeLocation, u"Save Location if no Event Type default when adding Event", u"DefaultETYLocation",
     0, 1},
    {kPromptDuplicateMedia,
     u"Show message regarding duplication of multimedia items when adding to Acrefield",
     u"MessageDuplicateMultimedia", 1, 0},
    {kPromptEditMedia, u"Show message regarding editing of multimedia items", u"MessageEditMultimedia", 1, 0},
    {0, u"", u"", 0, 0},
};

namespace {

// Leaves out the closing row with id 0, so that id is never found. The table's ten rows give nine
// values; a new row needs one more -1 below, or its value starts at 0 as if loaded.
constexpr int kRows = static_cast<int>(std::size(PromptSettingTable)) - 1;

// The current values, -1 until loaded.
int g_values[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

int RowOf(int id) {
  for (int i = 0; i < kRows; ++i)
    if (PromptSettingTable[i].id == id) return i;
  return -1;
}

}  // namespace

const PromptSetting* FindPromptSetting(int id) {
  const int row = RowOf(id);
  return row < 0 ? nullptr : &PromptSettingTable[row];
}

int ReadSavedPromptSetting(int id) {
  const int row = RowOf(id);
  if (row < 0) return 0;
  // Stays -1 when nothing is stored, which selects the row's default; a stored -1 therefore also
  // reads as the default.
  int32_t value = -1;
  ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, PromptSettingTable[row].valueName);
  return value == -1 ? PromptSettingTable[row].defaultValue : value;
}

void LoadPromptSettings() {
  for (int i = 0; i < kRows; ++i) g_values[i] = ReadSavedPromptSetting(PromptSettingTable[i].id);
}

int GetPromptSetting(int id) {
  const int row = RowOf(id);
  return row < 0 ? 0 : g_values[row];
}

int32_t SetPromptSetting(int id, int value, int save) {
  const int row = RowOf(id);
  if (row < 0) return ERROR_SUCCESS;
  // Memory changes before the write, so the new value holds for this run even when saving fails
  // and the error code is returned.
  g_values[row] = value;
  if (!save) return ERROR_SUCCESS;
  const int32_t stored = value;
  return WriteRegistryDword(0, ProductKeyPath, &stored, kDefaultsSubKey, PromptSettingTable[row].valueName);
}

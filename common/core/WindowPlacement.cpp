/*
 * Reads and writes single window placement numbers through the settings store, passing its status
 * back.
 */
#include "core/WindowPlacement.h"

#include "core/SettingsStore.h"

int ReadPlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                       uint32_t* value) {
  *value = 0;
  // Zeroed beforehand, so a read that stores nothing leaves 0.
  return ReadRegistryDword(0, productKeyPath, value, subKey, valueName);
}

int WritePlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                        uint32_t value) {
  return WriteRegistryDword(0, productKeyPath, &value, subKey, valueName);
}

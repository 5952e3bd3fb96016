/*
 * Passes packed placements to and from the settings store with handle 0, so the store opens and
 * closes the product key on each call. ClampPlacement fits a saved rectangle to a screen.
 */
#include "core/settings/WindowPlacement.h"

#include "core/settings/SettingsStore.h"

#include <algorithm>

int ReadPlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                       uint32_t* value) {
  *value = 0;
  return ReadRegistryDword(0, productKeyPath, value, subKey, valueName);
}

int WritePlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                        uint32_t value) {
  return WriteRegistryDword(0, productKeyPath, &value, subKey, valueName);
}

QRect ClampPlacement(const QRect& saved, const QSize& minimum, const QRect& available) {
  if (!available.isValid()) return saved;
  // The minimum yields to the screen: a window that does not fit has its buttons out of reach.
  const QSize least = minimum.boundedTo(available.size());
  const int width = std::max(std::min(saved.width(), available.width()), least.width());
  const int height = std::max(std::min(saved.height(), available.height()), least.height());
  // QRect::right() is left + width - 1, hence the + 1. On a 1920 wide area from 0, a 400 wide
  // window saved at 1800 moves to 1520.
  const int x = std::max(std::min(saved.x(), available.right() + 1 - width), available.left());
  const int y = std::max(std::min(saved.y(), available.bottom() + 1 - height), available.top());
  return {x, y, width, height};
}

// Saved window placements: one 32-bit number per size or position, the low word the
// width or left edge, the high word the height or top edge, both signed 16-bit. A size
// is in the program's pixels, a position in the screen's own (at a fractional scale the
// program's pixels fall between the screen's, where a window manager may put a window).
#pragma once

#include <QRect>

#include <cstdint>

struct PlacementPair {
  int low = 0;   // width or left
  int high = 0;  // height or top
};

constexpr uint32_t PackPlacement(int low, int high) {
  return (static_cast<uint32_t>(low) & 0xFFFFu) | (static_cast<uint32_t>(high) << 16);
}

constexpr PlacementPair UnpackPlacement(uint32_t value) {
  return {static_cast<int16_t>(value & 0xFFFFu), static_cast<int16_t>(value >> 16)};
}

// Reads the placement value `valueName` of `subKey`: *value is set to 0 first, so a
// missing value reads as 0. Answers the settings store's status.
int ReadPlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                       uint32_t* value);
int WritePlacementValue(const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                        uint32_t value);

// The sub-key every dialog keeps its placement in.
inline constexpr char16_t kWindowsSubKey[] = u"Options\\Windows";

// Where a window opens: its saved size, but no larger than the screen's available area
// (and not below `minimum` where the area has room for it), moved so that it lies within
// that area. Settings written on a larger screen, or edited by hand, cannot put a
// window out of reach.
QRect ClampPlacement(const QRect& saved, const QSize& minimum, const QRect& available);

// The pictures of bitmap buttons and lists, by the bitmap numbers the dialogs use: the
// desktop's icon theme first, Qt's standard icons when the theme has none.
#pragma once

#include <QIcon>

// Bitmap numbers that code refers to by name.
enum BitmapId : int {
  kBitmapHelp = 153,
  kBitmapHelpPressed = 341,
  kBitmapSortAscending = 157,
  kBitmapSortDescending = 158,
  kBitmapNew = 162,
  kBitmapNewPressed = 161,
  kBitmapDelete = 164,
  kBitmapDeletePressed = 163,
  kBitmapEdit = 166,
  kBitmapEditPressed = 165,
  kBitmapCalendar = 283,
  kBitmapCalendarPressed = 282,
  kBitmapCalculator = 285,
  kBitmapCalculatorPressed = 284,
};

// The icon of a bitmap number (normal or pressed number of a pair); a null icon for an
// unknown number. Its pictures are read when it is first painted or asked for a pixmap.
QIcon IconForBitmap(int bitmapId);
// Whether the pictures of the number's icon were read yet (for tests).
bool BitmapIconRead(int bitmapId);
// The freedesktop theme name the number maps to, empty when unknown (for tests).
QString ThemeNameForBitmap(int bitmapId);

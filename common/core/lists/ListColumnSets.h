// The column sets every list of the programs is built from: one static table, looked
// up by list id and sub id, plus the pure rules that turn a set and the user's saved
// widths into column widths.
#pragma once

#include "core/texts/TextTable.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxListColumns = 25;
// Widths with a meaning: fill what is left of the list, or that less a scroll bar.
constexpr uint16_t kWidthRest = 65535;
constexpr uint16_t kWidthRestLessScrollBar = 65534;
// When the rest of the list is less than a pixel, a "rest" column gets this.
constexpr int kRestFallbackWidth = 50;

enum ListColumnAlign : uint16_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

// What the cells of a column are: texts, shown as they are stored, or amounts the
// program writes through its amount display (money, balances, rates, stored decimal
// amounts), which an export writes as the user's spreadsheet reads a number.
enum ListColumnCells : uint8_t { kTextCells = 0, kAmountCells = 1 };

struct ListColumn {
  uint16_t columnId;       // 0 ends the columns of a set
  TextId title;            // number 0: the default title is used as it stands
  uint16_t width;          // pixels; 0 hidden; kWidthRest, kWidthRestLessScrollBar
  uint16_t format;         // ListColumnAlign
  ListColumnCells cells = kTextCells;
};

struct ListColumnSet {
  char16_t name[4];        // three letters, used in the saved-settings names
  int32_t subId;           // selects one variant among sets with the same list id
  uint16_t listId;         // 0 ends the table
  uint16_t lastColumnId;
  ListColumn columns[kMaxListColumns];
};

// The 71 sets, ended by an entry whose list id is 0.
extern const ListColumnSet ListColumnTable[];

// The set with that list id and sub id, or null.
const ListColumnSet* FindListColumnSet(const ListColumnSet* table, int listId, int subId);
int ListColumnCount(const ListColumnSet& set);

// "<set name>_<language code>" cut to `capacity` (terminator included); an empty text
// when the table has no such set. The stem of the saved widths and order.
void BuildListSettingsName(const ListColumnSet* table, int subId, int listId, char16_t* buffer, int capacity,
                           const char16_t* languageCode);

// The comma-separated numbers of a saved widths or order text ("" gives none); a piece
// that is not a number counts as 0.
std::vector<int> ParseNumberList(const char16_t* text);
// The numbers joined by ",".
std::u16string FormatNumberList(const std::vector<int>& numbers);

// The widths of the set's columns for a list `listWidth` pixels wide: the saved widths
// when `savedWidths` is not empty (0 for the columns it has no number for), else the
// table's, with the "rest" columns filling what the columns before them left.
std::vector<int> ComputeListColumnWidths(const ListColumnSet& set, const char16_t* savedWidths, int listWidth,
                                         int scrollBarWidth);

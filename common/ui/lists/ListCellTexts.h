// The cells of the record lists: a cell's text into its buffer, two cells compared in the
// order of the dialog's current sort, and finding a row by its texts.
#pragma once

#include <QString>

#include <cstdint>

class QDialog;

// Copies `text` into a cell buffer of `capacity` characters (terminator included).
void PutCellText(const QString& text, char16_t* buffer, int capacity);

// The texts of two cells compared as the lists compare them (the regional settings'
// locale, ignoring case), times the direction of the dialog's current sort: -1, 0 or 1.
int CompareCellTexts(const QString& first, const QString& second, QDialog* dialog);
// Two numbers in ascending order, times that direction.
int CompareCellNumbers(int64_t first, int64_t second, QDialog* dialog);
// Two flags in ascending order (a row without before a row with), times that direction.
int CompareCellFlags(bool first, bool second, QDialog* dialog);
// The column the dialog's current sort is on (-1 before any click or without a dialog).
int SortColumn(QDialog* dialog);

// The find text and the row's texts upper-cased (at most 511 characters each): 1 when
// one of the texts (either may be null) contains the find text.
int RowTextContains(const char16_t* findText, const char16_t* name, const char16_t* description);

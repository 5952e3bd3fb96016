/*
 * Compares two list cells for sorting and tests a row against a search text. Each compare function
 * works out the ascending result and multiplies it by Direction(), which takes the sign from the
 * sort state in the dialog's DialogLayout.
 */
#include "ui/lists/ListCellTexts.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include <QDialog>

#include <string>
#include <string_view>

namespace {

// Ascending is the fallback: a null dialog, a missing layout and a direction of 0 give 1.
int Direction(QDialog* dialog) {
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  return layout && layout->sort.direction < 0 ? -1 : 1;
}

std::u16string UpperPrefix(const char16_t* text) {
  // Only the first 511 UTF-16 units take part, for the search text and the cell alike. The text
  // must not be null.
  return FoldCaseForFind(std::u16string_view(text).substr(0, 511));
}

}  // namespace

void PutCellText(const QString& text, char16_t* buffer, int capacity) {
  if (buffer && capacity > 0) CopyText(Utf16Chars(text), buffer, capacity, 0);
}

int SortColumn(QDialog* dialog) {
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  return layout ? layout->sort.column : -1;
}

int CompareCellTexts(const QString& first, const QString& second, QDialog* dialog) {
  return CompareListTexts(first, second) * Direction(dialog);
}

int CompareCellNumbers(int64_t first, int64_t second, QDialog* dialog) {
  return (first < second ? -1 : first > second ? 1 : 0) * Direction(dialog);
}

int CompareCellFlags(bool first, bool second, QDialog* dialog) {
  // False comes before true when ascending: true against false gives 1, and -1 when descending.
  return (first == second ? 0 : (first ? 1 : -1)) * Direction(dialog);
}

int RowTextContains(const char16_t* findText, const char16_t* name, const char16_t* description) {
  if (!findText) return 0;
  const std::u16string wanted = UpperPrefix(findText);
  // Each text is searched by itself, so a match cannot span both. An empty search text is found in
  // any text that is not null.
  for (const char16_t* text : {name, description}) {
    if (text && UpperPrefix(text).find(wanted) != std::u16string::npos) return 1;
  }
  return 0;
}

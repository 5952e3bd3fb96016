// The controls and steps the paged entry clipboards (milking, eggs) share: the page
// bar with Help, OK and Cancel, enabling its page buttons, the small number edits of a
// row, and the opening checks on the species and animals they offer.
#pragma once

#include "animals/ClipboardAnimals.h"
#include "clipboards/ClipboardBatch.h"
#include "clipboards/ClipboardSpecies.h"

#include "TWACODBC.h"
#include "core/texts/TextTable.h"

#include <QString>

#include <functional>
#include <vector>

class DialogLayout;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

enum ClipboardPageControl : int {
  kClipPageLabel = 1621,
  kClipFirstPage = 1628,  // the radio of page 1; page n is kClipFirstPage + n - 1
  kClipHelp = 6,
  kClipOk = 1,
  kClipCancel = 2,
};

struct ClipboardPageBar {
  QHBoxLayout* row;
  std::vector<QRadioButton*> pages;  // page 1 first
  QPushButton* ok;
  QPushButton* cancel;
};

// "Page" with a radio per page (page 1 chosen), then Help (on `helpTopic`), OK and
// Cancel, which call the dialog's accept and reject. `onPage` gets the clicked page (0-).
ClipboardPageBar AddClipboardPageBar(QDialog* dialog, DialogLayout* layout, int pages, const QString& helpTopic,
                                     std::function<void(int page)> onPage);
// Enables the page radios that may be opened with the rows `used` (all of them
// disabled with `disable`).
void EnableClipboardPages(const ClipboardPageBar& bar, const std::vector<bool>& used, int rowsPerPage, bool disable);
// Chooses the radio of `page` (0-).
void CheckClipboardPage(const ClipboardPageBar& bar, int page);
// Ends the dialog with 1 when the batch write wrote every row; after a failure chooses
// page 1 and runs `showFirstPage`, which shows the rows kept and enables the dialog.
void EndClipboardBatch(QDialog* dialog, DialogLayout* layout, const ClipboardPageBar& bar,
                       const BatchWriteResult& result, const std::function<void()>& showFirstPage);

// An edit of at most `digits` digits, as wide as they need.
QLineEdit* ClipboardDigitsEdit(QWidget* parent, int digits, bool alignRight = true);

// The species with an option bit of `mask`; without any, asks (text 10671 naming the
// option) whether to edit the species list and loads them again after it. Null when
// there are still none.
SpeciesArray LoadClipboardSpecies(QWidget* owner, DbHandle database, int32_t mask, TextId option);
// Says that the category has no animal eligible for the option (text 10672).
void SayNoEligibleAnimals(QWidget* owner, TextId option);

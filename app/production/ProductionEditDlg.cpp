/*
 * Supplies the dialog frame around one editor page: the record's animal, a single tab, OK and
 * Cancel. A derived dialog constructs it and then hands its page to setPage(), which must happen
 * before either button is used. OK sends a fresh block through the page check and then save(); if
 * either fails, the tab is shown again and the dialog stays open. Success ends with result 1,
 * Cancel with 2.
 */
#include "production/ProductionEditDlg.h"

#include "animals/AnimalEditorFrame.h"

#include "animals/AnimalListRows.h"

#include "core/texts/Texts.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

ProductionEditDlg::ProductionEditDlg(const Frame& frame, bool stored, DbHandle database, RecordId animal,
                                     QWidget* parent)
    : QDialog(parent), database_(database), layout_(CreateDialogLayout(this)), frame_(frame) {
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(frame.title) + QStringLiteral(" (") +
                 (stored ? Text(kTextEdit) : Text(kTextNew)) + u')');
  AnimalEditorFrameShape shape;
  shape.animalsMinimumHeight = 70;
  shape.animalButtons = false;  // a milking or egg record has one animal at most
  const AnimalEditorFrame editorFrame = BuildAnimalEditorFrame(this, layout_, shape);
  tabs_ = editorFrame.tabs;
  animals_ = editorFrame.animals;
  SubclassTabFocus(tabs_);
  layout_->setHelpTopic(QString::fromUtf16(frame.helpTopic));

  // With animal 0, or when no row with a nonzero key can be read, the list stays empty and the
  // editor still opens.
  if (animal != 0) {
    auto row = std::make_unique<AnimalListRow>();
    if (ReadAnimalListRow(database_, animal, row.get()) && row->animal.AFID_ANI != 0) {
      InsertListItem(animals_, 0, *row, true);
    }
  }
  connect(editorFrame.ok, &QPushButton::clicked, this, &ProductionEditDlg::accept);
  connect(editorFrame.cancel, &QPushButton::clicked, this, &ProductionEditDlg::reject);
}

void ProductionEditDlg::setPage(EditorPage* page) {
  page_ = page;
  TabPageEntry& entry = pages_[0];
  entry.pageNumber = 1;
  entry.page = page;
  entry.titleTextNumber = static_cast<int16_t>(frame_.title.number);
  // ShowTabPage receives the bare table without a length, so the entry after the single page marks
  // its end.
  pages_[1].marker = kTabTableEnd;
  tabs_->addTab(page, Text(frame_.title));
  ShowTabPage(pages_.data(), tabs_, 1, 0, 0);
  // The first opening is as large as the page needs; later ones take the saved placement.
  adjustSize();
  layout_->restorePlacement(QString::fromUtf16(frame_.sizeName), QString::fromUtf16(frame_.positionName));
  layout_->ready = true;
}

void ProductionEditDlg::accept() {
  // Each attempt gets a new block, so nothing from a refused one carries over.
  std::shared_ptr<PageBlock> block = newBlock();
  if (!PageCheck(page_, *block)) {
    ShowTabPage(pages_.data(), tabs_, 1, 0, 0);
    PageShowError(page_, *block);
    return;
  }
  if (!save(*block)) {
    ShowTabPage(pages_.data(), tabs_, 1, 0, 0);
    return;
  }
  closePage();
  done(1);
}

void ProductionEditDlg::reject() {
  std::shared_ptr<PageBlock> block = newBlock();
  // The page can refuse to cancel, which leaves the dialog open.
  if (!PageMayCancel(page_, *block)) return;
  closePage();
  done(2);
}

void ProductionEditDlg::closePage() {
  PageClose(page_);
  layout_->flushPlacement();
}

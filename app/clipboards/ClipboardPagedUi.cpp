/*
 * Builds the page bar and runs the steps around it that paged clipboards share. A click on a page
 * radio goes to the dialog's own handler, the used rows decide which radios are enabled, and the
 * batch result decides whether the dialog closes or returns to page 1. The species check offers
 * one chance to edit the list before it gives up.
 */
#include "clipboards/ClipboardPagedUi.h"

#include "clipboards/ClipboardBatch.h"
#include "reference/SpeciesLists.h"

#include "core/texts/Texts.h"
#include "db/queries/Queries.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/editors/DigitsValidator.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QString WithOption(TextId text, TextId option) {
  return Text(text).replace(QStringLiteral("%s"), Text(option));
}

}  // namespace

ClipboardPageBar AddClipboardPageBar(QDialog* dialog, DialogLayout* layout, int pages, const QString& helpTopic,
                                     std::function<void(int page)> onPage) {
  auto* label = new QLabel(Text(kTextPage), dialog);
  layout->registerControl(kClipPageLabel, label);
  std::vector<QRadioButton*> radios;
  auto* group = new QButtonGroup(dialog);
  for (int page = 0; page < pages; ++page) {
    auto* radio = new QRadioButton(QString::number(page + 1), dialog);
    layout->registerControl(kClipFirstPage + page, radio);
    // The button id is the 0-based page, so idClicked hands `onPage` the page itself.
    group->addButton(radio, page);
    radios.push_back(radio);
    if (page == 0) radio->setChecked(true);
  }
  QObject::connect(group, &QButtonGroup::idClicked, dialog, std::move(onPage));
  QToolButton* help = layout->addBitmapButton(kClipHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottomRight);
  layout->setHelpTopic(helpTopic, kClipHelp);
  const auto [bar, ok, cancel] = MakeOkCancelRow(layout, dialog, kClipOk, kClipCancel, kAnchorBottomRight);
  bar->insertWidget(0, label);
  // With three pages the label is at 0 and the radios at 1 to 3; Help then goes in at OK's index
  // and pushes OK to the right.
  for (size_t i = 0; i < radios.size(); ++i) bar->insertWidget(int(i) + 1, radios[i]);
  bar->insertWidget(bar->indexOf(ok), help);
  // accept is virtual, so a dialog that overrides it gets its own version called on OK.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {bar, std::move(radios), ok, cancel};
}

void EnableClipboardPages(const ClipboardPageBar& bar, const std::vector<bool>& used, int rowsPerPage, bool disable) {
  const int pages = int(bar.pages.size());
  // `disable` gives 0 openable pages, so not even page 1 stays enabled.
  const int openable = disable ? 0 : OpenablePageCount(used, rowsPerPage, pages);
  for (int page = 0; page < pages; ++page) bar.pages[size_t(page)]->setEnabled(page < openable);
}

// setChecked does not emit idClicked, so the page handler does not run. `at` throws for a page
// outside the bar.
void CheckClipboardPage(const ClipboardPageBar& bar, int page) { bar.pages.at(size_t(page))->setChecked(true); }

void EndClipboardBatch(QDialog* dialog, DialogLayout* layout, const ClipboardPageBar& bar,
                       const BatchWriteResult& result, const std::function<void()>& showFirstPage) {
  if (!result.failed) {
    layout->flushPlacement();
    dialog->done(1);
    return;
  }
  // The dialog stays open. Checking the radio runs no handler, so `showFirstPage` has to load the
  // page itself.
  CheckClipboardPage(bar, 0);
  showFirstPage();
}

QLineEdit* ClipboardDigitsEdit(QWidget* parent, int digits, bool alignRight) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(DigitsFieldLength(digits));
  // Leaves room for two digits more than asked: 4 digits give the width of six zeros plus 12
  // pixels.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 12);
  edit->setAlignment(alignRight ? Qt::AlignRight : Qt::AlignLeft);
  return edit;
}

SpeciesArray LoadClipboardSpecies(QWidget* owner, DbHandle database, int32_t mask, TextId option) {
  SpeciesArray species(LoadSpeciesWithOptions(database, mask));
  if (species) return species;
  const QString question =
      WithOption(kTextThereAreNoDefinedSpeciesWith, option);
  if (MessageBox(owner, question, ProductTitle(), MB_YESNO | MB_ICONERROR) != IDYES) return species;
  ShowSpeciesList(owner, database, 0, 0);
  // Loads once more without asking again, so the result can still be null.
  species.reset(LoadSpeciesWithOptions(database, mask));
  return species;
}

void SayNoEligibleAnimals(QWidget* owner, TextId option) {
  MessageBox(owner,
             WithOption(kTextNoEligibleAnimalsFor,
                        option),
             ProductTitle(), MB_OK | MB_ICONERROR);
}

/*
 * Each launcher fills its own QueryParams block with the record type, the database, the starting
 * category and the flags for the criteria, then hands it to RunQuery for the modal dialog. Eggs
 * take one step more: EggsQueryPromptDlg runs first over a small prompt block, and its answer
 * decides the query type and the category. The block belongs to the launcher and lives until the
 * dialog has closed. Cancelling the eggs prompt ends the launcher before a QueryParams block is
 * made.
 */
#include "queries/QueryLaunchers.h"

#include "queries/QueryDlg.h"
#include "queries/QueryParams.h"

#include "options/FarmOptionsDlgs.h"
#include "reference/Categories.h"

#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/options/FarmOptions.h"
#include "db/queries/Queries.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Holds 1 after a query by bird and 0 after one by flock, so the prompt can open on the last
// choice.
constexpr char16_t kLastEggQuery[] = u"LastEggQuery";

// The dialog keeps a reference to params, so the block must outlive this call; the callers'
// unique_ptr sees to that.
int RunQuery(QWidget* owner, QueryParams& params) {
  RunQueryDialog(owner, params);
  return 1;
}

}  // namespace

int ShowEventsQuery(QWidget* owner, DbHandle database, RecordId category) {
  auto params = std::make_unique<QueryParams>();
  params->QueryType = kQueryEvents;
  params->JoinId = kJoinEventXrefEvent;
  params->Db = database;
  params->CategoryKey = category;
  // SkipEventTypes is not set here, so that criterion keeps the state the block starts with.
  params->SkipDate = params->SkipEndDate = params->SkipModified = params->SkipLocations = params->SkipText = 1;
  params->DateNoTime = params->DateAllowNoDate = params->DateAllowFreeForm = 1;
  params->EndDateNoTime = params->EndDateAllowNoDate = params->EndDateAllowFreeForm = 1;
  return RunQuery(owner, *params);
}

// Unlike the events query, this one leaves the date flags as the block sets them up.
int ShowMilkingQuery(QWidget* owner, DbHandle database, RecordId category) {
  auto params = std::make_unique<QueryParams>();
  params->QueryType = kQueryMilking;
  params->JoinId = kJoinMilkingAnimal;
  params->Db = database;
  params->CategoryKey = category;
  params->SkipDate = params->SkipLocations = params->SkipQuantity = params->SkipHow = 1;
  return RunQuery(owner, *params);
}

int ShowEggsQuery(QWidget* owner, DbHandle database, RecordId category) {
  // Starting from 0 means By Flock is offered if the read leaves the variable alone; any other
  // value offers By Bird.
  int32_t last = 0;
  ReadRegistryDword(0, ProductKeyPath, &last, kDefaultsSubKey, kLastEggQuery);
  EggPromptParams prompt{last != 0 ? 1 : 0, category};
  EggsQueryPromptDlg dialog(database, prompt, owner);
  // The prompt ends with 2 on Cancel, which is also nonzero, so the test must be against 1. The
  // remembered choice is then left as it was.
  if (RunModal(dialog) != 1) return 1;
  const int32_t byBird = prompt.byBird ? 1 : 0;
  WriteRegistryDword(0, ProductKeyPath, &byBird, kDefaultsSubKey, kLastEggQuery);

  auto params = std::make_unique<QueryParams>();
  EggSettings settings;
  // Loaded after the prompt has closed, because its Options button can open the egg options while
  // it is up.
  LoadEggSettings(database, settings);
  FillEggSizeNames(params->SizeNamesOunces, settings, 0, 1);
  FillEggSizeNames(params->SizeNamesGrams, settings, 1, 1);
  params->QueryType = byBird ? kQueryEggsByBird : kQueryEggsByFlock;
  params->JoinId = kJoinEggAnimal;
  params->Db = database;
  // The prompt's category, not the argument: accept() has rewritten it, and a query by flock
  // carries 0 here.
  params->CategoryKey = prompt.category;
  params->SkipDate = params->SkipLocations = params->SkipQuantity = params->SkipSize = params->SkipWeight = 1;
  return RunQuery(owner, *params);
}

int ShowFinancialQuery(QWidget* owner, DbHandle database, RecordId category) {
  auto params = std::make_unique<QueryParams>();
  params->QueryType = kQueryFinancial;
  params->Db = database;
  params->CategoryKey = category;
  params->SkipAccount = params->SkipCategory = params->SkipDate = params->SkipText = 1;
  params->DateNoTime = params->DateAllowNoDate = 1;
  // The text criterion is headed as the memo, given both by number and by text.
  params->TextTitleId = kTextMemo.number;
  CopyToField(params->TextTitle, kTextMemo.text);
  return RunQuery(owner, *params);
}

// ---- The eggs prompt ----

EggsQueryPromptDlg::EggsQueryPromptDlg(DbHandle database, EggPromptParams& params, QWidget* parent)
    : QDialog(parent), database_(database), params_(params), layout_(new DialogLayout(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextEggsQuery));
  auto* byFlock = new QRadioButton(Text(kTextByFlock), this);
  auto* byBird = new QRadioButton(Text(kTextByBird), this);
  const auto description = [this](TextId text) {
    auto* label = new QLabel(Text(text), this);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    return label;
  };
  auto* flockText = description(kTextThisOptionAllowsYouToQueryEggInformationAt);
  auto* birdText = description(kTextThisOptionAllowsYouToQueryEggInformationPer);
  auto* categoryLabel = new QLabel(Text(kTextCategory), this);
  auto* category = new QComboBox(this);
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto* options = new QPushButton(Text(kTextOptions), this);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  buttons->insertWidget(0, help);
  buttons->insertWidget(1, options);
  layout_->registerControl(kByFlock, byFlock);
  layout_->registerControl(kByBird, byBird);
  byBird_ = byBird;
  layout_->registerControl(kFlockText, flockText);
  layout_->registerControl(kBirdText, birdText);
  layout_->registerControl(kCategoryLabel, categoryLabel);
  layout_->registerControl(kCategory, category, kAnchorGrowWidth);
  category_ = category;
  layout_->registerControl(kOptions, options, kAnchorBottom);
  (params_.byBird ? byBird : byFlock)->setChecked(true);
  FillCategoryCombo(this, category, database_, params_.category, 1, 0);

  auto* grid = new QGridLayout;
  grid->addWidget(byFlock, 0, 0, Qt::AlignTop);
  grid->addWidget(flockText, 0, 1);
  grid->addWidget(byBird, 1, 0, Qt::AlignTop);
  grid->addWidget(birdText, 1, 1);
  auto* categoryRow = new QHBoxLayout;
  categoryRow->addWidget(categoryLabel);
  categoryRow->addWidget(category, 1);
  grid->addLayout(categoryRow, 2, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addStretch(1);
  column->addLayout(buttons);

  // Both slots are virtual, so these clicks reach the overrides below, which store the placement
  // before closing.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(options, &QPushButton::clicked, this, [this] {
    // Read afresh on each click, so a second visit starts from the stored settings and not from an
    // older copy.
    EggSettings settings;
    LoadEggSettings(database_, settings);
    RunEggOptions(this, database_, settings);
  });
  layout_->setHelpTopic(QStringLiteral("::/html/AFEgg.htm#QueryPrompt"), kHelp);
  layout_->setResizable(true, false);
  layout_->restorePlacement(QStringLiteral("EggQueryPrompt"));
  layout_->ready = true;
}

void EggsQueryPromptDlg::accept() {
  // Cleared first, so By Flock, an empty combo and a name that isn't found all end with 0. By Bird
  // with a category stored under key 12 gives byBird 1 and category 12.
  params_.category = 0;
  params_.byBird = byBird_->isChecked() ? 1 : 0;
  if (params_.byBird) {
    const QComboBox* combo = category_;
    if (combo->currentIndex() >= 0) {
      // The name needs a variable of its own: utf16() points into the string, which must live
      // through the lookup.
      const QString name = combo->currentText();
      CategoryRecord found{};
      if (FindCategoryByName(database_, reinterpret_cast<const char16_t*>(name.utf16()), &found))
        params_.category = found.AFID_CAT;
    }
  }
  layout_->flushPlacement();
  done(1);
}

// Leaves params_ untouched. Escape and the window's close button come through here too, so they
// also end with 2.
void EggsQueryPromptDlg::reject() {
  layout_->flushPlacement();
  done(2);
}

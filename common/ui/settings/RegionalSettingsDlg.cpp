/*
 * Lets the user choose a locale from the installed ones or a Default row, which is stored as 0.
 * The list rows are bare locale ids, and their language and country texts are looked up from the
 * locale table. Each fill, at the start and whenever Show all is toggled, rebuilds and sorts the
 * rows and selects the current locale. The caller's variable changes only after the choice has
 * been stored.
 */
#include "ui/settings/RegionalSettingsDlg.h"

#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/settings/SettingsNotSavedBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRegionalColumnSet = 1030;
constexpr int kListSlot = 1;

int CompareTexts(uint32_t first, uint32_t second, int column) {
  return CompareListTexts(LocaleRowText(first, column), LocaleRowText(second, column));
}

}  // namespace

// Id 0 gives the Default text in every column, and an id missing from the table gives an empty
// text. Column 0 is the language, any other column the territory.
QString LocaleRowText(uint32_t lcid, int column) {
  if (lcid == 0) return Text(kTextDefault);
  const LocaleEntry* entry = FindLocaleByLcid(lcid);
  if (!entry) return {};
  return column == 0 ? QLocale::languageToString(entry->language) : QLocale::territoryToString(entry->territory);
}

// `locale` is held by reference: it names the row selected at first and receives the result, so it
// must outlive the dialog.
RegionalSettingsDlg::RegionalSettingsDlg(uint32_t& locale, QWidget* parent)
    : QDialog(parent), locale_(locale), layout_(new DialogLayout(this)), list_(new RecordListView(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextLanguage));
  auto* label = new QLabel(Text(kTextSelectRegionalSettingForAcrefieldManager), this);
  showAll_ = new QCheckBox(Text(kTextShowAll), this);
  layout_->registerControl(kLabel, label);
  layout_->registerControl(kList, list_, kAnchorGrow);
  layout_->registerControl(kShowAll, showAll_, kAnchorBottom);
  const auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  ok_ = ok;
  ok_->setEnabled(false);

  auto* column = new QVBoxLayout(this);
  column->addWidget(label);
  column->addWidget(list_, 1);
  buttons->insertWidget(0, showAll_);
  buttons->insertWidget(1, help);
  column->addLayout(buttons);

  list_->records()->setTextFunction(
      [](const void* record, int column) { return LocaleRowText(*static_cast<const uint32_t*>(record), column); });
  PrepareListView(list_, kRegionalColumnSet, 0);
  // A header click sorts by that column; the Default row compares equal with every row.
  list_->setSorting(kListSlot, [this](const void* first, const void* second) {
    const uint32_t a = *static_cast<const uint32_t*>(first);
    const uint32_t b = *static_cast<const uint32_t*>(second);
    if (a == 0 || b == 0) return 0;
    return CompareTexts(a, b, layout_->sort.column) * layout_->sort.direction;
  });
  list_->watchColumnChanges(kRegionalColumnSet);

  connect(showAll_, &QCheckBox::toggled, this, &RegionalSettingsDlg::fillLocaleList);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ok_->setEnabled(GetSelectedListItem(list_) >= 0); });
  connect(list_, &QAbstractItemView::activated, this, &RegionalSettingsDlg::accept);
  connect(ok_, &QPushButton::clicked, this, &RegionalSettingsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &RegionalSettingsDlg::reject);
  layout_->setHelpTopic(QStringLiteral("::/html/AFRegionalSettings.htm"), kHelp);
  layout_->restorePlacement(QStringLiteral("LocaleSize"), QStringLiteral("LocalePos"));
  fillLocaleList();
  layout_->ready = true;
}

// Clearing the rows loses the user's selection, so after a toggle of Show all the selection
// returns to `locale_`, not to the row last highlighted.
void RegionalSettingsDlg::fillLocaleList() {
  list_->records()->clear();
  ok_->setEnabled(false);
  const InstalledLocales& installed = GetInstalledLocales();
  for (int i = 0; i < installed.count; ++i) {
    const uint32_t lcid = installed.ids[i];
    // The current locale is listed even when its language is not the offered one; otherwise it
    // would have no row to select while Show all is off.
    if (lcid == locale_ || showAll_->isChecked() || PrimaryLanguageOf(lcid) == kOfferedLanguage)
      InsertListItem(list_, list_->records()->count(), lcid);
  }
  // The cast matters: rows are read back through uint32_t pointers, so the 0 must be stored as
  // that type.
  InsertListItem(list_, list_->records()->count(), uint32_t(0));
  // Before any header click: by language, then country.
  list_->records()->sortRows([this](const void* a, const void* b) {
    const uint32_t first = *static_cast<const uint32_t*>(a);
    const uint32_t second = *static_cast<const uint32_t*>(b);
    if (first == 0 || second == 0) return 0;
    const int byLanguage = CompareTexts(first, second, 0);
    return byLanguage != 0 ? byLanguage : CompareTexts(first, second, 1);
  });
  // The sort above does not use the layout's sort state, so the state and the arrow are set here
  // to agree with it.
  SetListSortFirstColumn(layout_, kListSlot);
  SetListSortArrow(list_, 0, 1);
  // The search comes after the sort, which moves rows. If the current locale is not installed, no
  // row matches and OK stays disabled until the user selects one.
  for (int row = 0; row < list_->records()->count(); ++row) {
    if (*list_->records()->recordAt<uint32_t>(row) != locale_) continue;
    SelectListRow(list_, row);
    list_->scrollTo(list_->records()->index(row, 0));
    ok_->setEnabled(true);
  }
}

// Activating a row comes here as well as OK. When storing fails, the status is shown and the
// dialog stays open with `locale_` unchanged.
void RegionalSettingsDlg::accept() {
  const uint32_t* chosen = SelectedRecord<uint32_t>(list_);
  if (!chosen) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (const int32_t status = StoreChosenLocale(*chosen)) return ShowSettingsNotSaved(this, status);
  locale_ = *chosen;
  done(1);
}

// Escape also ends here. The result is 2 rather than Qt's usual 0, so callers must compare with 1
// instead of testing for non-zero.
void RegionalSettingsDlg::reject() { done(2); }

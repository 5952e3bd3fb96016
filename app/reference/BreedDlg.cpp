/*
 * Edits one breed in a dialog and puts the result into the breed list. A breed can leave its
 * gestation, heat cycle and reminder days at 0 to take those of its species, so the dialog shows
 * the species' values wherever the breed has none, and shows them anew when another species is
 * chosen. Saving checks the fields in turn, writes the breed and then copies it into the caller's
 * record, to which the dialog holds a reference. The list operations at the end create that
 * record, run the dialog and read the saved breed back from it.
 */
#include "reference/BreedDlg.h"

#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"
#include "details/ReferenceRows.h"

#include "core/texts/CaseFold.h"
#include "core/reference/ReferenceNames.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/reference/SpeciesWrites.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/combos/SpeciesCombos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr DayRangeIds kBreedGestationIds{BreedDlg::kGestationGroup, 1681, BreedDlg::kGestationMin, 1683,
                                    BreedDlg::kGestationAvg,   1685, BreedDlg::kGestationMax};
constexpr DayRangeIds kBreedHeatIds{BreedDlg::kHeatGroup, 1688, BreedDlg::kHeatMin, 1690,
                               BreedDlg::kHeatAvg,   1692, BreedDlg::kHeatMax};

// Both capacities count the ending zero, so the edit fields are limited to one less: 50 characters
// for the name and 255 for the description.
constexpr int kBreedNameCapacity = 51;
constexpr int kBreedDescriptionCapacity = 256;

// The species of `key` read into `specie` (all zero for 0 or none).
void ReadSpecieOrNone(DbHandle database, RecordId key, SpecieRecord& specie) {
  SpecieRecord* slot = &specie;
  // A failed read is treated like key 0. The cleared record has no gestation, heat or reminder
  // days, so the dialog then shows those fields empty and disabled.
  if (key == 0 || !ReadSpecie(database, key, &slot)) ClearRecord(specie);
}

}  // namespace

// The order matters: build registers the controls, bindControls fetches them by id, and the lines
// after that use the fetched pointers. `ready` is set last, so that changes of the species combo
// during the setup do not count as a choice by the user.
BreedDlg::BreedDlg(BreedRecord& record, DbHandle database, QWidget* parent)
    : QDialog(parent), record_(record), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("BreedDlg"));
  build();
  bindControls();
  refillSpecies(record_.AFID_SPE);
  name_->setText(QString::fromUtf16(record_.NAME));
  description_->setPlainText(QString::fromUtf16(record_.DESCRIPTION));
  showValuesOf(record_.AFID_SPE);
  name_->setFocus();
  layout_->ready = true;
}

void BreedDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextBreed) + QStringLiteral(" (") +
                 (record_.AFID_BRE != 0 ? Text(kTextEdit) : Text(kTextNew)) + QStringLiteral(")"));
  const auto label = [this](int id, TextId text, QWidget* parent) {
    // An id of 0 makes a label that is not registered with the layout.
    auto* widget = new QLabel(Text(text), parent);
    if (id != 0) layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };

  // Species, name and description.
  auto* top = new QGridLayout;
  top->addWidget(label(kSpecieLabel, kTextSpecie, this), 0, 0);
  auto* specie = new QComboBox(this);
  specie->setMinimumContentsLength(20);
  layout_->registerControl(kSpecie, specie, kAnchorNone);
  QToolButton* newSpecie = layout_->addBitmapButton(kNewSpecie, kBitmapNew, kBitmapNewPressed, kAnchorNone);
  QToolButton* speciesList = layout_->addBitmapButton(kSpeciesList, 332, 333, kAnchorNone);
  layout_->setTip(kNewSpecie, kTextCreateNewItemInList, kTextNew);
  layout_->setTip(kSpeciesList, kTextListOfItems, kTextList);
  auto* specieRow = new QHBoxLayout;
  specieRow->addWidget(specie, 1);
  specieRow->addWidget(newSpecie);
  specieRow->addWidget(speciesList);
  top->addLayout(specieRow, 0, 1);
  top->addWidget(label(kNameLabel, kTextName, this), 1, 0);
  auto* name = new QLineEdit(this);
  name->setMaxLength(kBreedNameCapacity - 1);
  layout_->registerControl(kName, name, kAnchorNone);
  top->addWidget(name, 1, 1);
  top->addWidget(label(kDescriptionLabel, kTextDescription, this), 2, 0, Qt::AlignTop);
  auto* description = new QPlainTextEdit(this);
  description->setTabChangesFocus(true);
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 12);
  // QPlainTextEdit has no maximum length of its own, unlike QLineEdit, so the limit has to be
  // added separately.
  LimitPlainText(description, kBreedDescriptionCapacity - 1);
  layout_->registerControl(kDescription, description, kAnchorNone);
  top->addWidget(description, 2, 1);
  top->setColumnStretch(1, 1);

  // Ranges on the left, reminders on the right.
  gestation_ = NewDayRangeGroup(this, layout_, kBreedGestationIds, kTextGestation);
  heat_ = NewDayRangeGroup(this, layout_, kBreedHeatIds, kTextHeatCycle);
  auto* reminders = new QGroupBox(Text(kTextBreedingReminders), this);
  layout_->registerControl(kRemindersGroup, reminders, kAnchorNone);
  auto* grid = new QGridLayout(reminders);
  QLabel* daysLabel = label(kDaysLabel, kTextDays, reminders);
  daysLabel->setText(Text(kTextDays) + u'*');
  grid->addWidget(daysLabel, 0, 0);
  // One row per reminder, below the heading in row 0: the breed's own days, the species' days and
  // the species' label. The last two are for comparison only, so they are read-only and the Tab
  // key passes them by.
  for (int k = 0; k < kBreedingReminders; ++k) {
    QLineEdit* own = NewDaysEdit(reminders);
    QLineEdit* speciesDays = NewDaysEdit(reminders);
    auto* speciesLabel = new QLineEdit(reminders);
    speciesDays->setReadOnly(true);
    speciesLabel->setReadOnly(true);
    speciesDays->setFocusPolicy(Qt::NoFocus);
    speciesLabel->setFocusPolicy(Qt::NoFocus);
    layout_->registerControl(kBreedDays[k], own, kAnchorNone);
    layout_->registerControl(kSpecieDays[k], speciesDays, kAnchorNone);
    layout_->registerControl(kSpecieLabels[k], speciesLabel, kAnchorNone);
    grid->addWidget(own, k + 1, 0);
    grid->addWidget(speciesDays, k + 1, 1);
    grid->addWidget(speciesLabel, k + 1, 2);
  }
  auto* note = label(kDaysNote, kTextDaysBeforeDueDate0N, reminders);
  note->setText(QStringLiteral("* ") + note->text());
  grid->addWidget(note, kBreedingReminders + 1, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  for (QWidget* group : {static_cast<QWidget*>(heat_.group), static_cast<QWidget*>(reminders)}) {
    QSizePolicy policy = group->sizePolicy();
    // An egg-laying species hides these two groups. Keeping their space stops the dialog from
    // jumping when the user switches between species.
    policy.setRetainSizeWhenHidden(true);
    group->setSizePolicy(policy);
  }
  auto* ranges = new QVBoxLayout;
  ranges->addWidget(gestation_.group);
  ranges->addWidget(heat_.group);
  ranges->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(ranges);
  middle->addWidget(reminders, 1);

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(middle);
  main->addLayout(buttons);

  connect(specie, &QComboBox::currentIndexChanged, this, [this] {
    // Without this test a change of the combo before the constructor has finished would show
    // values too early.
    if (layout_->ready) onSpecieChosen();
  });
  connect(newSpecie, &QToolButton::clicked, this, &BreedDlg::onNewSpecie);
  connect(speciesList, &QToolButton::clicked, this, &BreedDlg::onSpeciesList);
  connect(ok, &QPushButton::clicked, this, &BreedDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &BreedDlg::reject);
}

void BreedDlg::bindControls() {
  specie_ = layout_->requireControl<QComboBox>(kSpecie);
  name_ = layout_->requireControl<QLineEdit>(kName);
  description_ = layout_->requireControl<QPlainTextEdit>(kDescription);
  remindersGroup_ = layout_->requireControl<QGroupBox>(kRemindersGroup);
  for (int k = 0; k < kBreedingReminders; ++k) {
    breedDays_[k] = layout_->requireControl<QLineEdit>(kBreedDays[k]);
    specieDays_[k] = layout_->requireControl<QLineEdit>(kSpecieDays[k]);
    specieLabels_[k] = layout_->requireControl<QLineEdit>(kSpecieLabels[k]);
  }
}

// The combo's signals are blocked, so a refill does not run onSpecieChosen. Whoever calls this
// must show the species' values afterwards, as the callers here do.
void BreedDlg::refillSpecies(RecordId select) {
  const QSignalBlocker blocker(specie_);
  FillSpecieCombo(specie_, this, database_, select, 0, 0);
}

void BreedDlg::showValuesOf(RecordId species) {
  auto specie = std::make_unique<SpecieRecord>();
  ReadSpecieOrNone(database_, species, *specie);
  showSpecieValues(*specie);
}

// Goes by the name in the combo; an empty or unknown name gives a cleared record and so disabled
// fields. The ranges and reminders are filled again from record_ and the species, which replaces
// what was typed in them but not yet saved.
void BreedDlg::onSpecieChosen() {
  auto specie = std::make_unique<SpecieRecord>();
  const QString name = TrimmedText(u'B', specie_->currentText());
  if (name.isEmpty() || !FindSpecieByName(database_, Utf16Chars(name), specie.get())) ClearRecord(*specie);
  showSpecieValues(*specie);
}

void BreedDlg::onNewSpecie() {
  const RecordId key = SpeciesListAdd(this, database_, nullptr, 0);
  // Key 0 means that no species was added, and the combo and the shown values stay as they are.
  if (key == 0) return;
  refillSpecies(key);
  showValuesOf(key);
}

// The species list to choose from; the combo is refilled either way (species may have
// been added, renamed or deleted there), without an empty entry.
void BreedDlg::onSpeciesList() {
  RecordId current = SpecieKeyOfCombo(specie_, database_);
  // A negative result is not a key, so it is passed on as "none".
  if (current < 0) current = 0;
  const RecordId chosen = ShowSpeciesList(this, database_, current, 1);
  // Leaving the list without a choice keeps the earlier species: with 7 current, a result of 0
  // selects 7 again and a result of 12 selects 12.
  const RecordId shown = chosen != 0 ? chosen : current;
  refillSpecies(shown);
  // Reads the combo instead of using `shown`, because that species may have been deleted in the
  // list. The values then match what the combo really shows after the refill.
  onSpecieChosen();
}

// Returns 1 when the dialog may close and 0 when it must stay open. Each failed check reports one
// field and stops, and nothing is written before all checks have passed.
int BreedDlg::save() {
  // The species.
  auto* specieCombo = specie_;
  if (specieCombo->currentIndex() < 0) {
    ShowFieldError(this, specieCombo, kFieldDropDownList, kTextSpecie, kTextErrorMissingInformation);
    return 0;
  }
  auto specie = std::make_unique<SpecieRecord>();
  const QString specieName = TrimmedText(u'B', specieCombo->currentText());
  const bool found = FindSpecieByName(database_, Utf16Chars(specieName), specie.get());
  if (!found) ShowLibraryError(this, database_);
  // There are two ways to fail: the look-up itself did not work, or it ran and left key 0 because
  // no species has that name. The first also reports the library error.
  if (!found || specie->AFID_SPE == 0) {
    ShowFieldError(this, specieCombo, kFieldDropDownList, kTextSpecie, kTextDatabaseError);
    return 0;
  }

  // The entries go into a record of their own, so a failed check leaves record_ as it was. It
  // starts zeroed, and reminder days that are not set below therefore stay 0.
  auto edited = std::make_unique<BreedRecord>();
  BreedRecord& e = *edited;
  e.AFID_BRE = record_.AFID_BRE;
  e.AFID_SPE = specie->AFID_SPE;
  auto* nameEdit = name_;
  CopyToField(e.NAME, TrimmedField(nameEdit));
  CopyToField(e.DESCRIPTION, TrimmedField(description_));
  uint32_t gestation[3] = {}, heat[3] = {};
  ReadDayRange(gestation_, &gestation[0], &gestation[1], &gestation[2]);
  ReadDayRange(heat_, &heat[0], &heat[1], &heat[2]);

  // The name: not empty, no forbidden character, unique within the species.
  if (e.NAME[0] == 0) {
    ShowFieldError(this, nameEdit, kFieldPlain, kTextBreed, kTextErrorMissingInformation);
    return 0;
  }
  if (const char16_t bad = FirstForbiddenNameCharacter(e.NAME)) {
    ShowForbiddenCharacter(this, nameEdit, bad);
    return 0;
  }
  auto other = std::make_unique<BreedRecord>();
  // False means that the look-up failed, not that the name is free; a free name is recognised by
  // key 0 in `other`.
  if (!FindBreedByName(database_, e.AFID_SPE, e.NAME, other.get())) {
    ShowLibraryError(this, database_);
    ShowFieldError(this, nameEdit, kFieldPlain, kTextBreed, kTextDatabaseError);
    return 0;
  }
  const bool renamed = !EqualsIgnoringCase(e.NAME, record_.NAME);
  // Finding the breed itself under its unchanged name is no clash. For breed 5 with its name kept,
  // a hit on key 5 passes and a hit on key 9 is refused. A new breed has an empty old name, so
  // `renamed` is true and any hit is refused. The look-up uses the chosen species, so moving a
  // breed to a species that already has that name is refused too.
  if (other->AFID_BRE != 0 && (renamed || other->AFID_BRE != record_.AFID_BRE)) {
    ShowFieldError(this, nameEdit, kFieldPlain, kTextBreed, kTextThisValueAlreadyExistsInTheDatabase);
    return 0;
  }

  // A nonzero result means the range was refused. The heat range is not checked after a refused
  // gestation, so the user gets one message at a time.
  if (ValidateMinAvgMax(this, gestation[0], gestation[1], gestation[2], gestation_) ||
      ValidateMinAvgMax(this, heat[0], heat[1], heat[2], heat_))
    return 0;
  for (int k = 0; k < kBreedingReminders; ++k) {
    auto* daysEdit = breedDays_[k];
    // Disabled fields belong to reminders the chosen species does not have. They are skipped, and
    // the breed's days for them stay 0.
    if (!daysEdit->isEnabled()) continue;
    // The field may hold the species' days, put there by showSpecieValues when the breed had none
    // of its own, so the species' days are needed to judge the entry.
    const ReminderEntry entry = ReadBreedReminder(TrimmedField(daysEdit).toStdU16String(), ReminderDays(*specie, k));
    if (entry.problem == ReminderProblem::MissingDays) {
      ShowFieldError(this, daysEdit, kFieldPlain, kTextDays, kTextErrorMissingInformation);
      return 0;
    }
    if (entry.problem == ReminderProblem::DaysOutOfRange) {
      ShowFieldError(this, daysEdit, kFieldPlain, kTextDays, kTextErrorDaysMustBeBetween1);
      return 0;
    }
    SetReminderDays(e, k, entry.days);
  }
  // The entered range is weighed against the species' range for the same reason: an inherited
  // range stands in the fields just like one of the breed's own.
  e.GESTATION = BreedOwnRange(PackDayRange(gestation[0], gestation[1], gestation[2]), specie->GESTATION);
  e.HEAT = BreedOwnRange(PackDayRange(heat[0], heat[1], heat[2]), specie->HEAT);

  // The write: a new gestation or reminder lead time rewrites the reminders of every
  // pregnancy of the breed's dams, which takes a while on a large farm.
  int32_t changes = 0;
  DbResult saved;
  {
    // The inner block ends the busy cursor before CheckDbResult can show a message.
    const BusyCursorScope busy(this);
    saved = SaveBreed(database_, record_, e, &changes);
  }
  // After a failed write record_ still holds the old values and the dialog stays open, so the user
  // can try again.
  if (!CheckDbResult(this, saved)) return 0;
  if (changes == 0) return 1;
  // This writes through the reference into the caller's record, where BreedListAdd finds the key
  // and BreedListEdit the new values.
  record_ = e;
  return 1;
}

// Replaces the usual closing on OK: the dialog stays open until a save succeeds.
void BreedDlg::accept() {
  if (save()) done(IDOK);
}

// Closes with IDCANCEL, so callers can compare the result with IDOK; record_ has not been changed
// by the entries.
void BreedDlg::reject() { done(IDCANCEL); }

// ---- Inherited values ----

void BreedDlg::showSpecieValues(const SpecieRecord& specie) {
  const BreedRecord& breed = record_;
  const bool gestation = specie.GESTATION != 0;
  // The heat cycle counts only for a species that also has a gestation; with a gestation of 0 both
  // ranges are empty and disabled.
  const bool heat = gestation && specie.HEAT != 0;
  const QString fromSpecie = QStringLiteral(" (") + Text(kTextValuesFromSpecie) + u')';
  // A range the species has: the breed's own, else the species' marked as inherited.
  const auto showRange = [&](const DayRangeFields& range, const QString& caption, bool speciesHas, int32_t own,
                             int32_t ofSpecies) {
    // An own value of 0 means that the breed has none. The species' range is then shown and the
    // group's title says where it comes from; with an own value the title stays plain.
    const bool inherited = speciesHas && own == 0;
    range.group->setTitle(inherited ? caption + fromSpecie : caption);
    ShowDayRange(range, !speciesHas ? 0 : own != 0 ? own : ofSpecies);
    EnableDayRange(range, speciesHas);
  };
  const auto setReminder = [&](int k, const QString& own, const QString& ofSpecies, const QString& label,
                               bool enabled) {
    breedDays_[k]->setText(own);
    breedDays_[k]->setEnabled(enabled);
    specieDays_[k]->setText(ofSpecies);
    specieLabels_[k]->setText(label);
  };

  // For egg-laying species the gestation range serves as the incubation time. Heat and reminders
  // are emptied and disabled as well as hidden, so values of an earlier species cannot linger in
  // them and save passes over the reminders.
  if (specie.OPTIONS & kSpeciesEggs) {
    showRange(heat_, Text(kTextHeatCycle), false, 0, 0);
    heat_.group->hide();
    for (int k = 0; k < kBreedingReminders; ++k) setReminder(k, {}, {}, {}, false);
    remindersGroup_->hide();
    showRange(gestation_, Text(kTextIncubation), gestation, breed.GESTATION, specie.GESTATION);
    return;
  }
  // An egg-laying species chosen before may have hidden both groups, so they are shown again each
  // time.
  heat_.group->show();
  remindersGroup_->show();
  showRange(gestation_, Text(kTextGestation), gestation, breed.GESTATION, specie.GESTATION);
  showRange(heat_, Text(kTextHeatCycle), heat, breed.HEAT, specie.HEAT);
  for (int k = 0; k < kBreedingReminders; ++k) {
    const uint16_t days = ReminderDays(specie, k);
    // A reminder without days in the species cannot be given any by the breed. Its label is still
    // shown if the species has a gestation, so the user sees which reminder the row stands for.
    if (!gestation || days == 0) {
      setReminder(k, {}, {}, gestation ? QString::fromUtf16(ReminderLabel(specie, k)) : QString(), false);
      continue;
    }
    const uint16_t own = ReminderDays(breed, k);
    const QString ofSpecies = ReminderDaysText(days);
    // With 30 days in the species and 0 in the breed, both fields show 30; with 25 in the breed,
    // its own field shows 25 beside the species' 30.
    setReminder(k, own != 0 ? ReminderDaysText(own) : ofSpecies, ofSpecies, QString::fromUtf16(ReminderLabel(specie, k)),
                true);
  }
}

// ---- Operations ----

RecordId BreedListAdd(QWidget* window, DbHandle database, RecordListView* list, int select, RecordId species) {
  // The record is created before the dialog and so outlives it, as the dialog refers to it. Its
  // breed key of 0 marks it as new, and the given species is selected at the start.
  auto record = std::make_unique<BreedRecord>();
  record->AFID_SPE = species;
  BreedDlg dialog(*record, database, window);
  // The key shows whether a breed was really stored: it is still 0 after a cancelled dialog, and
  // the callers get 0 then.
  if (RunModal(dialog) != IDOK || record->AFID_BRE == 0) return 0;
  MarkDialogChanged(window);
  // The list may be null when just the key of the new breed is wanted.
  if (list) InsertListItem(list, list->records()->count(), ListedBreed(database, *record), select != 0);
  return record->AFID_BRE;
}

int BreedListEdit(QWidget* window, DbHandle database, RecordListView* list) {
  // The dialog opens the breed as stored now.
  auto record = std::make_unique<BreedRecord>();
  int row = -1;
  // `listed` points at the row in the list, to be replaced after an OK, while `record` receives
  // the stored breed for the dialog to edit. Null means there is no breed to edit, and the result
  // is 0.
  ListedRow* listed =
      ReadSelectedListedRecord(window, database, list, *record, &BreedRecord::AFID_BRE, &ReadBreed, kSpeciesModule, &row);
  if (!listed) return 0;
  TrimRecordTexts(TableList, kTableBreeds, record.get(), {});
  BreedDlg dialog(*record, database, window);
  // A cancelled dialog leaves the row alone, but the result is 1 either way; it tells that the
  // dialog ran, not that something was saved.
  if (RunModal(dialog) == IDOK) {
    MarkDialogChanged(window);
    *listed = ListedBreed(database, *record);
    list->records()->refreshRow(row);
  }
  return 1;
}


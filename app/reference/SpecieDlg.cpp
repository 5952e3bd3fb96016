/*
 * Edits one species in a modal dialog and runs that dialog for adding to or editing in a species
 * list. The dialog works on the caller's record by reference: opening shows it in the fields, and
 * save gathers the fields into a second record, checks them, writes them and only then copies them
 * over the first. Callers therefore read the outcome, including a new species' key, from their own
 * record. The chosen option and the gestation range decide whether heat and reminders can be
 * filled in. Apply may save several times before the dialog closes, so closing has to report
 * earlier saves too.
 */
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

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr DayRangeIds kSpecieGestationIds{SpecieDlg::kGestationGroup, 1681, SpecieDlg::kGestationMin, 1683,
                                    SpecieDlg::kGestationAvg,   1685, SpecieDlg::kGestationMax};
constexpr DayRangeIds kSpecieHeatIds{SpecieDlg::kHeatGroup, 1688, SpecieDlg::kHeatMin, 1690,
                               SpecieDlg::kHeatAvg,   1692, SpecieDlg::kHeatMax};

// These capacities count the terminator, so the fields accept one character less: 50 for the name,
// 255 for the description and 20 for each label.
constexpr int kSpecieNameCapacity = 51;
constexpr int kSpecieDescriptionCapacity = 256;
constexpr int kLabelCapacity = 21;

// The title of reminder k's label errors: "Breeding Reminder 1" ... "Breeding Reminder 5".
QString ReminderTitle(int k) {
  static constexpr const char16_t* kDefaults[] = {u"Breeding Reminder 1", u"Breeding Reminder 2", u"Breeding Reminder 3",
                                                  u"Breeding Reminder 4", u"Breeding Reminder 5"};
  // `k` runs from 0 to 4 and the text numbers go up in twos: reminder 0 uses 10905, reminder 4
  // uses 10913.
  return Text(10905 + 2 * k, kDefaults[k]);
}

}  // namespace

// The order matters: build registers the controls, bindControls looks them up by id, and
// showRecord fills them through the pointers found.
SpecieDlg::SpecieDlg(SpecieRecord& record, DbHandle database, QWidget* parent)
    : QDialog(parent), record_(record), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("SpecieDlg"));
  build();
  bindControls();
  showRecord();
  name_->setFocus();
  // Cleared after the fields are filled, so that opening the dialog does not count as a change.
  layout_->changed = false;
  // Set last. Until then the gestation fields' change handler does nothing, so filling them cannot
  // clear the heat and reminders being shown.
  layout_->ready = true;
}

void SpecieDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextSpecie) + QStringLiteral(" (") +
                 (record_.AFID_SPE != 0 ? Text(kTextEdit) : Text(kTextNew)) + QStringLiteral(")"));
  const auto label = [this](int id, TextId text, QWidget* parent) {
    auto* widget = new QLabel(Text(text), parent);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto lineEdit = [this](int id, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(limit);
    layout_->registerControl(id, edit, kAnchorNone);
    return edit;
  };

  // Name and description.
  auto* top = new QGridLayout;
  top->addWidget(label(kNameLabel, kTextName, this), 0, 0);
  top->addWidget(lineEdit(kName, kSpecieNameCapacity - 1, this), 0, 1);
  top->addWidget(label(kDescriptionLabel, kTextDescription, this), 1, 0, Qt::AlignTop);
  auto* description = new QPlainTextEdit(this);
  // Tab moves on to the next field instead of putting a tab character into the description.
  description->setTabChangesFocus(true);
  // Room for three lines of text and 12 pixels more: a line spacing of 16 gives a height of 60.
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 12);
  LimitPlainText(description, kSpecieDescriptionCapacity - 1);
  layout_->registerControl(kDescription, description, kAnchorNone);
  top->addWidget(description, 1, 1);
  top->setColumnStretch(1, 1);

  // Dam and sire.
  auto* damSire = new QGroupBox(
      Text(kTextDamSireInformationForSpecieLeave), this);
  layout_->registerControl(kDamSireGroup, damSire, kAnchorNone);
  auto* damSireGrid = new QGridLayout(damSire);
  damSireGrid->addWidget(label(kDamLabelLabel, kTextDamLabel, damSire), 0, 0);
  damSireGrid->addWidget(lineEdit(kDamLabel, kLabelCapacity - 1, damSire), 0, 1);
  damSireGrid->addWidget(label(kDamSpecieLabel, kTextDamSpecies, damSire), 0, 2);
  damSireGrid->addWidget(label(kSireLabelLabel, kTextSireLabel, damSire), 1, 0);
  damSireGrid->addWidget(lineEdit(kSireLabel, kLabelCapacity - 1, damSire), 1, 1);
  damSireGrid->addWidget(label(kSireSpecieLabel, kTextSireSpecies, damSire), 1, 2);
  // The second number is the grid row, so each combo lands beside its own label. Both combos stay
  // empty until showRecord fills them.
  for (auto [id, row] : {std::pair{int(kDamSpecie), 0}, std::pair{int(kSireSpecie), 1}}) {
    auto* combo = new QComboBox(damSire);
    combo->setMinimumContentsLength(16);
    layout_->registerControl(id, combo, kAnchorNone);
    damSireGrid->addWidget(combo, row, 3);
  }
  damSireGrid->setColumnStretch(3, 1);

  // Options.
  auto* options = new QGroupBox(Text(kTextOptions), this);
  layout_->registerControl(kOptionsGroup, options, kAnchorNone);
  auto* optionRow = new QHBoxLayout(options);
  auto* optionButtons = new QButtonGroup(this);
  for (auto [id, text] : {std::tuple{int(kDefault), kTextDefault}, std::tuple{int(kMilking), kTextMilking},
                                  std::tuple{int(kEggs), kTextEggs}}) {
    auto* radio = new QRadioButton(Text(text), options);
    layout_->registerControl(id, radio, kAnchorNone);
    optionButtons->addButton(radio, id);
    optionRow->addWidget(radio);
  }
  optionRow->addStretch(1);
  // The button ids are the control ids, which is what onOptionClicked compares. The signal comes
  // from clicks and not from setChecked, so showRecord has to set the group title and visibility
  // itself.
  connect(optionButtons, &QButtonGroup::idClicked, this, &SpecieDlg::onOptionClicked);

  // Gestation and heat on the left, reminders on the right.
  gestation_ = NewDayRangeGroup(this, layout_, kSpecieGestationIds, kTextGestation);
  heat_ = NewDayRangeGroup(this, layout_, kSpecieHeatIds, kTextHeatCycle);
  // textChanged also fires when code sets the text, hence the test of `ready` inside.
  for (QLineEdit* edit : gestation_.edits)
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (layout_->ready) onGestationEdited();
    });
  remindersGroup_ = new QGroupBox(Text(kTextBreedingReminders), this);
  layout_->registerControl(kRemindersGroup, remindersGroup_, kAnchorNone);
  auto* reminderGrid = new QGridLayout(remindersGroup_);
  QLabel* daysLabel = label(kDaysLabel, kTextDays, remindersGroup_);
  // The asterisk points to the note under the reminders, which starts with the same sign.
  daysLabel->setText(Text(kTextDays) + u'*');
  reminderGrid->addWidget(daysLabel, 0, 0);
  for (int k = 0; k < kBreedingReminders; ++k) {
    reminderGrid->addWidget(NewDaysEdit(remindersGroup_), k + 1, 0);
    // Row 0 holds the heading, so reminder k sits in row k + 1. The days field was handed straight
    // to the grid and is fetched back from there to be registered.
    layout_->registerControl(kReminderDays[k], reminderGrid->itemAtPosition(k + 1, 0)->widget(), kAnchorNone);
    reminderGrid->addWidget(lineEdit(kReminderLabels[k], kLabelCapacity - 1, remindersGroup_), k + 1, 1);
  }
  auto* note = label(kDaysNote, kTextDaysBeforeDueDate0N, remindersGroup_);
  note->setText(QStringLiteral("* ") + note->text());
  reminderGrid->addWidget(note, kBreedingReminders + 1, 0, 1, 2);
  reminderGrid->setColumnStretch(1, 1);
  // Both groups keep their space while hidden, so switching to eggs and back does not make the
  // rest of the dialog jump.
  for (QWidget* group : {static_cast<QWidget*>(heat_.group), static_cast<QWidget*>(remindersGroup_)}) {
    QSizePolicy policy = group->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    group->setSizePolicy(policy);
  }
  auto* ranges = new QVBoxLayout;
  ranges->addWidget(gestation_.group);
  ranges->addWidget(heat_.group);
  ranges->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(ranges);
  middle->addWidget(remindersGroup_, 1);

  // Buttons.
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorNone);
  auto* breeds = new QPushButton(Text(kTextBreeds), this);
  layout_->registerControl(kBreeds, breeds, kAnchorNone);
  const auto [buttons, ok, apply, cancel] = MakeOkApplyCancelRow(layout_, this, kOk, kApply, kCancel);
  buttons->insertWidget(0, help);
  buttons->insertWidget(1, breeds);
  // The key is read at the click, not when the button is built, so a species first stored by Apply
  // is passed with its new key.
  connect(breeds, &QPushButton::clicked, this,
          [this] { ShowBreedsList(this, database_, 0, record_.AFID_SPE, 0); });
  connect(ok, &QPushButton::clicked, this, &SpecieDlg::accept);
  // The dialog stays open after saving. Clicking an option has disabled the breeds button, and a
  // new species now has a key, so both the button and the help topic are brought up to date. A
  // failed save leaves them as they were.
  connect(apply, &QPushButton::clicked, this, [this] {
    if (save() == 0) return;
    breeds_->setEnabled(record_.AFID_SPE != 0);
    updateHelpTopic();
  });
  connect(cancel, &QPushButton::clicked, this, &SpecieDlg::reject);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(damSire);
  main->addWidget(options);
  main->addLayout(middle);
  main->addLayout(buttons);
  updateHelpTopic();
}

void SpecieDlg::bindControls() {
  name_ = layout_->requireControl<QLineEdit>(kName);
  description_ = layout_->requireControl<QPlainTextEdit>(kDescription);
  damLabel_ = layout_->requireControl<QLineEdit>(kDamLabel);
  sireLabel_ = layout_->requireControl<QLineEdit>(kSireLabel);
  damSpecie_ = layout_->requireControl<QComboBox>(kDamSpecie);
  sireSpecie_ = layout_->requireControl<QComboBox>(kSireSpecie);
  default_ = layout_->requireControl<QRadioButton>(kDefault);
  milking_ = layout_->requireControl<QRadioButton>(kMilking);
  eggs_ = layout_->requireControl<QRadioButton>(kEggs);
  for (int k = 0; k < kBreedingReminders; ++k) {
    reminderDays_[k] = layout_->requireControl<QLineEdit>(kReminderDays[k]);
    reminderLabels_[k] = layout_->requireControl<QLineEdit>(kReminderLabels[k]);
  }
  breeds_ = layout_->requireControl<QPushButton>(kBreeds);
}

// Depends on the key, so it runs once while building and again after Apply, when a new species has
// turned into a stored one.
void SpecieDlg::updateHelpTopic() {
  layout_->setHelpTopic(record_.AFID_SPE != 0 ? QStringLiteral("::/html/AFSpecies.htm#Edit")
                                              : QStringLiteral("::/html/AFSpecies.htm#Add"),
                        kHelp);
}

void SpecieDlg::showRecord() {
  breeds_->setEnabled(record_.AFID_SPE != 0);
  name_->setText(QString::fromUtf16(record_.NAME));
  description_->setPlainText(QString::fromUtf16(record_.DESCRIPTION));
  damLabel_->setText(QString::fromUtf16(record_.DAM_LABEL));
  sireLabel_->setText(QString::fromUtf16(record_.SIRE_LABEL));
  FillSpecieCombo(damSpecie_, this, database_, record_.AFID_DAM, 0, 1);
  FillSpecieCombo(sireSpecie_, this, database_, record_.AFID_SIRE, 0, 1);

  // True only when the eggs bit stands without the milking bit; if both are set, the milking
  // button is checked.
  const bool eggs = (record_.OPTIONS & kSpeciesMilking) == 0 && (record_.OPTIONS & kSpeciesEggs) != 0;
  QRadioButton* option = (record_.OPTIONS & kSpeciesMilking) ? milking_ : eggs ? eggs_ : default_;
  option->setChecked(true);
  // For eggs the same three fields and the same GESTATION value hold the incubation time, so only
  // the title changes.
  if (eggs) gestation_.group->setTitle(Text(kTextIncubation));
  ShowDayRange(gestation_, record_.GESTATION);

  // A species with both options opens as milked but keeps the eggs' hidden groups.
  if (record_.OPTIONS & kSpeciesEggs) {
    hideHeatAndReminders(true);
    return;
  }
  // A GESTATION of 0 means that none is given. Heat and reminders are then shown empty and
  // disabled, whatever the record holds for them.
  const bool gestation = record_.GESTATION != 0;
  ShowDayRange(heat_, gestation ? record_.HEAT : 0);
  for (int k = 0; k < kBreedingReminders; ++k) {
    reminderDays_[k]->setText(gestation ? ReminderDaysText(ReminderDays(record_, k)) : QString());
    reminderLabels_[k]
        ->setText(gestation ? QString::fromUtf16(ReminderLabel(record_, k)) : QString());
  }
  setHeatAndRemindersEnabled(gestation);
}

// Looks at the fields and not at the record, so it follows the typing. One number is enough: an
// average of 150 with the other two at 0 counts as given.
bool SpecieDlg::gestationGiven() const {
  uint32_t minimum = 0, average = 0, maximum = 0;
  ReadDayRange(gestation_, &minimum, &average, &maximum);
  return minimum != 0 || average != 0 || maximum != 0;
}

void SpecieDlg::setHeatAndRemindersEnabled(bool enabled) {
  EnableDayRange(heat_, enabled);
  for (int k = 0; k < kBreedingReminders; ++k) {
    reminderDays_[k]->setEnabled(enabled);
    reminderLabels_[k]->setEnabled(enabled);
  }
}

// Heat "0" and no reminders, all disabled; with `hidden` their groups go out of sight.
void SpecieDlg::hideHeatAndReminders(bool hidden) {
  // The fields are emptied and not just hidden because save reads them in either state; what is
  // left in them would be stored.
  ShowDayRange(heat_, 0);
  for (int k = 0; k < kBreedingReminders; ++k) {
    reminderDays_[k]->clear();
    reminderLabels_[k]->clear();
  }
  setHeatAndRemindersEnabled(false);
  heat_.group->setVisible(!hidden);
  remindersGroup_->setVisible(!hidden);
}

void SpecieDlg::onOptionClicked(int option) {
  // Stays off until Apply has saved the species with the chosen option.
  breeds_->setEnabled(false);
  if (option == kEggs) {
    gestation_.group->setTitle(Text(kTextIncubation));
    hideHeatAndReminders(true);
    return;
  }
  gestation_.group->setTitle(Text(kTextGestation));
  heat_.group->show();
  remindersGroup_->show();
  // Without a gestation the fields keep the state they had, so after a switch from eggs they are
  // visible but disabled.
  if (gestationGiven()) setHeatAndRemindersEnabled(true);
}

void SpecieDlg::onGestationEdited() {
  // With eggs the groups must stay hidden, and the last branch below would show them again.
  if (eggs_->isChecked()) return;
  // Removing the last day number empties heat and reminders as well as disabling them; typing a
  // new gestation only enables the fields again.
  if (gestationGiven())
    setHeatAndRemindersEnabled(true);
  else
    hideHeatAndReminders(false);
}

// Returns 1 when the species is stored or nothing differed, and 0 after showing an error. The
// checks stop at the first problem, and until the write has succeeded record_ is unchanged, so a
// refused save can be corrected and repeated.
int SpecieDlg::save() {
  auto edited = std::make_unique<SpecieRecord>();
  SpecieRecord& e = *edited;
  // The key carried over tells a new species (0) from a stored one.
  e.AFID_SPE = record_.AFID_SPE;
  auto* nameEdit = name_;
  CopyToField(e.NAME, TrimmedField(nameEdit));
  CopyToField(e.DESCRIPTION, TrimmedField(description_));
  CopyToField(e.DAM_LABEL, TrimmedField(damLabel_));
  CopyToField(e.SIRE_LABEL, TrimmedField(sireLabel_));
  // With no row chosen the parent is 0; otherwise the combo row's data is the key.
  const auto parentSpecies = [](const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
  };
  e.AFID_DAM = parentSpecies(damSpecie_);
  e.AFID_SIRE = parentSpecies(sireSpecie_);
  uint32_t gestation[3] = {}, heat[3] = {};
  ReadDayRange(gestation_, &gestation[0], &gestation[1], &gestation[2]);
  ReadDayRange(heat_, &heat[0], &heat[1], &heat[2]);
  // The value is built afresh from the buttons, of which only one can be checked, so at most one
  // of the two bits is stored.
  e.OPTIONS = milking_->isChecked() ? kSpeciesMilking
              : eggs_->isChecked() ? kSpeciesEggs
                                                                    : 0;

  // ---- Checks ----
  if (e.NAME[0] == 0) {
    ShowFieldError(this, nameEdit, kFieldPlain, kTextSpecie, kTextErrorMissingInformation);
    return 0;
  }
  if (const char16_t bad = FirstForbiddenNameCharacter(e.NAME)) {
    ShowForbiddenCharacter(this, nameEdit, bad);
    return 0;
  }
  // A change of case alone skips the lookup, since "Goat" renamed to "GOAT" would find the species
  // itself. A new species starts with an empty name, so its name is always looked up.
  if (!EqualsIgnoringCase(e.NAME, record_.NAME)) {
    auto found = std::make_unique<SpecieRecord>();
    // A false result is a failed query; a name that nobody uses gives true with the key left at 0.
    if (!FindSpecieByName(database_, e.NAME, found.get())) {
      ShowLibraryError(this, database_);
      ShowFieldError(this, nameEdit, kFieldPlain, kTextSpecie, kTextDatabaseError);
      return 0;
    }
    if (found->AFID_SPE != 0) {
      ShowFieldError(this, nameEdit, kFieldPlain, kTextSpecie, kTextThisValueAlreadyExistsInTheDatabase);
      return 0;
    }
  }
  // A nonzero result means the range was refused. Heat is checked only after gestation has passed,
  // so one error is shown at a time.
  if (ValidateMinAvgMax(this, gestation[0], gestation[1], gestation[2], gestation_) ||
      ValidateMinAvgMax(this, heat[0], heat[1], heat[2], heat_))
    return 0;
  for (int k = 0; k < kBreedingReminders; ++k) {
    auto* daysEdit = reminderDays_[k];
    auto* labelEdit = reminderLabels_[k];
    const QString days = TrimmedField(daysEdit);
    const QString text = TrimmedField(labelEdit);
    const ReminderEntry entry = ReadSpeciesReminder(days.toStdU16String(), text.toStdU16String());
    // Each problem is shown at the field that has to be filled or corrected: a missing label at
    // the label, missing or out-of-range days at the days.
    switch (entry.problem) {
      case ReminderProblem::None: break;
      case ReminderProblem::DaysOutOfRange:
        ShowFieldError(this, daysEdit, kFieldPlain, kTextDays, kTextErrorDaysMustBeBetween1);
        return 0;
      case ReminderProblem::MissingLabel:
        ShowFieldError(this, labelEdit, kFieldPlain, ReminderTitle(k),
                       Text(kTextErrorMissingInformation));
        return 0;
      case ReminderProblem::MissingDays:
        ShowFieldError(this, daysEdit, kFieldPlain, kTextDays, kTextErrorMissingInformation);
        return 0;
    }
    // Goes into the edited copy straight away. If a later reminder is refused, the whole copy is
    // dropped, so nothing half-checked remains.
    SetReminderDays(e, k, entry.days);
    CopyToField(ReminderLabel(e, k), text);
  }
  // The three numbers become one value only after they have been validated; showRecord relies on 0
  // meaning that no range is given.
  e.GESTATION = PackDayRange(gestation[0], gestation[1], gestation[2]);
  e.HEAT = PackDayRange(heat[0], heat[1], heat[2]);

  // ---- Write ----
  int32_t changes = 0;
  // Declared outside the block so that the busy cursor is gone before an error can be shown.
  DbResult saved;
  {
    // A new gestation or reminder lead time rewrites the reminders of every pregnancy of
    // the species, which takes a while on a large farm.
    const BusyCursorScope busy(this);
    // Gets the species as last stored and as edited, and counts the differences in `changes`.
    saved = SaveSpecie(database_, record_, e, &changes);
  }
  if (!CheckDbResult(this, saved)) return 0;
  // Nothing differed, which is a success, but `changed` keeps its value so that Cancel still
  // reports only real saves.
  if (changes == 0) return 1;
  // From here on the caller's record is the stored species, with its key, and the next Apply
  // compares against it.
  record_ = e;
  layout_->changed = true;
  return 1;
}

void SpecieDlg::accept() {
  // A refused save leaves the dialog open with the entries as typed. OK without any change still
  // ends with IDOK.
  if (save()) done(IDOK);
}

// Cancel cannot undo an earlier Apply, so it then reports IDOK and the callers below still update
// their lists. Escape comes through here too.
void SpecieDlg::reject() { done(layout_->changed ? IDOK : IDCANCEL); }

// ---- Operations ----

RecordId SpeciesListAdd(QWidget* window, DbHandle database, RecordListView* list, int select) {
  auto record = std::make_unique<SpecieRecord>();
  SpecieDlg dialog(*record, database, window);
  // IDOK alone does not prove that a species was stored, so the key is tested as well.
  if (RunModal(dialog) != IDOK || record->AFID_SPE == 0) return 0;
  MarkDialogChanged(window);
  if (list) InsertListItem(list, list->records()->count(), ListedSpecie(database, *record), select != 0);
  return record->AFID_SPE;
}

int SpeciesListEdit(QWidget* window, DbHandle database, RecordListView* list) {
  // The dialog opens the species as stored now.
  auto record = std::make_unique<SpecieRecord>();
  int row = -1;
  ListedRow* listed =
      ReadSelectedListedRecord(window, database, list, *record, &SpecieRecord::AFID_SPE, &ReadSpecie, kSpeciesModule, &row);
  if (!listed) return 0;
  // save trims the texts it takes from the fields. Without trimming here too, stray blanks in a
  // stored text would make an untouched species look edited.
  TrimRecordTexts(TableList, kTableSpecies, record.get(), {});
  SpecieDlg dialog(*record, database, window);
  // Also true when Cancel follows an Apply; the row is rebuilt from the record, which holds what
  // was last saved.
  if (RunModal(dialog) == IDOK) {
    MarkDialogChanged(window);
    *listed = ListedSpecie(database, *record);
    list->records()->refreshRow(row);
  }
  // Also 1 after a cancelled dialog; 0 means only that no species could be opened.
  return 1;
}


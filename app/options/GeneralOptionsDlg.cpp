/*
 * Builds the general options dialog from the loaded settings and writes the edited values back on
 * OK. The constructor creates and fills the controls and registers them by id; bindControls then
 * fetches the ones that are read later. The backups and exports folders share one path through
 * browse, checkFolder and moveFolder, driven by a FolderKind record. On OK the update interval is
 * checked first, then both folders, then files move, and the settings are written last. options_
 * holds what is stored, so a folder change is detected by comparing with it.
 */
#include "options/GeneralOptionsDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "options/OptionsFolderMoves.h"

#include "core/files/ApplicationFolder.h"
#include "core/prompts/PromptSettings.h"
#include "core/texts/Texts.h"
#include "db/farm/FolderMoves.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"
#include "ui/settings/SettingsNotSavedBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// What differs between the two folders, so that the methods working on them need no branches for
// texts or file rules. checkFolder accepts a newly chosen folder only when isSuitable returns
// exactly 1, while moveFolder takes any nonzero result of move as success.
struct GeneralOptionsDlg::FolderKind {
  int pathId;
  int browseId;
  int defaultId;
  TextId title;
  TextId message;
  QString (*defaultFolder)();
  int (*isSuitable)(const QString& folder);
  int (*move)(QWidget* window, const QString& source, const QString& destination);
};

namespace {

const GeneralOptionsDlg::FolderKind& Backups() {
  // The static gives the record one address for the life of the program. The button handlers hold
  // a reference to it long after the constructor has returned.
  static const GeneralOptionsDlg::FolderKind kind{
      GeneralOptionsDlg::kBackupsPath, GeneralOptionsDlg::kBackupsBrowse, GeneralOptionsDlg::kBackupsDefault,
      kTextBackup, kTextPathNotSuitableForBackupsAs,
      DefaultBackupsFolder, CountBackupFiles, MoveBackupFiles};
  return kind;
}

const GeneralOptionsDlg::FolderKind& Exports() {
  static const GeneralOptionsDlg::FolderKind kind{
      GeneralOptionsDlg::kExportsPath, GeneralOptionsDlg::kExportsBrowse, GeneralOptionsDlg::kExportsDefault,
      kTextExport, kTextPathNotSuitableForExportsAs,
      DefaultExportsFolder, CountExportFiles, MoveExportFiles};
  return kind;
}

// Label of one reminder row. The count and unit ids are taken from kReminderCount and
// kReminderUnit at the same index, so the three tables must keep one order.
struct ReminderRow {
  int labelId;
  TextId text;
};
// In ReminderKind order.
constexpr ReminderRow kReminderRows[kReminderKinds] = {{1331, kTextGeneral},
                                                       {1330, kTextBreeding},
                                                       {1332, kTextAnimal},
                                                       {1335, kTextMedicalInventoryExpiration},
                                                       {1698, kTextNextPlannedProcedure}};

// A digits field for at most `width` characters, drawn one digit wider than that plus 16 pixels:
// for a width of 3 the measured text is "0000".
QLineEdit* DigitsEdit(QWidget* parent, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(NewDigitsValidator(edit));
  edit->setMaxLength(width);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(width + 1, u'0')) + 16);
  return edit;
}

// The position of an item is the value that accept stores, so reordering the items of a list would
// change the meaning of settings already saved.
QComboBox* Combo(QWidget* parent, std::initializer_list<TextId> items) {
  auto* combo = new QComboBox(parent);
  for (const TextId item : items) combo->addItem(Text(item));
  return combo;
}

// Stored as the unit of a PreNotify: 0 days, 1 weeks, 2 months, 3 years.
QComboBox* UnitCombo(QWidget* parent) {
  return Combo(parent, {kTextDays, kTextWeeks, kTextMonths, kTextYears});
}

// The constructor tests a stored grouping against 4, the number of items here; the two must change
// together.
QComboBox* GroupingCombo(QWidget* parent) {
  return Combo(parent, {kTextAll, kTextYearly, kTextQuarterly, kTextMonthly});
}

// Creates the label and registers it under its id; placing it in a grid or row is left to the
// caller.
QLabel* Label(DialogLayout* layout, QWidget* parent, int id, TextId text) {
  auto* label = new QLabel(Text(text), parent);
  layout->registerControl(id, label);
  return label;
}

// Does no range check. accept refuses 0 for the update days but takes a reminder count as it is
// read.
uint32_t NumberOf(const QLineEdit* edit) { return static_cast<uint32_t>(DigitsFieldNumber(edit->text())); }

// A folder the user may choose for backups or exports: an existing, writable folder
// outside the application folder (whose own folders are reached by "Set to default").
bool IsFolderPermittedForFiles(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) return false;
  // The slash on both sides makes whole folder names match: with the application in C:/App, both
  // C:/App and C:/App/Data are refused, while C:/AppData is not. Canonical paths have symbolic
  // links and dot segments resolved before they are compared.
  const QString chosen = info.canonicalFilePath() + u'/';
  const QString application = QFileInfo(ApplicationFolderPath()).canonicalFilePath();
  // The canonical path of a folder that does not exist is empty. Without this test the prefix
  // would be a lone slash, with which every absolute Unix path begins.
  return application.isEmpty() || !chosen.startsWith(application + u'/');
}

}  // namespace

// The controls are filled straight from options_ while they are built, through local pointers; the
// member pointers are set only near the end, so no handler that needs them may run before that.
GeneralOptionsDlg::GeneralOptionsDlg(QWidget* parent)
    : QDialog(parent), layout_(new DialogLayout(this)), options_(LoadGeneralOptions()) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOptions) + QStringLiteral(" (") +
                 Text(kTextGeneral) + QStringLiteral(")"));

  auto* reminders = new QGroupBox(Text(kTextDefaultReminderPreNotify), this);
  layout_->registerControl(1490, reminders);
  auto* reminderGrid = new QGridLayout(reminders);
  for (int kind = 0; kind < kReminderKinds; ++kind) {
    const ReminderRow& row = kReminderRows[kind];
    QLineEdit* count = DigitsEdit(reminders, 3);
    QComboBox* unit = UnitCombo(reminders);
    layout_->registerControl(kReminderCount[kind], count);
    layout_->registerControl(kReminderUnit[kind], unit);
    QLabel* label = Label(layout_, reminders, row.labelId, row.text);
    label->setBuddy(count);
    reminderGrid->addWidget(label, kind, 0);
    reminderGrid->addWidget(count, kind, 1);
    reminderGrid->addWidget(unit, kind, 2);
    const PreNotify& period = options_.reminders[size_t(kind)];
    count->setText(DigitsFieldText(period.count));
    // A unit outside the list, say 7 with four items, selects nothing instead of a wrong row. If
    // the user leaves it so, accept stores 0, which is days.
    unit->setCurrentIndex(period.unit < uint32_t(unit->count()) ? int(period.unit) : -1);
  }
  reminderGrid->setColumnStretch(2, 1);

  auto* grouping = new QGroupBox(Text(kTextDetailListGrouping), this);
  layout_->registerControl(1491, grouping);
  auto* groupingGrid = new QGridLayout(grouping);
  const struct {
    int labelId, comboId;
    TextId text;
    uint32_t value;
  } groupings[] = {{1336, kGroupingMilk, kTextMilking, options_.groupingMilk},
                   {1337, kGroupingEggs, kTextEggs, options_.groupingEggs}};
  for (int row = 0; row < 2; ++row) {
    QComboBox* combo = GroupingCombo(grouping);
    layout_->registerControl(groupings[row].comboId, combo);
    // As with the units, a stored value of 4 or more leaves the list without a selection, and
    // accept then saves it as 0.
    combo->setCurrentIndex(groupings[row].value < 4 ? int(groupings[row].value) : -1);
    groupingGrid->addWidget(Label(layout_, grouping, groupings[row].labelId, groupings[row].text),
                            row, 0);
    groupingGrid->addWidget(combo, row, 1);
  }
  groupingGrid->setColumnStretch(1, 1);

  auto* updates = new QGroupBox(Text(kTextProgramUpdates), this);
  layout_->registerControl(1485, updates);
  auto* checkUpdates = new QCheckBox(Text(kTextCheckForUpdateAtProgramStart), updates);
  QLineEdit* days = DigitsEdit(updates, 2);
  layout_->registerControl(kCheckUpdates, checkUpdates);
  layout_->registerControl(kUpdateDays, days);
  auto* updatesColumn = new QVBoxLayout(updates);
  updatesColumn->addWidget(checkUpdates);
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(Label(layout_, updates, kUpdateDaysLabel, kTextCheckEveryThisNumberOfDays));
  daysRow->addWidget(days);
  daysRow->addStretch(1);
  updatesColumn->addLayout(daysRow);
  checkUpdates->setChecked(options_.checkForUpdates);
  days->setText(DigitsFieldText(options_.updateEveryDays));
  // toggled is emitted only on a change, and it is connected after setChecked, so the starting
  // state of the field has to be set here.
  days->setEnabled(options_.checkForUpdates);
  connect(checkUpdates, &QCheckBox::toggled, days, &QWidget::setEnabled);

  auto* tracking = new QCheckBox(Text(kTextLocationTrackingLocationARequiredField), this);
  layout_->registerControl(kLocationTracking, tracking);
  tracking->setChecked(options_.locationTracking);

  auto* paths = new QGroupBox(Text(kTextDefaultPaths), this);
  layout_->registerControl(1489, paths);
  auto* pathGrid = new QGridLayout(paths);
  // `stored` refers to the strings inside options_ and is needed only while the loop runs; `kind`
  // refers to the static records, which the handlers go on using.
  const struct {
    const FolderKind& kind;
    int labelId;
    const QString& stored;
  } folders[] = {{Backups(), 1333, options_.backups}, {Exports(), 1334, options_.exports}};
  for (int row = 0; row < 2; ++row) {
    const FolderKind& kind = folders[row].kind;
    // An empty stored path stands for the default folder, so the field shows that folder's path
    // instead. moveFolder turns it back into the empty form.
    auto* path = new QLineEdit(folders[row].stored.isEmpty() ? kind.defaultFolder() : folders[row].stored, paths);
    // With typing ruled out, a path enters only through the two buttons, and browse checks the one
    // the user picks.
    path->setReadOnly(true);
    path->setMinimumWidth(path->fontMetrics().horizontalAdvance(QString(40, u'x')));
    layout_->registerControl(kind.pathId, path, kAnchorGrowWidth);
    auto* toDefault = layout_->addBitmapButton(kind.defaultId, 354, 355, kAnchorRight);
    auto* browse = layout_->addBitmapButton(kind.browseId, kBitmapEdit, kBitmapEditPressed, kAnchorRight);
    layout_->setTip(kind.defaultId, kTextSetToDefaultValue, kind.title);
    layout_->setTip(kind.browseId, kTextSelectLocation, kind.title);
    pathGrid->addWidget(Label(layout_, paths, folders[row].labelId, kind.title), row, 0);
    pathGrid->addWidget(path, row, 1);
    pathGrid->addWidget(toDefault, row, 2);
    pathGrid->addWidget(browse, row, 3);
    // Changes the text alone; files stay where they are until OK. Capturing the reference `kind`
    // reaches the static record itself, not the loop's variable, so it stays valid after the loop.
    connect(toDefault, &QToolButton::clicked, this, [path, &kind] { path->setText(kind.defaultFolder()); });
    connect(browse, &QToolButton::clicked, this, [this, &kind] { this->browse(kind); });
  }
  pathGrid->setColumnStretch(1, 1);

  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  buttons->insertWidget(0, help);
  connect(ok, &QPushButton::clicked, this, &GeneralOptionsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &GeneralOptionsDlg::reject);
  layout_->setHelpTopic(QStringLiteral("::/html/AFOptions.htm#OptionsGeneral"), kHelp);

  auto* right = new QVBoxLayout;
  right->addWidget(grouping);
  right->addWidget(updates);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(reminders, 1);
  top->addLayout(right, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(tracking);
  column->addWidget(paths);
  column->addStretch(1);
  column->addLayout(buttons);

  // Has to follow the registrations above, because it looks the controls up by id.
  bindControls();
  layout_->restorePlacement(QStringLiteral("Options"));
  layout_->ready = true;
}

// A further option needs matching changes in three places: its registration in the constructor,
// its pointer here and its reading in accept.
void GeneralOptionsDlg::bindControls() {
  for (int kind = 0; kind < kReminderKinds; ++kind) {
    reminderCounts_[kind] = layout_->requireControl<QLineEdit>(kReminderCount[kind]);
    reminderUnits_[kind] = layout_->requireControl<QComboBox>(kReminderUnit[kind]);
  }
  groupingMilk_ = layout_->requireControl<QComboBox>(kGroupingMilk);
  groupingEggs_ = layout_->requireControl<QComboBox>(kGroupingEggs);
  checkUpdates_ = layout_->requireControl<QCheckBox>(kCheckUpdates);
  updateDays_ = layout_->requireControl<QLineEdit>(kUpdateDays);
  locationTracking_ = layout_->requireControl<QCheckBox>(kLocationTracking);
  backupsPath_ = layout_->requireControl<QLineEdit>(kBackupsPath);
  exportsPath_ = layout_->requireControl<QLineEdit>(kExportsPath);
}

// Tells the kinds apart by path id and takes whatever is not backups as exports; a third kind
// would need its own case here.
QLineEdit* GeneralOptionsDlg::pathEdit(const FolderKind& kind) const {
  return kind.pathId == kBackupsPath ? backupsPath_ : exportsPath_;
}

// Puts a permitted folder into the kind's path field; nothing is stored or moved before accept. An
// empty result from the chooser leaves the field as it was.
void GeneralOptionsDlg::browse(const FolderKind& kind) {
  auto* path = pathEdit(kind);
  const QString chosen = ChooseFolder(this, Text(kTextSelectLocation), path->text().trimmed());
  if (chosen.isEmpty()) return;
  if (!IsFolderPermittedForFiles(chosen)) {
    MessageBox(this,
               FillPlaceholders(Text(kTextPathNotPermittedForThisAction),
                                {Text(kTextMultimedia)}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // Brings the path to forward slashes without doubled separators or dot segments, since
  // checkFolder and moveFolder compare paths as plain text.
  path->setText(QDir::cleanPath(chosen));
}

// Whether the folder chosen for a kind may take its files: false (after a field error)
// when it holds files of another kind.
bool GeneralOptionsDlg::checkFolder(const FolderKind& kind, const QString& stored) {
  auto* path = pathEdit(kind);
  const QString chosen = path->text();
  // An unchanged folder and the default pass without a call to isSuitable. When `stored` is empty
  // the field shows the default path, so the second test is the one that recognises "no change".
  if (chosen == stored || chosen == kind.defaultFolder() || kind.isSuitable(chosen) == 1) return true;
  ShowFieldError(this, path, kFieldPlain, kind.title, kind.message);
  return false;
}

// Moves the files to the chosen folder (empty: the default), which the move stores as it
// completes; the dialog's own copy changes only when they moved (a move that fails has
// told the user).
void GeneralOptionsDlg::moveFolder(const FolderKind& kind, QString& stored) {
  QString chosen = pathEdit(kind)->text();
  if (chosen == stored) return;
  // With `stored` empty and the default path in the field nothing has changed, so nothing moves.
  // With `stored` D:/Old and the default path in the field the files go back, and the destination
  // is passed as an empty string.
  if (chosen == kind.defaultFolder()) {
    if (stored.isEmpty()) return;
    chosen.clear();
  }
  if (kind.move(this, stored, chosen)) stored = chosen;
}

// Works on a copy of options_, so a refused field leaves the baseline as it was and the dialog
// open.
void GeneralOptionsDlg::accept() {
  GeneralOptions chosen = options_;
  chosen.locationTracking = locationTracking_->isChecked();
  chosen.checkForUpdates = checkUpdates_->isChecked();
  // While the update check is off the days field is disabled and its text is not read; the maximum
  // is stored in its place.
  chosen.updateEveryDays = kMaxUpdateEveryDays;
  if (chosen.checkForUpdates) {
    auto* days = updateDays_;
    chosen.updateEveryDays = NumberOf(days);
    if (chosen.updateEveryDays == 0 || chosen.updateEveryDays > kMaxUpdateEveryDays) {
      ShowFieldError(this, days, kFieldPlain, Text(kTextCheckEveryThisNumberOfDays),
                     FillPlaceholders(Text(kTextValueMustBeBetweenAnd),
                                      {QString::number(1), QString::number(kMaxUpdateEveryDays)}));
      return;
    }
  }
  // Both folders are checked before either moves, so a refused folder leaves every file
  // where the stored settings say it is.
  if (!checkFolder(Backups(), chosen.backups) || !checkFolder(Exports(), chosen.exports)) return;
  // A failed move does not stop the save: `chosen` keeps that folder's old path, and the other
  // options are still written.
  moveFolder(Backups(), chosen.backups);
  moveFolder(Exports(), chosen.exports);
  for (int kind = 0; kind < kReminderKinds; ++kind) {
    // currentIndex is -1 without a selection. Cast directly it would be stored as 4294967295, so
    // it becomes 0 below.
    const int unit = reminderUnits_[kind]->currentIndex();
    chosen.reminders[size_t(kind)] = {NumberOf(reminderCounts_[kind]),
                                      uint32_t(unit < 0 ? 0 : unit)};
  }
  // std::max turns the -1 of an empty selection into 0, the ungrouped "all" entry.
  chosen.groupingMilk = uint32_t(std::max(0, groupingMilk_->currentIndex()));
  chosen.groupingEggs = uint32_t(std::max(0, groupingEggs_->currentIndex()));
  // The folders' files have moved, and their new places are stored, already: the dialog
  // keeps them, so that OK again after a failed write stores where the files are.
  options_.backups = chosen.backups;
  options_.exports = chosen.exports;
  if (!SaveGeneralOptions(chosen)) {
    ShowSettingsNotSaved(this);
    return;
  }
  options_ = chosen;
  // The result 1 tells the caller that the options were written; reject ends with 2.
  done(1);
}

// Qt also comes here for Escape and the window's close button. Edits in the controls need no
// undoing, as they have not reached options_, but files moved by an earlier OK whose save failed
// stay moved.
void GeneralOptionsDlg::reject() {
  LoadPromptSettings();
  done(2);
}

int RunGeneralOptions(QWidget* parent) {
  GeneralOptionsDlg dialog(parent);
  return RunModal(dialog);
}

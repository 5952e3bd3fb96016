/*
 * Builds the modal form on which the user picks a report's sections and its output, and carries
 * the choice back into the caller's options. Small tables tie each check box's control id to its
 * caption and to the option it edits, so building, greying and saving all work from the same rows.
 * The Details box governs the greying of the section boxes, and Summary and Details together
 * decide whether OK can be pressed. A pedigree report takes a short path that builds only the
 * output choice and the buttons.
 */
#include "reports/ReportOptionsDlg.h"

#include "reference/Categories.h"

#include "core/mail/EmailSettings.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListExport.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Switch = int32_t ReportOptions::*;

// One check box: the id it is registered under, its caption, and the pointer to member through
// which options_.*box.field is read when the form is built and written when it is accepted.
struct Box {
  int id;
  TextId text;
  Switch field;
};

constexpr Box kSummaryBox = {ReportOptionsDlg::kSummary, kTextSummary, &ReportOptions::Summary};
constexpr Box kDetailsBox = {ReportOptionsDlg::kDetails, kTextDetails, &ReportOptions::Details};
constexpr Box kIncludeBoxes[] = {
    {ReportOptionsDlg::kEvents, kTextEvents, &ReportOptions::Events},
    {ReportOptionsDlg::kCharacteristics, kTextCharacteristicsTable, &ReportOptions::Characteristics},
    {ReportOptionsDlg::kMilking, kTextMilking, &ReportOptions::Milking},
    {ReportOptionsDlg::kEggs, kTextEggs, &ReportOptions::Eggs},
    {ReportOptionsDlg::kFinancial, kTextFinancial, &ReportOptions::Financial},
};
// Kept apart from kIncludeBoxes because DetailBoxes must leave these out: they are greyed in every
// state and accept never writes their fields.
constexpr Box kClipboardBoxes[] = {
    {ReportOptionsDlg::kBreeding, kTextBreeding, &ReportOptions::Breeding},
    {ReportOptionsDlg::kIncubation, kTextIncubation, &ReportOptions::Incubation},
};
// The Show Details group: a left and a right column of four.
constexpr Box kShowDetailsBoxes[] = {
    {ReportOptionsDlg::kContacts, kTextContacts, &ReportOptions::Contacts},
    {ReportOptionsDlg::kCategories, kTextCategories, &ReportOptions::Categories},
    {ReportOptionsDlg::kSpecies, kTextSpecies, &ReportOptions::Species},
    {ReportOptionsDlg::kBreeds, kTextBreeds, &ReportOptions::Breeds},
    {ReportOptionsDlg::kLocations, kTextLocations, &ReportOptions::Locations},
    {ReportOptionsDlg::kEventTypes, kTextEventTypes, &ReportOptions::EventTypes},
    {ReportOptionsDlg::kMedications, kTextMedications, &ReportOptions::Medications},
    {ReportOptionsDlg::kLists, kTextLists, &ReportOptions::Lists},
};
constexpr Box kRinBox = {ReportOptionsDlg::kRin, kTextRecordIdentificationNumbersRIN, &ReportOptions::Rin};
// Not part of DetailBoxes because it stays usable on an All Data report, where those boxes are
// greyed; accept adds it by hand when saving.
constexpr Box kUnpopulatedBox = {ReportOptionsDlg::kUnpopulated, kTextUnpopulatedFields,
                                 &ReportOptions::UnpopulatedFields};

// Every box whose state follows Details: from Events to RIN, Breeding and Incubation
// left out.
std::vector<Box> DetailBoxes() {
  std::vector<Box> boxes(std::begin(kIncludeBoxes), std::end(kIncludeBoxes));
  boxes.insert(boxes.end(), std::begin(kShowDetailsBoxes), std::end(kShowDetailsBoxes));
  boxes.push_back(kRinBox);
  return boxes;
}

}  // namespace

bool ReportEmailOffered() { return IsEmailConfigured() && EmailComposerAvailable(); }

// The order matters: boxes are registered by addBox first, then the signals are connected, and
// only then do enableBoxes and updateOk run, since they look the boxes up by id and use the member
// pointers set on the way.
ReportOptionsDlg::ReportOptionsDlg(ReportOptions& options, DbHandle database, bool emailOffered, QWidget* parent)
    : QDialog(parent), options_(options), emailOffered_(emailOffered), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ReportOptionsDlg"));
  setWindowTitle((ProductTitle() + QStringLiteral(" - ") + Text(kTextReportOptions)).left(256));
  const bool pedigree = options_.Kind == kReportPedigree;

  auto* display = new QRadioButton(Text(kTextDisplay), this);
  auto* email = new QRadioButton(Text(kTextEmail), this);
  // Email is never preset where it cannot be chosen.
  (options_.Output && emailOffered_ ? email : display)->setChecked(true);
  layout_->registerControl(kDisplay, display, kAnchorFixed);
  layout_->registerControl(kEmail, email, kAnchorFixed);
  auto* ok = new QPushButton(Text(kTextOK), this);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  ok->setDefault(true);
  layout_->registerControl(kOk, ok, kAnchorFixed);
  layout_->registerControl(kCancel, cancel, kAnchorFixed);
  email_ = email;
  ok_ = ok;
  // accept and reject are virtual, so these pointers to the QDialog members still reach the
  // overrides below, which set the result codes.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  auto* main = new QVBoxLayout(this);
  // Here summary_, details_, unpopulated_ and category_ stay null, so enableBoxes and updateOk
  // must not run. OK simply stays enabled, and accept skips the part that reads the boxes.
  if (pedigree) {
    buttons->addWidget(display);
    buttons->addWidget(email);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    // Set here because enableBoxes, which does it for the other reports, is not called on this
    // path.
    email->setEnabled(emailOffered_);
    layout_->setResizable(false, false);
    layout_->ready = true;
    return;
  }

  // Creates a box and registers it, which is what lets enableBoxes and accept find it again by id;
  // placing it in a layout is left to the calling line.
  const auto addBox = [&](const Box& box, QWidget* parentWidget) {
    auto* check = new QCheckBox(Text(box.text), parentWidget);
    // Any nonzero option shows as ticked, but accept stores exactly 1 or 0, so a 2 in a saved
    // field comes back as 1.
    check->setChecked(options_.*box.field != 0);
    layout_->registerControl(box.id, check, kAnchorNone);
    return check;
  };

  auto* summary = addBox(kSummaryBox, this);
  auto* details = addBox(kDetailsBox, this);
  summary_ = summary;
  details_ = details;
  auto* category = new QComboBox(this);
  category->setMinimumContentsLength(20);
  category->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout_->registerControl(kCategory, category, kAnchorNone);
  category_ = category;
  // Only a By Category report fills the list. For the other kinds the combo still exists and is
  // registered, but it is hidden and empty.
  if (options_.Kind == kReportByCategory) {
    FillCategoryCombo(this, category, database, options_.CategoryId, 1, 0);
    // By key: of two names that differ only in case the caller's own is chosen.
    if (const int at = category->findData(options_.CategoryId); at >= 0) category->setCurrentIndex(at);
  } else {
    category->setEnabled(false);
    category->setVisible(false);
  }

  auto* include = new QGroupBox(Text(kTextInclude), this);
  layout_->registerControl(kIncludeGroup, include, kAnchorNone);
  auto* includeColumn = new QVBoxLayout(include);
  for (const Box& box : kIncludeBoxes) includeColumn->addWidget(addBox(box, include));
  auto* clipboards = new QGroupBox(Text(kTextClipboards), this);
  layout_->registerControl(kClipboardsGroup, clipboards, kAnchorNone);
  auto* clipboardColumn = new QVBoxLayout(clipboards);
  for (const Box& box : kClipboardBoxes) clipboardColumn->addWidget(addBox(box, clipboards));
  clipboardColumn->addStretch(1);

  auto* showDetails = new QGroupBox(Text(kTextShowDetails), this);
  layout_->registerControl(kShowDetailsGroup, showDetails, kAnchorNone);
  auto* showGrid = new QGridLayout(showDetails);
  // Fills downwards, four rows to a column: entry 5, Event Types, goes to row 1 of column 1. The 8
  // has to match the length of kShowDetailsBoxes.
  for (int i = 0; i < 8; ++i) showGrid->addWidget(addBox(kShowDetailsBoxes[i], showDetails), i % 4, i / 4);

  auto* top = new QGridLayout;
  top->addWidget(summary, 0, 0);
  top->addWidget(details, 1, 0);
  top->addWidget(category, 0, 1, Qt::AlignRight);
  top->setColumnStretch(0, 1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(include, 1);
  groups->addWidget(clipboards, 1);
  main->addLayout(top);
  main->addLayout(groups);
  main->addWidget(showDetails);
  main->addWidget(addBox(kRinBox, this));
  unpopulated_ = addBox(kUnpopulatedBox, this);
  main->addWidget(unpopulated_);

  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorFixed);
  layout_->setHelpTopic(QStringLiteral("::/html/AFReports.htm"), kHelp);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(display);
  buttons->addWidget(email);
  buttons->addSpacing(12);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  main->addLayout(buttons);

  // clicked fires on the user's action and not on setChecked, so ticking a box from code does not
  // refresh OK by itself.
  connect(summary, &QCheckBox::clicked, this, [this] { updateOk(); });
  connect(details, &QCheckBox::clicked, this, [this] {
    enableBoxes(false);
    updateOk();
  });
  enableBoxes(options_.Kind == kReportAllData);
  updateOk();
  layout_->setResizable(false, false);
  layout_->ready = true;
}

// Changes only what can be clicked, not the ticks: a user who unticks Details and ticks it again
// finds the section choices as they were.
void ReportOptionsDlg::enableBoxes(bool forAllData) {
  const bool detailsOn = details_->isChecked();
  const bool enable = detailsOn && !forAllData;
  // An All Data report always has its details: the box stays as it is, greyed.
  if (detailsOn && forAllData) details_->setEnabled(false);
  for (const Box& box : DetailBoxes()) layout_->requireControl<QCheckBox>(box.id)->setEnabled(enable);
  // The clipboard sections only show what the caller chose.
  for (const Box& box : kClipboardBoxes) layout_->requireControl<QCheckBox>(box.id)->setEnabled(false);
  // On an All Data report this remains a free choice beside the greyed sections; otherwise it
  // follows Details like them.
  unpopulated_->setEnabled(forAllData || enable);
  email_->setEnabled(emailOffered_);
}

// At least one of Summary and Details must be ticked. accept relies on the button's state as its
// own check of this rule.
void ReportOptionsDlg::updateOk() {
  ok_->setEnabled(summary_->isChecked() || details_->isChecked());
}

void ReportOptionsDlg::accept() {
  // accept can be called without a click on the button, so the rule is enforced here too.
  if (!ok_->isEnabled()) return;
  if (options_.Kind != kReportPedigree) {
    // Reads the tick whether or not the box is greyed, so the greyed sections of an All Data
    // report are saved as they show.
    const auto checked = [&](const Box& box) { return layout_->requireControl<QCheckBox>(box.id)->isChecked() ? 1 : 0; };
    options_.Summary = checked(kSummaryBox);
    // Without details every section switch goes off, whatever its box still shows; the
    // clipboard sections keep the caller's choice.
    options_.Details = checked(kDetailsBox);
    std::vector<Box> boxes = DetailBoxes();
    boxes.push_back(kUnpopulatedBox);
    // Details must be stored before this loop, which tests it: with Details unticked, a ticked
    // Events box is still saved as 0.
    for (const Box& box : boxes) options_.*box.field = options_.Details ? checked(box) : 0;
    if (options_.Kind == kReportByCategory) {
      // The entry's own key: a name typed twice in other case cannot pick another one.
      const QVariant key = category_->currentData();
      // With no entry selected currentData is invalid, and the category becomes 0.
      options_.CategoryId = key.isValid() ? key.toInt() : 0;
    }
  }
  // A greyed Email cannot be chosen, whatever the caller's options said.
  options_.Output = email_->isChecked() && email_->isEnabled() ? kReportEmail : kReportDisplay;
  // RunFarmReport and RunPedigreeReport go on only when the result is 1.
  done(1);
}

// Escape and closing the window also come through reject, so they end with 2 as well, not with
// Qt's usual 0.
void ReportOptionsDlg::reject() { done(2); }

// The dialog holds a reference to options, which is sound because it lives only for this call.
int RunReportOptions(QWidget* owner, ReportOptions& options, DbHandle database) {
  ReportOptionsDlg dialog(options, database, ReportEmailOffered(), owner);
  return RunModal(dialog);
}

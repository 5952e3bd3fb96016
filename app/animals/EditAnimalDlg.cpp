/*
 * Runs the modal editor for one animal: it builds the form, fills it from the record, lets
 * handlers change the record while the user works, and writes the animal with its categories,
 * owners and breeders on OK or Apply. The constructor fixes the order: build() registers the
 * controls by id, bindControls() fetches them back as typed pointers, and open() fills them.
 * Species, breed, gender and parents go into animal_ at once, whereas name, user reference and
 * category ticks are read in save(). The layout's changed flag remembers what was already stored,
 * so that Cancel can still report it.
 */
#include "animals/EditAnimalDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "animals/AnimalChoosers.h"
#include "animals/AnimalEdits.h"
#include "animals/AnimalValueLists.h"
#include "animals/AnimalEditorServices.h"
#include "animals/AnimalFieldCommands.h"
#include "animals/AnimalListRows.h"
#include "animals/PedigreeDlg.h"
#include "media/MediaListDlg.h"
#include "media/MediaItems.h"
#include "media/PictureBox.h"

#include "core/prompts/PromptSettings.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/animals/AnimalRules.h"
#include "db/animals/AnimalWrites.h"
#include "db/breeding/BreedingReminderRefresh.h"
#include "db/reference/ContactLinks.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/animals/PedigreeRules.h"
#include "db/reference/SpeciesRules.h"
#include "ui/combos/CategoryList.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "ui/editors/TextEntryDlg.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/combos/SpeciesCombos.h"
#include "ui/prompts/FieldRefusalBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>
#include <memory>

namespace {

// Each button takes a normal and a pressed picture. The notes button has two such pairs, between
// which updateNotesButton() switches as ANINOTE is filled or emptied.
enum Bitmap : int {
  kNewBitmap = 162,
  kNewPressed = 161,
  kListBitmap = 332,
  kListPressed = 333,
  kEditBitmap = 166,
  kEditPressed = 165,
  kDeleteBitmap = 164,
  kDeletePressed = 163,
  kNotesBitmap = 328,
  kNotesPressed = 330,
  kNoNotesBitmap = 329,
  kNoNotesPressed = 331,
  kPeopleBitmap = 342,
  kPeoplePressed = 343,
};

// Counts the terminator: the name and user reference boxes accept one character less, 255, so that
// the text still fits with its closing zero.
constexpr int kAnimalNameCapacity = 256;
constexpr int kCacheCapacity = 51;
constexpr int kPictureSide = 120;


// The most category keys quickCreateParent() hands to a new parent; it must not exceed the length
// of AnimalRecord::PresetCategoryIds.
constexpr int kPresetCategories = 10;

// Tells the user that the days shown are borrowed from the breed or the species. Any other source
// gives an empty suffix, leaving the group title plain.
QString SourceSuffix(RangeSource source) {
  switch (source) {
    case RangeSource::Breed: return QStringLiteral(" (") + Text(kTextValuesFromBreed) + u')';
    case RangeSource::Specie: return QStringLiteral(" (") + Text(kTextValuesFromSpecie) + u')';
    default: return {};
  }
}

}  // namespace

// Handlers write straight into animal_, and quickCreateParent() reads NewAnimal back from the
// record it passed in, so the caller's record must outlive the dialog. build() has to precede
// open(), which uses the pointers bindControls() sets.
EditAnimalDlg::EditAnimalDlg(AnimalRecord& animal, DbHandle database, QWidget* parent)
    : QDialog(parent), animal_(animal), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditAnimalDlg"));
  build();
  // A parent being created on the spot keeps its window placement under a name of its own, apart
  // from the ordinary editor's.
  layout_->restorePlacement(animal_.ParentsFixed ? QStringLiteral("EditPar") : QStringLiteral("EditAni"));
  open();
  name_->setFocus();
  // From here on a set changed flag means something was stored or altered through this dialog;
  // reject() turns it into IDOK. The ready flag goes up last because onRangeEdited() ignores input
  // until then.
  layout_->changed = false;
  layout_->ready = true;
}

// ---- Building ----

void EditAnimalDlg::buildLeftFields(QGridLayout* grid) {
  // Fields and labels keep Qt's own size policies: the fields take the column's width
  // and a label whose text changes is never cut.
  const auto label = [this](int id, TextId text) {
    // Like the helpers below, this registers the widget under its id. bindControls() and the event
    // hookup find controls only through that registry, so an unregistered one cannot be reached
    // there.
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto edit = [this](int id) {
    auto* widget = new QLineEdit(this);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto combo = [this](int id) {
    auto* widget = new QComboBox(this);
    // With this size policy the width hint follows the 18 characters, not the longest entry, so a
    // long breed or animal name does not widen the form.
    widget->setMinimumContentsLength(18);
    widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto button = [this](int id, int normal, int pressed, TextId title, TextId tip) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    // setTip() takes the tip before the title, the reverse of this helper's own parameters.
    layout_->setTip(id, tip, title);
    return widget;
  };
  const auto newButton = [&](int id, TextId tip) {
    return button(id, kNewBitmap, kNewPressed, kTextNew, tip);
  };
  const auto listButton = [&](int id, TextId tip) {
    return button(id, kListBitmap, kListPressed, kTextList, tip);
  };

  // Column 0 holds labels, column 1 the fields, and columns 2 and 3 the small buttons. Only column
  // 1 stretches, so extra width goes to the fields.
  int row = 0;
  grid->addWidget(label(kNameLabel, kTextName), row, 0);
  QLineEdit* name = edit(kName);
  name->setMaxLength(kAnimalNameCapacity - 1);
  name->setPlaceholderText(Text(kTextNameMostCommonlyUsedForAnimal));
  grid->addWidget(name, row, 1);
  grid->addWidget(listButton(kAltNames, kTextAlternateNames), row, 2);

  ++row;
  grid->addWidget(label(kSpecieLabel, kTextSpecie), row, 0);
  grid->addWidget(combo(kSpecie), row, 1);
  grid->addWidget(newButton(kNewSpecie, kTextCreateNewItemInList), row, 2);
  grid->addWidget(listButton(kSpeciesList, kTextListOfItems), row, 3);

  ++row;
  grid->addWidget(label(kBreedLabel, kTextBreed), row, 0);
  grid->addWidget(combo(kBreed), row, 1);
  grid->addWidget(newButton(kNewBreed, kTextCreateNewItemInList), row, 2);

  ++row;
  auto* active = new QCheckBox(Text(kTextActive), this);
  layout_->registerControl(kActive, active, kAnchorNone);
  grid->addWidget(active, row, 1);

  // A braced list in a range-for needs elements of one type, so each row must give the same tuple
  // type; the ids are cast to int for that.
  for (auto [buttonId, editId, text] : {std::tuple{int(kBornButton), int(kBorn), kTextBorn},
                                                std::tuple{int(kDiedButton), int(kDied), kTextDied}}) {
    ++row;
    auto* lifeButton = new QPushButton(Text(text), this);
    layout_->registerControl(buttonId, lifeButton, kAnchorNone);
    QLineEdit* date = edit(editId);
    // The dates are display only: showLifeDates() writes them from the sort keys, and the Born and
    // Died buttons change those keys. ClickFocus skips the boxes when tabbing but still lets the
    // text be selected with the mouse.
    date->setReadOnly(true);
    date->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(lifeButton, row, 0);
    grid->addWidget(date, row, 1);
  }

  ++row;
  auto* people = new QHBoxLayout;
  // Starts with the no-notes pictures; updateNotesButton() sets the pair that fits and a tip with
  // the animal's name once open() runs.
  people->addWidget(button(kNotes, kNoNotesBitmap, kNoNotesPressed, kTextAnimal, {0, u""}));
  people->addWidget(button(kOwners, kPeopleBitmap, kPeoplePressed, kTextAnimal, kTextOwnerSOfAnimal));
  people->addWidget(
      button(kBreeders, kPeopleBitmap, kPeoplePressed, kTextAnimal, kTextBreederSOfAnimal));
  people->addStretch(1);
  grid->addLayout(people, row, 1);

  ++row;
  grid->addWidget(label(kUserRefLabel, kTextUserRef), row, 0);
  QLineEdit* userRef = edit(kUserRef);
  userRef->setMaxLength(kAnimalNameCapacity - 1);
  userRef->setPlaceholderText(Text(kTextUserDefinedReferenceValueAssignedTo));
  grid->addWidget(userRef, row, 1);
  grid->addWidget(listButton(kIdentifiers, kTextIdentifiers), row, 2);

  for (auto [labelId, comboId, newId, pickId, text] :
       {std::tuple{int(kDamLabelId), int(kDamComboId), int(kNewDamButtonId), int(kPickDamButtonId), kTextDam},
        std::tuple{int(kSireLabelId), int(kSireComboId), int(kNewSireButtonId), int(kPickSireButtonId), kTextSire}}) {
    ++row;
    grid->addWidget(label(labelId, text), row, 0);
    grid->addWidget(combo(comboId), row, 1);
    grid->addWidget(newButton(newId, kTextQuickCreateANewAnimalFor), row, 2);
    grid->addWidget(listButton(pickId, kTextSelectTheAnimalFromAList), row, 3);
  }
  grid->setColumnStretch(1, 1);
}

void EditAnimalDlg::build() {
  // A title carried by the record wins over the standard one; quickCreateParent() uses this to
  // label the window for a new parent.
  const QString title = animal_.TitleId != 0 || animal_.Title[0] != 0
                            ? Text(animal_.TitleId, animal_.Title)
                            : Text(kTextEditAnimal);
  setWindowTitle((ProductTitle() + QStringLiteral(" - ") + title).left(256));

  auto* fields = new QGridLayout;
  buildLeftFields(fields);

  // Gender and picture.
  auto* gender = new QGroupBox(Text(kTextGender), this);
  layout_->registerControl(kGenderGroup, gender, kAnchorNone);
  auto* genderColumn = new QVBoxLayout(gender);
  auto* genders = new QButtonGroup(this);
  // The second number becomes the button's group id, which idClicked hands to onGenderClicked()
  // and which is stored in GENDER as it stands. It must therefore equal the matching gender
  // constant.
  for (auto [id, value, text] : {std::tuple{int(kUnknown), 0, kTextUnknown},
                                         std::tuple{int(kMale), 1, kTextMale},
                                         std::tuple{int(kFemale), 2, kTextFemale}}) {
    auto* radio = new QRadioButton(Text(text), gender);
    layout_->registerControl(id, radio, kAnchorNone);
    genders->addButton(radio, value);
    genderColumn->addWidget(radio);
  }
  // Gets no text here because the word depends on the gender; showFixedWord() supplies it in
  // open() and after each gender click.
  auto* fixed = new QCheckBox(gender);
  layout_->registerControl(kFixed, fixed, kAnchorNone);
  genderColumn->addWidget(fixed);
  picture_ = new PictureBox(this);
  picture_->setFixedSize(kPictureSide, kPictureSide);
  layout_->registerControl(kPicture, picture_, kAnchorFixed);
  auto* genderAndPicture = new QVBoxLayout;
  genderAndPicture->addWidget(gender);
  genderAndPicture->addWidget(picture_, 0, Qt::AlignHCenter);
  genderAndPicture->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(fields, 1);
  top->addLayout(genderAndPicture);

  // Gestation and heat cycle.
  gestation_ = NewDayRangeGroup(this, layout_, {kGestationGroup, 1681, kGestationMin, 1683, kGestationAvg, 1685,
                                                kGestationMax},
                                kTextGestation);
  heat_ = NewDayRangeGroup(this, layout_, {kHeatGroup, 1688, kHeatMin, 1690, kHeatAvg, 1692, kHeatMax}, kTextHeatCycle);
  auto* ranges = new QHBoxLayout;
  ranges->addWidget(gestation_.group);
  ranges->addWidget(heat_.group);
  ranges->addStretch(1);

  // Financial records.
  financial_ = new RecordListView(this);
  layout_->registerControl(kFinancialList, financial_, kAnchorGrowHeight);
  PrepareListView(financial_, 1420, 0);
  financial_->setSorting(1);
  financial_->watchColumnChanges(1420);
  auto* financeButtons = new QVBoxLayout;
  for (auto [id, normal, pressed, title, tip] :
       {std::tuple{int(kNewFinancial), int(kNewBitmap), int(kNewPressed), kTextNew, kTextCreateNewItemInList},
        std::tuple{int(kEditFinancial), int(kEditBitmap), int(kEditPressed), kTextEdit, kTextEditItemInList},
        std::tuple{int(kDeleteFinancial), int(kDeleteBitmap), int(kDeletePressed), kTextDelete, kTextDeleteItemInList},
        std::tuple{int(kFinancialDialog), int(kListBitmap), int(kListPressed), kTextList, kTextListOfItems}}) {
    financeButtons->addWidget(layout_->addBitmapButton(id, normal, pressed, kAnchorBottom));
    layout_->setTip(id, tip, title);
  }
  financeButtons->addStretch(1);
  auto* finance = new QHBoxLayout;
  finance->addWidget(financial_, 1);
  finance->addLayout(financeButtons);

  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(ranges);
  left->addLayout(finance, 1);

  // Categories along the right edge.
  categories_ = new RecordListView(this);
  layout_->registerControl(kCategories, categories_, kAnchorGrow);
  categories_->setMinimumWidth(200);
  PrepareListView(categories_, 1015, 0, true);
  // The comparison needs the dialog besides the two records, hence the lambda that captures this;
  // open() passes an equivalent one when it fills the list.
  categories_->setSorting(2, [this](const void* a, const void* b) { return CategoryListCompare(a, b, this); });
  categories_->watchColumnChanges(1015);
  QToolButton* newCategory = layout_->addBitmapButton(kNewCategory, kNewBitmap, kNewPressed, kAnchorBottomRight);
  layout_->setTip(kNewCategory, kTextCategory, kTextNew);
  auto* right = new QVBoxLayout;
  right->addWidget(categories_, 1);
  right->addWidget(newCategory, 0, Qt::AlignRight);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 3);
  body->addLayout(right, 2);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  layout_->registerControl(kSeparator, separator, kAnchorBottomGrowWidth);

  // The row of buttons.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom));
  for (auto [id, text] : {std::tuple{int(kOffspring), kTextOffspring},
                                  std::tuple{int(kReminders), kTextReminders},
                                  std::tuple{int(kMultimedia), kTextMultimedia}}) {
    auto* push = new QPushButton(Text(text), this);
    // QDialog makes push buttons auto-default, so a focused one would take over the Enter key.
    // Switching that off for this row leaves Enter to OK, made the default below.
    push->setAutoDefault(false);
    layout_->registerControl(id, push, kAnchorBottom);
    buttons->addWidget(push);
  }
  buttons->addStretch(1);
  for (auto [id, text] : {std::tuple{int(kOk), kTextOK}, std::tuple{int(kApply), kTextApply},
                                  std::tuple{int(kCancel), kTextCancel}}) {
    auto* push = new QPushButton(Text(text), this);
    push->setAutoDefault(false);
    layout_->registerControl(id, push, kAnchorBottomRight);
    buttons->addWidget(push);
  }
  layout_->requireControl<QPushButton>(kOk)->setDefault(true);
  layout_->setHelpTopic(QStringLiteral("::/html/AFAddAnimal.htm#AnimalScreen"), kHelp);

  auto* main = new QVBoxLayout(this);
  // Only the body scrolls. The separator and the row of buttons sit outside the scrolling area, so
  // OK, Apply and Cancel stay visible in a small window.
  main->addWidget(ScrollingArea(body, this), 1);
  main->addWidget(separator);
  main->addLayout(buttons);

  // Must come after the last registerControl() call and before the connections below, which use
  // the member pointers it sets.
  bindControls();

  // ---- Events ----
  const auto clicked = [this](int id, auto handler) {
    connect(layout_->requireControl<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  // activated, idClicked and textEdited are emitted for the user's actions only, so filling or
  // resetting these controls from code does not run the handlers. activated also comes when the
  // current entry is picked again, which is why the combo handlers compare with a remembered
  // index.
  connect(specie_, &QComboBox::activated, this, [this] { onSpecieChosen(); });
  connect(breed_, &QComboBox::activated, this, [this] { onBreedChosen(); });
  connect(dam_, &QComboBox::activated, this, [this] { onParentChosen(false); });
  connect(sire_, &QComboBox::activated, this, [this] { onParentChosen(true); });
  connect(genders, &QButtonGroup::idClicked, this, [this](int value) { onGenderClicked(value); });
  clicked(kFixed, [this] { onFixedClicked(); });
  clicked(kActive, [this] { animal_.FLAGS = flagsFromChecks(); });
  for (QLineEdit* edit : gestation_.edits)
    connect(edit, &QLineEdit::textEdited, this, [this] { onRangeEdited(false); });
  for (QLineEdit* edit : heat_.edits)
    connect(edit, &QLineEdit::textEdited, this, [this] { onRangeEdited(true); });
  clicked(kNewSpecie, [this] { onNewSpecie(false); });
  clicked(kSpeciesList, [this] { onNewSpecie(true); });
  clicked(kNewBreed, [this] { onNewBreed(); });
  clicked(kBornButton, [this] { onLifeEvent(kClassificationBorn); });
  clicked(kDiedButton, [this] { onLifeEvent(kClassificationDied); });
  clicked(kNotes, [this] { onNotes(); });
  clicked(kOwners, [this] { onContacts(kContactOwner); });
  clicked(kBreeders, [this] { onContacts(kContactBreeder); });
  clicked(kAltNames, [this] { ShowAnimalNamesList(this, database_, animal_.AFID_ANI); });
  clicked(kIdentifiers, [this] { ShowAnimalIdsList(this, database_, animal_.AFID_ANI); });
  clicked(kNewDamButtonId, [this] { quickCreateParent(false); });
  clicked(kNewSireButtonId, [this] { quickCreateParent(true); });
  clicked(kPickDamButtonId, [this] { pickParent(false); });
  clicked(kPickSireButtonId, [this] { pickParent(true); });
  clicked(kNewFinancial, [this] { onFinance(int(FinanceCommand::Add)); });
  clicked(kEditFinancial, [this] { onFinance(int(FinanceCommand::Edit)); });
  clicked(kDeleteFinancial, [this] { onFinance(int(FinanceCommand::Delete)); });
  clicked(kFinancialDialog, [this] { onFinance(int(FinanceCommand::ShowList)); });
  connect(financial_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { onFinancialSelection(); });
  connect(financial_, &QAbstractItemView::doubleClicked, this, [this] { onFinance(int(FinanceCommand::Edit)); });
  clicked(kNewCategory, [this] {
    // The editor services are optional hooks and are looked up at the click. open() disables this
    // button when the hook is absent, and the test here covers the call itself.
    if (const auto& addCategory = GetAnimalEditorServices().addCategory) addCategory(this, database_, categories_);
  });
  clicked(kOffspring, [this] { onOffspring(); });
  clicked(kReminders, [this] { onReminders(); });
  clicked(kMultimedia, [this] { onMultimedia(); });
  connect(picture_, &PictureBox::clicked, this, [this] { onMultimedia(); });
  clicked(kOk, [this] { accept(); });
  clicked(kApply, [this] { save(true); });
  clicked(kCancel, [this] { reject(); });
}

// The controls used after building; a registry that does not hold them as these types
// is a programming fault, caught here rather than at first use.
void EditAnimalDlg::bindControls() {
  name_ = layout_->requireControl<QLineEdit>(kName);
  userRef_ = layout_->requireControl<QLineEdit>(kUserRef);
  born_ = layout_->requireControl<QLineEdit>(kBorn);
  died_ = layout_->requireControl<QLineEdit>(kDied);
  specie_ = layout_->requireControl<QComboBox>(kSpecie);
  breed_ = layout_->requireControl<QComboBox>(kBreed);
  dam_ = layout_->requireControl<QComboBox>(kDamComboId);
  sire_ = layout_->requireControl<QComboBox>(kSireComboId);
  active_ = layout_->requireControl<QCheckBox>(kActive);
  fixed_ = layout_->requireControl<QCheckBox>(kFixed);
  unknown_ = layout_->requireControl<QRadioButton>(kUnknown);
  male_ = layout_->requireControl<QRadioButton>(kMale);
  female_ = layout_->requireControl<QRadioButton>(kFemale);
  newSpecie_ = layout_->requireControl<QAbstractButton>(kNewSpecie);
  speciesList_ = layout_->requireControl<QAbstractButton>(kSpeciesList);
  bornButton_ = layout_->requireControl<QAbstractButton>(kBornButton);
  diedButton_ = layout_->requireControl<QAbstractButton>(kDiedButton);
  altNames_ = layout_->requireControl<QAbstractButton>(kAltNames);
  identifiers_ = layout_->requireControl<QAbstractButton>(kIdentifiers);
  newFinancial_ = layout_->requireControl<QAbstractButton>(kNewFinancial);
  editFinancial_ = layout_->requireControl<QAbstractButton>(kEditFinancial);
  deleteFinancial_ = layout_->requireControl<QAbstractButton>(kDeleteFinancial);
  financialDialog_ = layout_->requireControl<QAbstractButton>(kFinancialDialog);
  offspring_ = layout_->requireControl<QPushButton>(kOffspring);
  reminders_ = layout_->requireControl<QPushButton>(kReminders);
  multimedia_ = layout_->requireControl<QPushButton>(kMultimedia);
}

// ---- Opening ----

void EditAnimalDlg::open() {
  const AnimalEditorServices& services = GetAnimalEditorServices();
  // Being new and having no key are different things: quickCreateParent() inserts a placeholder
  // row first, so a new animal can already have an AFID_ANI. That is why some tests below use
  // isNew and others the key.
  const bool isNew = animal_.NewAnimal != 0;
  name_->setText(QString::fromUtf16(animal_.NAME));
  // The index is remembered so that onSpecieChosen() can tell a real change from picking the same
  // entry again; breedIndex_ serves onBreedChosen() in the same way.
  specieIndex_ = FillSpecieCombo(specie_, this, database_, animal_.AFID_SPE, 0, 0);
  ShowParentLabels(this, database_, animal_.AFID_SPE);
  applySpecieRule();
  breedIndex_ = FillBreedCombo(this, nullptr, breed_, database_, animal_.AFID_SPE, animal_.AFID_BRE, nullptr, 1);
  userRef_->setText(QString::fromUtf16(animal_.USERREF));

  // A gender other than male or female falls back to the Unknown button, so one radio is always
  // checked before the lock below looks at them.
  QRadioButton* gender = animal_.GENDER == kGenderMale ? male_ : animal_.GENDER == kGenderFemale ? female_ : unknown_;
  gender->setChecked(true);
  showFixedWord();
  // Has to follow setChecked(): the lock keeps only the checked radio enabled, and with none
  // checked it would disable all three.
  setGenderRadiosLocked();
  // A new animal starts ticked even if its FLAGS lack the bit. The flag itself enters the record
  // when flagsFromChecks() next runs, at the latest in save().
  active_->setChecked((animal_.FLAGS & kAnimalActive) != 0 || isNew);
  fixed_->setChecked((animal_.FLAGS & kAnimalFixed) != 0);

  // Reads the keys if either is still 0, which stands for no date. A new animal is not looked up.
  if (!isNew && (animal_.BornKey == 0 || animal_.DiedKey == 0))
    GetBirthAndDeathSortKeys(database_, animal_.AFID_ANI, &animal_.BornKey, &animal_.DiedKey);
  showLifeDates();
  // Life events are stored against the animal's key, so both buttons need a key as well as the
  // service.
  const bool lifeEvents = services.editLifeEvent && animal_.AFID_ANI != 0;
  bornButton_->setEnabled(lifeEvents);
  diedButton_->setEnabled(lifeEvents);

  SetupParentCombos(this, database_, animal_.ParentsFixed, animal_.AFID_ANI, animal_.AFID_SPE, animal_.AFID_BRX,
                    animal_.AFID_MOTHER, animal_.AFID_FATHER);
  showGestationAndHeat(true);

  if (services.finance) services.finance(FinanceCommand::Fill, this, database_, financial_, animal_.AFID_ANI);
  for (QAbstractButton* button : {newFinancial_, financialDialog_}) button->setEnabled(bool(services.finance));
  // Edit and Delete act on a selected row, so they stay hidden until onFinancialSelection() sees
  // one.
  for (QAbstractButton* button : {editFinancial_, deleteFinancial_}) {
    button->setEnabled(false);
    button->setVisible(false);
  }

  CategoryListFill(
      this, database_, categories_, 0, [this](const void* a, const void* b, QDialog*) { return CategoryListCompare(a, b, this); },
      2, 0, 0);
  // The rows must already be in the list, since the ticks are set on them. A new animal takes its
  // ticks from the preset keys, a stored one from its links; -1 means no row was ticked and there
  // is nothing to scroll to.
  int firstChecked = -1;
  if (isNew)
    CheckListItemsByKey(categories_, animal_.PresetCategoryIds, &firstChecked);
  else
    CheckAnimalCategories(this, database_, categories_, animal_.AFID_ANI, &firstChecked);
  if (firstChecked >= 0) categories_->scrollTo(categories_->records()->index(firstChecked, 0));

  // Alternate names and identifiers are separate lists under the animal's key; for a new animal
  // they stay hidden until Apply has saved it.
  for (QAbstractButton* button : {altNames_, identifiers_}) button->setVisible(!isNew);
  if (isNew) {
    // A new animal starts with the owners linked to the farm under key 0 and with no breeders.
    // These are only proposals until save() writes them as the animal's own links.
    animal_.OwnerIds = GetLinkedContactIds(database_, 0, kLinkFarm, kContactOwner);
    animal_.BreederIds.clear();
  } else {
    animal_.OwnerIds = GetLinkedContactIds(database_, animal_.AFID_ANI, kLinkAnimal, kContactOwner);
    animal_.BreederIds = GetLinkedContactIds(database_, animal_.AFID_ANI, kLinkAnimal, kContactBreeder);
  }
  updateContactTip(kOwners);
  updateContactTip(kBreeders);
  updateNotesButton();

  showPicture();
  reminders_->setEnabled(bool(services.remindersList) && animal_.AFID_ANI != 0);
  layout_->requireControl<QAbstractButton>(kNewBreed)->setEnabled(bool(services.addBreed));
  layout_->requireControl<QAbstractButton>(kNewCategory)->setEnabled(bool(services.addCategory));
  for (int id : {int(kOwners), int(kBreeders)})
    layout_->requireControl<QAbstractButton>(id)->setEnabled(bool(services.pickContacts));
  multimedia_->setEnabled(animal_.AFID_ANI != 0);
  updateOffspringButton();
}

void EditAnimalDlg::showPicture() {
  // The path stays empty if the animal has no key, the farm name is empty, the lookup fails or the
  // default item has no ORIGINAL. The empty path is still passed on below.
  QString path;
  if (animal_.AFID_ANI != 0) {
    auto media = std::make_unique<MediaObjectRecord>();
    const QString farm = AnimalFarmName();
    if (!farm.isEmpty() &&
        CheckDbResult(this, FindDefaultMediaObject(database_, animal_.AFID_ANI, kMediaOwnerAnimal, media.get())) &&
        media->ORIGINAL[0] != 0)
      path = MediaItemCopyPath(farm, *media);
  }
  picture_->setPicturePath(path);
  ShowMediaFile(picture_, path);
}

void EditAnimalDlg::showLifeDates() {
  // Key 0 means no date and shows as an empty box instead of being formatted.
  const auto show = [](QLineEdit* edit, int32_t key) {
    edit->setText(key != 0 ? FormatDateSortKey(key, 0) : QString());
  };
  show(born_, animal_.BornKey);
  show(died_, animal_.DiedKey);
}

void EditAnimalDlg::updateNotesButton() {
  const bool notes = animal_.ANINOTE[0] != 0;
  layout_->setBitmapButton(kNotes, notes ? kNotesBitmap : kNoNotesBitmap, notes ? kNotesPressed : kNoNotesPressed);
  // TextId carries only a pointer to the characters, so the text needs a named string that lives
  // until setTip() returns. The name in it comes from the record, not from what is being typed.
  const std::u16string tip =
      FillPlaceholders(Text(kTextAnimalNotesFor), {QString::fromUtf16(animal_.NAME)}).toStdU16String();
  layout_->setTip(kNotes, TextId{0, tip.c_str()}, kTextAnimal);
}

void EditAnimalDlg::updateContactTip(int controlId) {
  const bool owners = controlId == kOwners;
  ShowAnimalContactsTip(layout_, controlId, database_, owners ? animal_.OwnerIds : animal_.BreederIds, owners);
}

// Whether the species may change depends on the record's current state, so this runs again after a
// parent is set or the offspring list reports a change. The add and list buttons also need their
// service, and they disappear altogether while the species is held.
void EditAnimalDlg::applySpecieRule() {
  const bool changeable = CanChangeAnimalSpecie(database_, animal_);
  specie_->setEnabled(changeable);
  const AnimalEditorServices& services = GetAnimalEditorServices();
  newSpecie_->setEnabled(changeable && services.addSpecies);
  speciesList_->setEnabled(changeable && services.chooseSpecies);
  for (QAbstractButton* button : {newSpecie_, speciesList_}) button->setVisible(changeable);
}

// Works in one direction only: it disables the unchecked radios and never enables one again, so a
// lock lasts until the dialog closes. The checked radio stays enabled and keeps showing the
// gender.
void EditAnimalDlg::setGenderRadiosLocked() {
  if (!IsGenderLocked(database_, animal_)) return;
  for (QRadioButton* radio : {unknown_, male_, female_}) {
    radio->setEnabled(radio->isChecked());
  }
}

// The offspring list is asked for by key and gender, so it needs a saved animal that is male or
// female. Only open() and Apply call this; in between, a change of species or gender switches the
// button off.
void EditAnimalDlg::updateOffspringButton() {
  const bool offspring = GetAnimalEditorServices().offspringList && !animal_.NewAnimal &&
                         (animal_.GENDER == kGenderMale || animal_.GENDER == kGenderFemale);
  offspring_->setEnabled(offspring);
}

QString EditAnimalDlg::fixedWord() const {
  switch (animal_.GENDER) {
    case kGenderMale: return Text(kTextNeutered);
    case kGenderFemale: return Text(kTextSpayed);
    default: return Text(kTextFixed);
  }
}

void EditAnimalDlg::showFixedWord() { fixed_->setText(fixedWord()); }

// Builds FLAGS afresh from the two check boxes, so no other bit survives. A further flag would
// have to be added here to be kept on saving.
int32_t EditAnimalDlg::flagsFromChecks() const {
  return (active_->isChecked() ? kAnimalActive : 0) | (fixed_->isChecked() ? kAnimalFixed : 0);
}

// ---- Commands ----

void EditAnimalDlg::onSpecieChosen() {
  const int index = specie_->currentIndex();
  if (index == specieIndex_) return;
  specieIndex_ = index;
  animal_.AFID_SPE = index >= 0 ? specie_->currentData().toInt() : 0;
  // The breed of the same name in the new species, if it has one.
  const std::u16string breedName = breed_->currentText().trimmed().toStdU16String();
  // The old breed's name must be read before this call, because it replaces the combo's entries.
  // Key 0 with a name asks for a match by name; with no match breedIndex_ is negative and the
  // breed becomes 0.
  breedIndex_ = FillBreedCombo(this, nullptr, breed_, database_, animal_.AFID_SPE, 0, breedName.c_str(), 1);
  animal_.AFID_BRE = breedIndex_ >= 0 ? breed_->currentData().toInt() : 0;
  afterSpecieChange();
}

// Expects AFID_SPE to hold the new species already, since the labels, parent combos and day ranges
// are all worked out from it. Offspring stays off until Apply stores the change.
void EditAnimalDlg::afterSpecieChange() {
  ShowParentLabels(this, database_, animal_.AFID_SPE);
  SetupParentCombos(this, database_, animal_.ParentsFixed, animal_.AFID_ANI, animal_.AFID_SPE, animal_.AFID_BRX,
                    animal_.AFID_MOTHER, animal_.AFID_FATHER);
  showGestationAndHeat(true);
  offspring_->setEnabled(false);
}

void EditAnimalDlg::onBreedChosen() {
  const int index = breed_->currentIndex();
  // Picking the same breed again leaves the record and the day boxes untouched.
  if (index == breedIndex_) return;
  breedIndex_ = index;
  animal_.AFID_BRE = index >= 0 ? breed_->currentData().toInt() : 0;
  showGestationAndHeat(true);
}

void EditAnimalDlg::onGenderClicked(int gender) {
  animal_.GENDER = static_cast<int16_t>(gender);
  showFixedWord();
  // Only a female keeps day ranges of her own. Clicking another gender zeroes both, and returning
  // to Female does not bring them back.
  if (gender != kGenderFemale) {
    animal_.GESTATION = 0;
    animal_.HEAT = 0;
  }
  showGestationAndHeat(true);
  offspring_->setEnabled(false);
}

void EditAnimalDlg::onFixedClicked() {
  animal_.FLAGS = flagsFromChecks();
  // Ticking the box drops the animal's own gestation and heat values as well; unticking it later
  // does not restore them.
  if (animal_.FLAGS & kAnimalFixed) {
    animal_.GESTATION = 0;
    animal_.HEAT = 0;
  }
  showGestationAndHeat(true);
}

void EditAnimalDlg::onNewSpecie(bool fromList) {
  const AnimalEditorServices& services = GetAnimalEditorServices();
  RecordId species = 0;
  if (fromList) {
    if (!services.chooseSpecies) return;
    species = services.chooseSpecies(this, database_, animal_.AFID_SPE);
    if (species == 0) species = animal_.AFID_SPE;
  } else {
    if (!services.addSpecies) return;
    species = services.addSpecies(this, database_);
    // 0 means no species was added, so the record and the combos stay as they were.
    if (species == 0) return;
  }
  animal_.AFID_SPE = species;
  specieIndex_ = FillSpecieCombo(specie_, this, database_, species, 0, 0);
  FillBreedCombo(this, nullptr, breed_, database_, species, 0, nullptr, 1);
  breed_->setCurrentIndex(0);
  breedIndex_ = 0;
  animal_.AFID_BRE = 0;
  afterSpecieChange();
}

void EditAnimalDlg::onNewBreed() {
  const RecordId breed = AddBreedOfSpecies(this, database_, animal_.AFID_SPE, specie_, breed_, &breedIndex_);
  if (breed == 0) return;
  // AddBreedOfSpecies() also updates breedIndex_ through the pointer. If it ends with no entry
  // selected the record gets 0, keeping the stored key in step with the combo.
  animal_.AFID_BRE = breedIndex_ >= 0 ? breed : 0;
  showGestationAndHeat(true);
}

void EditAnimalDlg::onLifeEvent(int classification) {
  const auto& edit = GetAnimalEditorServices().editLifeEvent;
  if (!edit || animal_.AFID_ANI == 0) return;
  const int32_t key = edit(this, database_, animal_.AFID_ANI, classification);
  // A negative result leaves the date as it was. 0 is accepted, and showLifeDates() then empties
  // the box.
  if (key < 0) return;
  (classification == kClassificationBorn ? animal_.BornKey : animal_.DiedKey) = key;
  showLifeDates();
}

void EditAnimalDlg::onNotes() {
  // The dialog edits a copy, so Cancel leaves ANINOTE alone. params.text points into this vector,
  // which must neither be resized nor go away before the text is copied back.
  std::vector<char16_t> text = EditableCopy(animal_.ANINOTE);
  TextEntryParams params;
  CopyToField(params.title, FillPlaceholders(Text(kTextAnimalNotesFor), {QString::fromUtf16(animal_.NAME)}));
  params.capacity = int(text.size());
  params.text = text.data();
  if (RunTextEntryDialog(this, params) != IDOK) return;
  CopyToField(animal_.ANINOTE, text.data());
  updateNotesButton();
}

void EditAnimalDlg::onContacts(int type) {
  const bool owners = type == kContactOwner;
  // A reference into the record, so assigning to it below replaces the animal's list. The links in
  // the database follow only with save().
  std::vector<int32_t>& held = owners ? animal_.OwnerIds : animal_.BreederIds;
  const auto picked = PickAnimalContacts(this, database_, held, owners);
  // No value means the picker was cancelled; an unchanged list needs no new tip.
  if (!picked || *picked == held) return;
  held = *picked;
  updateContactTip(owners ? kOwners : kBreeders);
}

void EditAnimalDlg::onFinance(int command) {
  const auto& finance = GetAnimalEditorServices().finance;
  if (!finance) return;
  const auto which = static_cast<FinanceCommand>(command);
  finance(which, this, database_, financial_, animal_.AFID_ANI);
  // The list dialog works apart from this list, which is filled again afterwards to show what was
  // changed there.
  if (which == FinanceCommand::ShowList) finance(FinanceCommand::Fill, this, database_, financial_, animal_.AFID_ANI);
  // Called directly because a model reset clears a selection without emitting selectionChanged,
  // which would leave Edit and Delete showing for a row no longer selected.
  onFinancialSelection();
}

void EditAnimalDlg::onFinancialSelection() {
  const bool selected = GetAnimalEditorServices().finance && GetSelectedListItem(financial_) >= 0;
  for (QAbstractButton* button : {editFinancial_, deleteFinancial_}) {
    button->setEnabled(selected);
    button->setVisible(selected);
  }
}

void EditAnimalDlg::onOffspring() {
  const auto& offspring = GetAnimalEditorServices().offspringList;
  // Only a true result counts as a change. The species and gender rules are then tested again, as
  // they can depend on the animal's offspring.
  if (!offspring || !offspring(this, database_, animal_.AFID_ANI, animal_.GENDER)) return;
  layout_->changed = true;
  applySpecieRule();
  setGenderRadiosLocked();
}

void EditAnimalDlg::onReminders() {
  const auto& reminders = GetAnimalEditorServices().remindersList;
  if (!reminders || animal_.AFID_ANI == 0) return;
  reminders(this, database_, animal_.AFID_ANI);
  // Set whatever the user did in the list, so a later Cancel still returns IDOK and the caller
  // learns that something may have changed.
  layout_->changed = true;
}

void EditAnimalDlg::onMultimedia() {
  if (animal_.AFID_ANI == 0) return;
  MediaOwner owner;
  owner.database = database_;
  owner.farmName = AnimalFarmName();
  owner.ownerKey = animal_.AFID_ANI;
  owner.ownerKind = kMediaOwnerAnimal;
  RunMultimediaList(this, owner);
  layout_->changed = true;
  // The default picture may have been changed or removed in the list, so it is looked up again.
  showPicture();
}

// ---- Saving and ending ----

int EditAnimalDlg::save(bool apply) {
  // Name, user reference and breed text are taken from the controls only here, so until a save is
  // attempted the record keeps the earlier text. The method returns 1 after a successful write and
  // 0 when a check, the user or the database stopped it.
  CopyToField(animal_.NAME, TrimmedText(u'B', name_->text()));
  CopyToField(animal_.BreedNameCache, TrimmedText(u'B', breed_->currentText()));
  CopyToField(animal_.USERREF, TrimmedText(u'B', userRef_->text()));
  animal_.FLAGS = flagsFromChecks();

  AnimalLinkSets links;
  links.categories = CheckedCategoryKeys(categories_);

  // ---- Checks, in this order ----
  if (const FieldCheck refused = CheckAnimalEntry(animal_, links.categories.size())) {
    // The table tells ShowRefusal() which control belongs to the refused field. Returning 0 keeps
    // the dialog open for a correction.
    ShowRefusal(this, *refused,
                {{AnimalField::kName, name_, kFieldPlain},
                 {AnimalField::kSpecie, specie_, kFieldDropDownList},
                 {AnimalField::kCategories, categories_, kFieldPlain}});
    return 0;
  }
  for (const auto& [value, range] : {std::pair{animal_.GESTATION, gestation_}, std::pair{animal_.HEAT, heat_}}) {
    // 0 means the animal has no range of her own, and the boxes may then show the breed's or
    // species' days. Those are not hers to check, so only a range entered for the animal itself is
    // validated.
    if (value == 0) continue;
    uint32_t parts[3] = {};
    ReadDayRange(range, &parts[0], &parts[1], &parts[2]);
    if (ValidateMinAvgMax(this, parts[0], parts[1], parts[2], range)) return 0;
  }
  // The animal's own key goes along with the name and species. A true result means the save is to
  // stop, and the focus returns to the name.
  if (ConfirmDuplicateAnimalName(this, database_, animal_.AFID_ANI, animal_.AFID_SPE, animal_.NAME)) {
    name_->setFocus();
    return 0;
  }
  // Asks only for an unknown gender and only while the prompt setting is not kPromptNo. Any answer
  // but Yes stops the save.
  if (animal_.GENDER == kGenderUnknown && GetPromptSetting(kPromptUnknownGender) != kPromptNo &&
      MessageBox(this, Text(kTextGenderIsSetToUnknownContinue), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
    unknown_->setFocus();
    return 0;
  }

  // ---- Write: the animal with its links, or nothing ----
  links.owners = animal_.OwnerIds;
  links.breeders = animal_.BreederIds;
  // WriteAnimalWithLinks() fills this with one bit for each kind of change; the reminder step
  // below depends on it.
  int32_t changed = 0;
  if (const DbResult written = WriteAnimalWithLinks(database_, animal_, links, &changed); !written) {
    MessageBox(this, QString::fromStdU16String(written.message), ProductTitle(), MB_OK | MB_ICONERROR);
    ShowFieldError(this, specie_, kFieldDropDownList, kTextAnimals, kTextDatabaseError);
    return 0;
  }
  // Female now and no change of gender means she was female before this save too. Only then can a
  // new breed or gestation shift reminders that already exist.
  const bool stillFemale = animal_.GENDER == kGenderFemale && (changed & kAnimalGenderBit) == 0;
  if (stillFemale && (changed & (kAnimalBreedBit | kAnimalGestationBit)))
    CheckDbResult(this, RefreshBreedingReminders(database_, animal_.AFID_ANI, 0, 0));
  // Cleared only once the write has succeeded, because quickCreateParent() reads it to tell a
  // saved parent from an abandoned placeholder.
  animal_.NewAnimal = 0;
  // After Apply the dialog stays open, so what depends on a stored animal is switched on now. OK
  // closes the dialog and needs none of this.
  if (apply) {
    layout_->changed = true;
    updateOffspringButton();
    for (QAbstractButton* button : {altNames_, identifiers_}) {
      button->setEnabled(true);
      button->setVisible(true);
    }
  }
  return 1;
}

void EditAnimalDlg::accept() {
  // A refused save leaves the dialog open with the user's input still in place.
  if (save(false)) done(IDOK);
}

// Escape and the window's close button end here too. The locks and preset categories only steer
// how an editor opens, so they are cleared, while other edits stay in the record. The result is
// IDOK if anything was stored meanwhile, for example by Apply followed by Cancel.
void EditAnimalDlg::reject() {
  animal_.ParentsFixed = 0;
  animal_.GenderLocked = 0;
  animal_.SpecieLocked = 0;
  std::fill(std::begin(animal_.PresetCategoryIds), std::end(animal_.PresetCategoryIds), 0);
  done(layout_->changed ? IDOK : IDCANCEL);
}

// Both ways of closing pass through here. save() has copied the two lists into its link sets by
// then, so clearing them loses nothing that was to be written.
void EditAnimalDlg::done(int result) {
  // The owners and breeders are held only while the dialog is open.
  animal_.OwnerIds.clear();
  animal_.BreederIds.clear();
  QDialog::done(result);
}

// IDOK means the animal was saved or something else was changed along the way. A caller that must
// know whether a new animal was really saved also has to look at NewAnimal.
int RunEditAnimal(QWidget* parent, DbHandle database, AnimalRecord& animal) {
  EditAnimalDlg dialog(animal, database, parent);
  return RunModal(dialog);
}

// The parents and breeding values: choosing the dam and sire from their combos
// or a picker, creating a missing parent on the spot, and the gestation (incubation) and
// heat-cycle ranges with the breed's or species' values shown where she has none.
void EditAnimalDlg::showGestationAndHeat(bool refill) {
  // The boxes are filled with ready down, and the earlier value is put back instead of true
  // because open() calls this before the constructor raises the flag.
  const bool wasReady = layout_->ready;
  layout_->ready = false;
  auto specie = std::make_unique<SpecieRecord>();
  auto breed = std::make_unique<BreedRecord>();
  // A failed read is reported, but the form is still laid out, from the records as they then
  // stand.
  if (!ReadRecordInto(database_, animal_.AFID_SPE, *specie, &ReadSpecie) ||
      !ReadRecordInto(database_, animal_.AFID_BRE, *breed, &ReadBreed))
    ShowDbError(this, DbLastFailure(database_));
  const AnimalRangeView view = AnimalBreedingRanges(animal_, *specie, *breed);

  const auto show = [](QLineEdit* const (&edits)[3], int32_t value, bool enabled, bool write) {
    // Three day counts share one number, three decimal digits each: 58063068 gives 58, 63 and 68
    // as minimum, average and maximum. A disabled group is shown from 0, whatever value it holds.
    const uint32_t packed = static_cast<uint32_t>(enabled ? value : 0);
    const uint32_t parts[3] = {packed / 1000000u, packed / 1000u % 1000u, packed % 1000u};
    for (int i = 0; i < 3; ++i) {
      // While the user types, refill is false and enabled boxes are left alone, so neither text
      // nor cursor jumps. Disabled boxes are rewritten in every case.
      if (write || !enabled) edits[i]->setText(DigitsFieldText(parts[i]));
      edits[i]->setEnabled(enabled);
    }
  };
  show(gestation_.edits, view.gestation, view.gestationEnabled, refill);
  show(heat_.edits, view.heat, view.heatEnabled, refill);
  const QString gestationTitle = view.incubation ? Text(kTextIncubation) : Text(kTextGestation);
  gestation_.group->setTitle(gestationTitle + SourceSuffix(view.gestationSource));
  heat_.group->setTitle(Text(kTextHeatCycle) + SourceSuffix(view.heatSource));
  // Both groups vanish when the ranges do not apply to this animal; the heat group needs its own
  // consent on top of that.
  gestation_.group->setVisible(view.applies);
  heat_.group->setVisible(view.applies && view.heatShown);
  layout_->ready = wasReady;
}

void EditAnimalDlg::onRangeEdited(bool heat) {
  if (!layout_->ready) return;
  uint32_t parts[3] = {};
  // All three boxes are read after each keystroke and packed into one value, so the record follows
  // the typing and save() can go by it.
  ReadDayRange(heat ? heat_ : gestation_, &parts[0], &parts[1], &parts[2]);
  const int32_t value = PackDayRange(parts[0], parts[1], parts[2]);
  (heat ? animal_.HEAT : animal_.GESTATION) = value;
  // Clearing the three boxes brings back the breed's or species' values.
  showGestationAndHeat(value == 0);
}

bool EditAnimalDlg::refusedAsParent(bool sire, RecordId chosen) {
  // animal_ still holds the present dam and sire here, so callers must ask before they store the
  // chosen key.
  const PedigreeChoice choice = CheckParentChoice(database_, animal_.AFID_ANI, animal_.AFID_MOTHER, animal_.AFID_FATHER,
                                                  sire ? kPedigreeSire : kPedigreeDam, chosen);
  return RefusedPedigreeChoice(this, choice);
}

void EditAnimalDlg::onParentChosen(bool sire) {
  auto* combo = parentCombo(sire);
  const int index = combo->currentIndex();
  // The remembered index is that of the last accepted parent, so picking the same entry again does
  // nothing.
  if (index == RememberedParentIndex(combo)) return;
  // The entry's own animal, even when another animal bears the same name.
  const RecordId chosen = SelectedParentKey(combo);
  if (refusedAsParent(sire, chosen)) {
    // Puts the combo back to the accepted parent. setCurrentIndex() does not emit activated, so
    // this does not call the handler again.
    combo->setCurrentIndex(RememberedParentIndex(combo));
    return;
  }
  RememberParentIndex(combo, index);
  (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = chosen;
  // Comes after the key is stored, because the rule is worked out from the record with its new
  // parent.
  applySpecieRule();
}

void EditAnimalDlg::pickParent(bool sire) {
  // The parent's species is derived from the animal's, so without one there is nothing to list and
  // the user is sent to the species field.
  if (animal_.AFID_SPE == 0) {
    ShowFieldError(this, specie_, kFieldDropDownList, kTextSpecie, kTextErrorMissingInformation);
    return;
  }
  const int gender = sire ? kGenderMale : kGenderFemale;
  const RecordId species = ParentSpecies(database_, animal_.AFID_SPE, gender);
  ListDialogParams params;
  params.db = database_;
  params.titleId = 11505;
  CopyToField(params.title, u"Parent of Animal");
  // The fill callback captures nothing, so species, animal and gender travel in these fields and
  // reach it as ofSpecies, animal and ofGender.
  params.context2 = species;
  params.context3 = animal_.AFID_ANI;
  params.kind = static_cast<uint16_t>(gender);
  params.columnListId = 1040;
  params.sortSlot = 2;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  UseAnimalListDialog(params);
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int sortSlot, int32_t category,
                   int32_t ofSpecies, int32_t animal, uint16_t ofGender, int32_t, int32_t) {
    return list ? ParentPickerFill(dialog, db, list, sortSlot, category, ofSpecies, animal, ofGender) : 0;
  };
  params.select1 = [](QDialog* dialog, RecordListView* list) { return AnimalListSelect(dialog, list); };
  RunListDialog(this, params);
  // 0 means nothing was selected. A selected animal must still pass the same pedigree check as one
  // chosen in the combo.
  if (params.result1 == 0 || refusedAsParent(sire, params.result1)) return;
  (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = params.result1;
  auto* combo = parentCombo(sire);
  // The combo is filled anew with the chosen animal as its selection, and the index returned
  // becomes the accepted one that a later refusal goes back to.
  RememberParentIndex(combo, FillParentCombo(this, combo, database_, species, gender, animal_.AFID_ANI,
                                             params.result1, 1));
  applySpecieRule();
}

// Inserts a placeholder row first, so the parent has a key while it is edited in a second
// EditAnimalDlg. Afterwards the row is either linked as dam or sire or deleted again.
void EditAnimalDlg::quickCreateParent(bool sire) {
  const int gender = sire ? kGenderMale : kGenderFemale;
  const RecordId species = ParentSpecies(database_, animal_.AFID_SPE, gender);
  const QString breedText = TrimmedText(u'B', breed_->currentText());
  if (species == 0) {
    ShowFieldError(this, specie_, kFieldDropDownList, kTextSpecie, kTextErrorMissingInformation);
    return;
  }
  auto parent = std::make_unique<AnimalRecord>();
  // The breed is looked up by name within the parent's species, which ParentSpecies() may give as
  // another than the animal's, so the animal's own breed key is not reused. An empty breed box
  // leaves the parent without a breed.
  if (!breedText.isEmpty()) {
    auto breed = std::make_unique<BreedRecord>();
    const std::u16string name = breedText.toStdU16String();
    if (!FindBreedByName(database_, species, name.c_str(), breed.get())) {
      ShowLibraryError(this, database_);
      ShowFieldError(this, breed_, kFieldDropDownList, kTextBreeds, kTextDatabaseError);
      return;
    }
    parent->AFID_BRE = breed->AFID_BRE;
  }
  parent->AFID_SPE = species;
  parent->GENDER = static_cast<int16_t>(gender);
  // These fields steer the second editor: the locks hold species and gender to what this parent
  // needs, and NewAnimal makes it use the preset categories and the farm's owners.
  parent->ParentsFixed = 1;
  parent->SpecieLocked = 1;
  parent->GenderLocked = 1;
  parent->NewAnimal = 1;
  int preset = 0;
  // Copies the ticked categories in list order until the array is full: with 12 ticked, the first
  // 10 go along and the other two are left out.
  for (int row = 0; row < categories_->records()->count() && preset < kPresetCategories; ++row) {
    if (!categories_->records()->isChecked(row)) continue;
    const void* record = categories_->records()->rawRecordAt(row);
    // Reads the key through the raw record, which works only as long as a category record begins
    // with its int32_t key.
    if (record) parent->PresetCategoryIds[preset++] = *static_cast<const int32_t*>(record);
  }
  parent->TitleId = 11505;
  CopyToField(parent->Title, u"Parent of Animal");
  // If the insert fails there is no row to clean up, so the method can simply leave.
  if (!InsertPlaceholderAnimal(database_, *parent)) {
    ShowLibraryError(this, database_);
    return;
  }
  const RecordId key = parent->AFID_ANI;
  // A result of 1 alone is not enough, since the editor also returns it when only reminders or
  // media were touched. NewAnimal is 0 only after a save, so Apply followed by Cancel keeps the
  // parent.
  if (RunEditAnimal(this, database_, *parent) == 1 && !parent->NewAnimal) {
    // The new parent is in the database now, so this dialog reports a change even if it is
    // cancelled itself.
    layout_->changed = true;
    (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = key;
    auto* combo = parentCombo(sire);
    RememberParentIndex(combo, FillParentCombo(this, combo, database_, species, gender, animal_.AFID_ANI, key, 1));
    applySpecieRule();
  } else {
    // The parent was never saved, so its placeholder is removed and the animal keeps the dam or
    // sire it had.
    DeleteAnimal(this, database_, key);
  }
}

/*
 * Runs a modal dialog that enters many animals at once, with shared defaults above and pages of
 * short rows below. The block passed in is the working state: row edits, the default species and
 * breed, the contacts and the current page go into it as the user acts, and the row widgets are a
 * window onto one page of it. Parents, gender, note, born event and categories stay in their
 * widgets until checkBeforeSave copies them into a template. The constructor builds the controls,
 * then fills them, and only then lets name edits through. After a change, the apply rules must run
 * again, since they derive what is enabled from the block and the combos.
 */
#include "clipboards/AnimalsClipboardDlg.h"

#include "animals/AnimalChoosers.h"
#include "animals/AnimalEditorServices.h"
#include "animals/AnimalFieldCommands.h"
#include "events/EventTypeLists.h"
#include "reference/BreedDlg.h"
#include "reference/Categories.h"
#include "reference/ContactLinkLists.h"
#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"

#include "core/settings/GeneralOptions.h"
#include "core/prompts/PromptSettings.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/reference/ContactLinks.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "ui/combos/SpeciesCombos.h"
#include "ui/combos/CategoryList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <tuple>

namespace {

enum Bitmap : int {
  kNewBitmap = 162,
  kNewPressed = 161,
  kListBitmap = 332,
  kListPressed = 333,
  kPeopleBitmap = 342,
  kPeoplePressed = 343,
};

// Size of the note in UTF-16 units with one unit held back, so checkBeforeSave cuts the text to
// 8192.
constexpr int kNoteCapacity = 8193;

// A row combo that refills itself each time its list opens, so that it offers what was
// created meanwhile and shows the row's own choice.
class RefillingCombo : public QComboBox {
 public:
  explicit RefillingCombo(QWidget* parent) : QComboBox(parent) {}
  // May be left empty, in which case the combo opens with the items it already has.
  std::function<void()> beforePopup;

  // The refill must come before the base call, because that call sizes and shows the list from the
  // items present at that moment.
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

QString Trimmed(const QString& text) { return text.trimmed(); }

// The row gender a gender combo with its empty entry stands for.
int16_t GenderOfEntry(int index) {
  // Inverse of FillClipboardGenderCombo with its empty entry: index 2 gives male, and both index 0
  // and -1 (no selection) give kGenderNotChosen.
  switch (index) {
    case 1: return kGenderUnknown;
    case 2: return kGenderMale;
    case 3: return kGenderFemale;
    default: return kGenderNotChosen;
  }
}

// Leaves a single blank entry with key 0 selected, so that readers testing for an index above 0
// find no choice. Signals are blocked so that clearing and refilling does not look like a change
// to listeners.
void SetEmptyEntry(QComboBox* combo) {
  const QSignalBlocker blocker(combo);
  combo->clear();
  combo->addItem(QString(), 0);
  combo->setCurrentIndex(0);
}

}  // namespace

// The entries are Unknown, Male, Female in that order, moved down by one when a blank entry leads.
// Male is therefore index 2 with the blank and 1 without. GenderOfEntry relies on this order for
// the rows, so the two must change together.
void FillClipboardGenderCombo(QComboBox* combo, int gender, bool withEmpty) {
  const QSignalBlocker blocker(combo);
  combo->clear();
  if (withEmpty) combo->addItem(QString());
  combo->addItem(Text(kTextUnknown));
  combo->addItem(Text(kTextMale));
  combo->addItem(Text(kTextFemale));
  const int first = withEmpty ? 1 : 0;
  // Not chosen selects the blank entry where there is one and otherwise nothing at all (-1). A
  // value that is none of the named genders ends up as Unknown through the last branch.
  if (gender == kGenderNotChosen)
    combo->setCurrentIndex(withEmpty ? 0 : -1);
  else if (gender == kGenderMale)
    combo->setCurrentIndex(first + 1);
  else if (gender == kGenderFemale)
    combo->setCurrentIndex(first + 2);
  else
    combo->setCurrentIndex(first);
}

AnimalsClipboardDlg::LineIds AnimalsClipboardDlg::Line(int line) {
  // The ids are looked up because they follow no single formula: the first line's combos run 1990,
  // 1988, 1987, while the second's run 1992, 1993, 1994. The index must be a line on the page,
  // from 0 to kClipboardLines - 1, not a row number of the block.
  static constexpr LineIds kLines[kClipboardLines] = {
      {1307, 1990, 1988, 1987}, {1308, 1992, 1993, 1994}, {1309, 1995, 1996, 1997}, {1310, 1998, 1999, 2000},
      {1311, 2001, 2002, 2003}, {1312, 2004, 2005, 2006}, {1313, 2007, 2008, 2009}};
  return kLines[line];
}

// The block is held by reference and must outlive the dialog. build() has to come before open(),
// which fills the controls it creates, and the ready flag is set last so that onNameChanged
// ignores text changes made while opening.
AnimalsClipboardDlg::AnimalsClipboardDlg(AnimalsClipboardBlock& block, DbHandle database, QWidget* parent)
    : QDialog(parent), block_(block), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("AnimalsClipboardDlg"));
  build();
  layout_->restorePlacement(QStringLiteral("AnimalsClip"));
  open();
  layout_->ready = true;
}

// ---- Building ----

void AnimalsClipboardDlg::buildDefaults(QGridLayout* grid) {
  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    // Id 0 marks a label that is not registered with the layout, so it cannot be looked up by id
    // later.
    if (id) layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  // The width follows a minimum of 16 characters instead of the longest item, so a long name in
  // the database does not widen the dialog.
  const auto combo = [this](int id) {
    auto* widget = new QComboBox(this);
    widget->setMinimumContentsLength(16);
    widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout_->registerControl(id, widget, kAnchorGrowWidth);
    return widget;
  };
  // Buttons the rules hide keep their room, so the fields beside them stay in place.
  const auto keepRoom = [](QToolButton* widget) {
    QSizePolicy policy = widget->sizePolicy();
    // Qt normally gives a hidden widget's space to its neighbours; this keeps the cell the same
    // size when applyDefaultsRule hides the button.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
  };
  const auto button = [this, keepRoom](int id, int normal, int pressed, TextId title,
                                       TextId tip) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorRight);
    layout_->setTip(id, tip, title);
    return keepRoom(widget);
  };
  const auto newButton = [&](int id) { return button(id, kNewBitmap, kNewPressed, kTextNew, kTextCreateNewItemInList); };

  int row = 0;
  grid->addWidget(label(kSpecieLabel, kTextSpecie), row, 0);
  specie_ = combo(kSpecie);
  grid->addWidget(specie_, row, 1);
  grid->addWidget(newButton(kNewSpecie), row, 2);
  grid->addWidget(button(kSpeciesList, kListBitmap, kListPressed, kTextList, kTextListOfItems), row, 3);
  ++row;
  grid->addWidget(label(kBreedLabel, kTextBreed), row, 0);
  breed_ = combo(kBreed);
  grid->addWidget(breed_, row, 1);
  grid->addWidget(newButton(kNewBreed), row, 2);
  ++row;
  grid->addWidget(label(kDamLabelId, kTextDam), row, 0);
  dam_ = combo(kDamComboId);
  grid->addWidget(dam_, row, 1);
  ++row;
  grid->addWidget(label(kSireLabelId, kTextSire), row, 0);
  sire_ = combo(kSireComboId);
  grid->addWidget(sire_, row, 1);
  ++row;
  grid->addWidget(label(0, kTextBorn), row, 0);
  eventType_ = combo(kEventType);
  grid->addWidget(eventType_, row, 1);
  ++row;
  grid->addWidget(label(0, kTextDate), row, 0);
  date_ = new QLineEdit(this);
  date_->setMaxLength(255);
  SetDateCueBanner(date_);
  layout_->registerControl(kDate, date_, kAnchorGrowWidth);
  grid->addWidget(date_, row, 1);
  const DateButtons dateButtons = AddDateButtons(layout_, kCalendar, kCalculator, kAnchorRight);
  grid->addWidget(keepRoom(dateButtons.calendar), row, 2);
  grid->addWidget(keepRoom(dateButtons.calculator), row, 3);
  ++row;
  grid->addWidget(label(0, kTextLocation), row, 0);
  location_ = combo(kLocation);
  grid->addWidget(location_, row, 1);
  grid->addWidget(newButton(kNewLocation), row, 2);
  grid->setColumnStretch(1, 1);

  // Gender and the people every new animal gets, beside the fields.
  auto* gender = new QGroupBox(Text(kTextGender), this);
  layout_->registerControl(kGenderGroup, gender, kAnchorRight);
  auto* genderColumn = new QVBoxLayout(gender);
  auto* genders = new QButtonGroup(this);
  // The gender value serves both as the button group id and as the index into genderRadios_, so
  // the values must stay within that array. open() and checkBeforeSave fetch the radios by the
  // same values.
  for (auto [id, value, text] :
       {std::tuple{int(kUnknown), int(kGenderUnknown), kTextUnknown},
        std::tuple{int(kMale), int(kGenderMale), kTextMale},
        std::tuple{int(kFemale), int(kGenderFemale), kTextFemale}}) {
    auto* radio = new QRadioButton(Text(text), gender);
    layout_->registerControl(id, radio, kAnchorRight);
    genders->addButton(radio, value);
    genderColumn->addWidget(radio);
    genderRadios_[value] = radio;
  }
  auto* people = new QHBoxLayout;
  owners_ = button(kOwners, kPeopleBitmap, kPeoplePressed, kTextAnimal, kTextOwnerSOfAnimal);
  breeders_ = button(kBreeders, kPeopleBitmap, kPeoplePressed, kTextAnimal, kTextBreederSOfAnimal);
  people->addWidget(owners_);
  people->addWidget(breeders_);
  people->addStretch(1);
  auto* side = new QVBoxLayout;
  side->addWidget(gender);
  side->addLayout(people);
  side->addStretch(1);
  // The side column sits in column 4 and spans the first five field rows, so gender and contacts
  // stand beside the fields without stretching a single row.
  grid->addLayout(side, 0, 4, 5, 1);
}

void AnimalsClipboardDlg::buildRows(QGridLayout* grid) {
  int column = 0;
  for (auto [id, text] : {std::tuple{int(kNameHeading), kTextName},
                                  std::tuple{int(kSpecieHeading), kTextSpecie},
                                  std::tuple{int(kBreedHeading), kTextBreed},
                                  std::tuple{int(kGenderHeading), kTextGender}}) {
    auto* heading = new QLabel(Text(text), this);
    // The name column takes the extra width when the dialog grows, so its heading stays at the
    // left while the other three move with the right edge.
    layout_->registerControl(id, heading, column == 0 ? kAnchorBottom : kAnchorBottomRight);
    grid->addWidget(heading, 0, column++);
  }
  for (int line = 0; line < kClipboardLines; ++line) {
    const LineIds ids = Line(line);
    auto* name = new QLineEdit(this);
    name->setMaxLength(255);
    layout_->registerControl(ids.name, name, kAnchorBottomGrowWidth);
    grid->addWidget(name, line + 1, 0);
    const auto rowCombo = [&](int id, int column) {
      auto* combo = new RefillingCombo(this);
      combo->setMinimumContentsLength(id == ids.gender ? 8 : 14);
      combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      layout_->registerControl(id, combo, kAnchorBottomRight);
      grid->addWidget(combo, line + 1, column);
      return combo;
    };
    auto* specie = rowCombo(ids.specie, 1);
    auto* breed = rowCombo(ids.breed, 2);
    auto* gender = rowCombo(ids.gender, 3);
    // The order of the initializers must match the fields of RowLine; the three combos have the
    // same type, so a swap would still compile.
    rowLines_[line] = {name, specie, breed, gender};
    // Breed names are often longer than the column.
    breed->view()->setMinimumWidth(breed->sizeHint().width() * 3 / 2);
    // textChanged also fires when code sets the text, which is why showPage blocks the signal and
    // onNameChanged checks the ready flag. The combos use activated instead, which comes only from
    // the user.
    connect(name, &QLineEdit::textChanged, this, [this, line] { onNameChanged(line); });
    // The row is worked out when the list opens, not when the handler is connected, so the same
    // combo serves whichever page is then current.
    specie->beforePopup = [this, line] { fillRowSpecie(line, block_.rows[block_.page * kClipboardLines + line]); };
    connect(specie, &QComboBox::activated, this, [this, line] { onRowSpecie(line); });
    breed->beforePopup = [this, line] { fillRowBreed(line, block_.rows[block_.page * kClipboardLines + line]); };
    connect(breed, &QComboBox::activated, this, [this, line] { onRowBreed(line); });
    gender->beforePopup = [this, line] { fillRowGender(line, block_.rows[block_.page * kClipboardLines + line]); };
    connect(gender, &QComboBox::activated, this, [this, line] { onRowGender(line); });
  }
  grid->setColumnStretch(0, 1);
}

void AnimalsClipboardDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextAnimalsClipboard));

  auto* defaults = new QGroupBox(Text(kTextDefaults), this);
  layout_->registerControl(kDefaults, defaults, kAnchorGrow);
  auto* defaultsGrid = new QGridLayout;
  buildDefaults(defaultsGrid);
  auto* noteLabel = new QLabel(QStringLiteral("Note"), this);
  layout_->registerControl(kNoteLabel, noteLabel, kAnchorNone);
  auto* note = new QPlainTextEdit(this);
  // Lets Tab move on to the next control, as in the single-line fields, instead of entering a tab
  // character in the note.
  note->setTabChangesFocus(true);
  note->setMinimumHeight(note->fontMetrics().lineSpacing() * 3);
  layout_->registerControl(kNote, note, kAnchorGrow);
  note_ = note;
  auto* defaultsColumn = new QVBoxLayout(defaults);
  defaultsColumn->addLayout(defaultsGrid);
  defaultsColumn->addWidget(noteLabel);
  defaultsColumn->addWidget(note, 1);

  categories_ = new RecordListView(this);
  layout_->registerControl(kCategories, categories_, kAnchorRightGrowHeight);
  categories_->setMinimumWidth(200);
  PrepareListView(categories_, 1015, 0, true);
  // The same comparison is handed to CategoryListFill in open(), so the first fill and later
  // sorting agree on the order.
  categories_->setSorting(1, [this](const void* a, const void* b) { return CategoryListCompare(a, b, this); });
  categories_->watchColumnChanges(1015);
  QToolButton* newCategory = layout_->addBitmapButton(kNewCategory, kNewBitmap, kNewPressed, kAnchorBottomRight);
  newCategory_ = newCategory;
  layout_->setTip(kNewCategory, kTextCategory, kTextNew);
  auto* right = new QVBoxLayout;
  right->addWidget(categories_, 1);
  right->addWidget(newCategory, 0, Qt::AlignRight);

  auto* top = new QHBoxLayout;
  top->addWidget(defaults, 1);
  top->addLayout(right);

  auto* rows = new QFrame(this);
  rows->setFrameShape(QFrame::StyledPanel);
  layout_->registerControl(kRowsFrame, rows, kAnchorBottomGrowWidth);
  auto* rowsGrid = new QGridLayout(rows);
  buildRows(rowsGrid);

  auto* pages = new QHBoxLayout;
  auto* pageLabel = new QLabel(Text(kTextPage), this);
  layout_->registerControl(kPageLabel, pageLabel, kAnchorBottomRight);
  pages->addStretch(1);
  pages->addWidget(pageLabel);
  // A button group is exclusive by default, so checking one page button unchecks the previous one.
  auto* pageGroup = new QButtonGroup(this);
  for (int p = 0; p < kClipboardPages; ++p) {
    auto* pageButton = new QPushButton(QString::number(p + 1), this);
    pageButton->setCheckable(true);
    // In a dialog, push buttons are auto-default, and Enter would press the focused one. With that
    // turned off here and on the lower buttons, Enter stays with OK, which is made the default
    // below.
    pageButton->setAutoDefault(false);
    pageButton->setFixedWidth(pageButton->fontMetrics().horizontalAdvance(QStringLiteral("99")) + 16);
    layout_->registerControl(kFirstPage + p, pageButton, kAnchorBottomRight);
    pageButtons_[p] = pageButton;
    pageGroup->addButton(pageButton, p);
    pages->addWidget(pageButton);
  }
  // idClicked comes from user clicks only, so the setChecked calls elsewhere in the code do not
  // run choosePage a second time.
  connect(pageGroup, &QButtonGroup::idClicked, this, [this](int page) { choosePage(page); });

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  layout_->registerControl(kSeparator, separator, kAnchorBottomGrowWidth);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom));
  auto* allow = new QCheckBox(Text(kTextAllowDuplicateAnimalNameWithinSpecies), this);
  layout_->registerControl(kAllowDuplicates, allow, kAnchorBottom);
  allowDuplicates_ = allow;
  buttons->addWidget(allow);
  buttons->addStretch(1);
  for (auto [id, text] : {std::tuple{int(kOk), kTextOK}, std::tuple{int(kCancel), kTextCancel}}) {
    auto* push = new QPushButton(Text(text), this);
    push->setAutoDefault(false);
    layout_->registerControl(id, push, kAnchorBottomRight);
    buttons->addWidget(push);
    (id == kOk ? ok_ : cancel_) = push;
  }
  ok_->setDefault(true);
  layout_->setHelpTopic(QStringLiteral("::/html/AFAnimals.htm#Clipboard"), kHelp);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addWidget(rows);
  main->addLayout(pages);
  main->addWidget(separator);
  main->addLayout(buttons);

  // Finds the button by id, so each id used below must already have been registered when this
  // runs.
  const auto clicked = [this](int id, auto handler) {
    connect(layout_->requireControl<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  // activated is not sent for changes made by code, so the handlers can refill these combos and
  // set their index without calling themselves again. It is sent when the user picks the entry
  // already selected, which the species and breed handlers filter out.
  connect(specie_, &QComboBox::activated, this, [this] { onSpecieChosen(); });
  connect(breed_, &QComboBox::activated, this, [this] { onBreedChosen(); });
  for (QComboBox* lock : {dam_, sire_, eventType_})
    connect(lock, &QComboBox::activated, this, [this, lock] { onLockChoice(lock); });
  clicked(kSpeciesList, [this] { onSpeciesList(); });
  clicked(kNewSpecie, [this] { onNewSpecie(); });
  clicked(kNewBreed, [this] { onNewBreed(); });
  clicked(kOwners, [this] { onContacts(true); });
  clicked(kBreeders, [this] { onContacts(false); });
  clicked(kCalendar, [this] { onDateButton(true); });
  clicked(kCalculator, [this] { onDateButton(false); });
  clicked(kNewLocation, [this] { onNewLocation(); });
  clicked(kNewCategory, [this] { CategoryListAdd(this, database_, categories_, 1, 1); });
  clicked(kOk, [this] { accept(); });
  clicked(kCancel, [this] { reject(); });
}

// ---- Opening ----

void AnimalsClipboardDlg::open() {
  // The returned index is remembered so that onSpecieChosen can tell a real change from picking
  // the same entry again; the breed index below serves onBreedChosen in the same way.
  specieIndex_ = FillSpecieCombo(specie_, this, database_, 0, 0, 1);
  breedIndex_ = FillBreedCombo(this, specie_, breed_, database_, 0, 0, nullptr, 1);
  ShowParentLabels(this, database_, 0);
  SetupParentCombos(this, database_, 0, 0, 0, 0, 0, 0);
  FillEventTypeCombo(this, eventType_, database_, kEventClassBorn, 0, 1);
  eventType_->setCurrentIndex(0);
  FillLocationCombo(this, location_, database_, 0, GetLocationTracking() ? 0 : 1);
  location_->setCurrentIndex(-1);
  // checkBeforeSave also falls back to Unknown, so the saved gender agrees with what is shown when
  // the user leaves the radios alone.
  genderRadios_[kGenderUnknown]->setChecked(true);

  CategoryListFill(
      this, database_, categories_, 0,
      [this](const void* a, const void* b, QDialog*) { return CategoryListCompare(a, b, this); }, 1, 0, 0);
  pageButtons_[block_.page]->setChecked(true);

  // New animals start with the owner contacts linked to the farm, and the user may change that
  // list through the owners button. Both tips are then built from the block's lists, so the lists
  // have to be set first.
  block_.ownerIds = GetLinkedContactIds(database_, 0, kLinkFarm, kContactOwner);
  updateContactTip(true);
  updateContactTip(false);

  showPage();
  // The rules read the current index of the species, parent and event type combos, so they run
  // after these have been filled.
  applyDefaultsRule(false);
  applyRowsRule(-1, false);
  applyPageRule(false);

  // With a category key given, that category starts out checked, and the list scrolls to it if it
  // was found. Key 0 leaves the choice to the user, who must check at least one before saving.
  if (block_.categoryKey != 0) {
    const int32_t keys[10] = {block_.categoryKey};
    int first = -1;
    CheckListItemsByKey(categories_, keys, &first);
    if (first >= 0) categories_->scrollTo(categories_->records()->index(first, 0));
  }
  // Runs within the constructor, so a question, if one is due, is answered before the dialog
  // itself is shown.
  askDuplicateSetting();
}

// A stored yes or no sets the check box directly. Otherwise the user is asked, and any answer but
// the first counts as no. The answer is stored only if the user also asks not to see the question
// again; without that it holds for this dialog alone.
void AnimalsClipboardDlg::askDuplicateSetting() {
  int setting = GetPromptSetting(kPromptDuplicateName);
  if (setting == kPromptAsk) {
    PromptParams params{};
    params.yesNo = 1;
    params.parts[0].number = kPromptDuplicateName;
    params.parts[0].defaultText = u"Allow Duplicate animal name within species";
    setting = RunPrompt(this, params) == kPromptFirst ? kPromptYes : kPromptNo;
    if (params.dontShowAgain) SetPromptSetting(kPromptDuplicateName, setting, 1);
  }
  allowDuplicates_->setChecked(setting == kPromptYes);
}

// ---- Rules of enabling ----

bool AnimalsClipboardDlg::locked() const {
  // Index 0 is the empty entry and -1 is no selection, so only an index above 0 counts. One chosen
  // parent or a born event is enough to bind all rows to the default species and breed.
  for (const QComboBox* lock : {dam_, sire_, eventType_})
    if (lock->currentIndex() > 0) return true;
  return false;
}

// A negative line means the whole page; otherwise just that line is updated, as after a name edit.
// Species, breed and gender open up once the row has a name, and a lock closes species and breed
// but leaves gender free, since animals with the same parents can differ in it.
void AnimalsClipboardDlg::applyRowsRule(int line, bool saving) {
  const bool lock = locked();
  for (int l = line < 0 ? 0 : line; l < (line < 0 ? kClipboardLines : line + 1); ++l) {
    const RowLine& controls = rowLines_[l];
    const bool named = IsRowNamed(block_.rows[block_.page * kClipboardLines + l]);
    controls.name->setEnabled(!saving);
    controls.specie->setEnabled(!saving && named && !lock);
    controls.breed->setEnabled(!saving && named && !lock);
    controls.gender->setEnabled(!saving && named);
  }
}

// Which pages can be reached depends on the rows of the block, so this must follow any change that
// names or empties a row.
void AnimalsClipboardDlg::applyPageRule(bool saving) {
  const auto enabled = EnabledClipboardPages(block_);
  for (int p = 0; p < kClipboardPages; ++p) pageButtons_[p]->setEnabled(!saving && enabled[p]);
}

// The fields open in steps: breed, parents and event type need a species, and date and location
// need an event type as well. Saving overrides all of this and closes everything.
void AnimalsClipboardDlg::applyDefaultsRule(bool saving) {
  const bool specie = specie_->currentIndex() >= 1;
  const bool event = eventType_->currentIndex() >= 1;
  const auto set = [this](int id, bool enabled, bool visible) {
    QWidget* control = layout_->requireControl<QWidget>(id);
    control->setEnabled(enabled);
    control->setVisible(visible);
  };
  for (QWidget* control : {static_cast<QWidget*>(specie_), static_cast<QWidget*>(note_)}) control->setEnabled(!saving);
  for (int id : {int(kNewSpecie), int(kSpeciesList)}) set(id, !saving, !saving);
  for (QComboBox* combo : {breed_, dam_, sire_, eventType_}) combo->setEnabled(!saving && specie);
  const AnimalEditorServices& services = GetAnimalEditorServices();
  set(kNewBreed, !saving && specie && services.addBreed, !saving && specie);
  const bool dated = !saving && specie && event;
  date_->setEnabled(dated);
  location_->setEnabled(dated);
  for (int id : {int(kCalendar), int(kCalculator), int(kNewLocation)}) set(id, dated, dated);
  for (QRadioButton* radio : genderRadios_) radio->setEnabled(!saving);
  owners_->setEnabled(!saving && services.pickContacts);
  breeders_->setEnabled(!saving && services.pickContacts);
}

// Kept apart from the other rules because these controls depend on saving alone, not on what has
// been chosen.
void AnimalsClipboardDlg::enableListAndButtons(bool enabled) {
  for (QWidget* control : std::initializer_list<QWidget*>{categories_, newCategory_, ok_, cancel_})
    control->setEnabled(enabled);
}

// Undoes the locking done by accept() when a save fails. The flag is cleared first, so OK and
// Cancel work again as soon as they are enabled.
void AnimalsClipboardDlg::enableAll() {
  saving_ = false;
  applyDefaultsRule(false);
  applyRowsRule(-1, false);
  applyPageRule(false);
  enableListAndButtons(true);
}

// ---- Pages and row lines ----

void AnimalsClipboardDlg::fillRowSpecie(int line, const AnimalsClipboardRow& row) {
  auto* combo = rowLines_[line].specie;
  const QSignalBlocker blocker(combo);
  FillSpecieCombo(combo, this, database_, row.AFID_SPE, 0, 1);
  // A row with species 0 has no choice of its own and goes by the default species, so it shows the
  // blank entry instead of the default's name.
  if (row.AFID_SPE == 0) combo->setCurrentIndex(0);
}

// Offers the breeds of the species that applies to the row, which is its own or else the default.
// With neither there is nothing to choose from, and the combo gets just the blank entry.
void AnimalsClipboardDlg::fillRowBreed(int line, const AnimalsClipboardRow& row) {
  auto* combo = rowLines_[line].breed;
  const QSignalBlocker blocker(combo);
  const RecordId species = RowSpecies(row, block_.defaultSpecie);
  if (species == 0) {
    SetEmptyEntry(combo);
    return;
  }
  FillBreedCombo(this, nullptr, combo, database_, species, row.AFID_BRE, nullptr, 1);
  // A breed that the applicable species does not have leaves no selection; the blank entry is
  // shown instead. onRowSpecie depends on this to drop such a breed from the row.
  if (row.AFID_BRE == 0 || combo->currentIndex() < 0) combo->setCurrentIndex(0);
}

void AnimalsClipboardDlg::fillRowGender(int line, const AnimalsClipboardRow& row) {
  FillClipboardGenderCombo(rowLines_[line].gender, row.GENDER, true);
}

void AnimalsClipboardDlg::clearLineCombos(int line, bool specie, bool breed, bool gender) {
  const RowLine& controls = rowLines_[line];
  if (specie) SetEmptyEntry(controls.specie);
  if (breed) SetEmptyEntry(controls.breed);
  if (gender) FillClipboardGenderCombo(controls.gender, kGenderNotChosen, true);
}

// Copies the current page from the block to the widgets. Each handler has already written its edit
// to the block, so nothing is lost by overwriting the lines. The name's signal is blocked because
// otherwise onNameChanged would write the text straight back into the row.
void AnimalsClipboardDlg::showPage() {
  for (int line = 0; line < kClipboardLines; ++line) {
    const AnimalsClipboardRow& row = block_.rows[block_.page * kClipboardLines + line];
    auto* name = rowLines_[line].name;
    const QSignalBlocker blocker(name);
    if (IsRowNamed(row)) {
      name->setText(QString::fromUtf16(row.NAME));
      fillRowSpecie(line, row);
      fillRowBreed(line, row);
      fillRowGender(line, row);
    } else {
      name->clear();
      clearLineCombos(line, true, true, true);
    }
  }
}

void AnimalsClipboardDlg::choosePage(int page) {
  pageButtons_[page]->setChecked(true);
  // A click on the current page changes nothing, so the refill is skipped.
  if (page == block_.page) return;
  block_.page = page;
  showPage();
  applyRowsRule(-1, saving_);
}

void AnimalsClipboardDlg::showRowPage(int row) {
  block_.page = row / kClipboardLines;
  pageButtons_[block_.page]->setChecked(true);
  showPage();
  applyRowsRule(-1, saving_);
}

void AnimalsClipboardDlg::onNameChanged(int line) {
  if (!layout_->ready) return;
  AnimalsClipboardRow& row = block_.rows[block_.page * kClipboardLines + line];
  // The row gets the trimmed text while the field keeps what was typed, so the cursor does not
  // jump at a space. A name made of spaces alone counts as empty.
  const QString text = LeftWhole(Trimmed(rowLines_[line].name->text()), 255);
  if (!text.isEmpty()) {
    const bool wasNamed = IsRowNamed(row);
    CopyToField(row.NAME, reinterpret_cast<const char16_t*>(text.utf16()));
    // A newly named row offers its choices at once, also to the keyboard.
    if (!wasNamed) {
      fillRowSpecie(line, row);
      fillRowBreed(line, row);
      fillRowGender(line, row);
    }
  } else {
    // Emptying the name gives up the whole row, including its species, breed and gender; typing a
    // name again starts with blank choices.
    EmptyClipboardRow(row);
    clearLineCombos(line, true, true, true);
  }
  // Rules for the one line suffice here, but the page buttons are checked as well, because naming
  // or emptying a row can change which pages are open.
  applyRowsRule(line, saving_);
  applyPageRule(saving_);
}

void AnimalsClipboardDlg::onRowSpecie(int line) {
  AnimalsClipboardRow& row = block_.rows[block_.page * kClipboardLines + line];
  auto* combo = rowLines_[line].specie;
  row.AFID_SPE = combo->currentIndex() > 0 ? combo->currentData().toInt() : 0;
  // Without a breed there is nothing to check, and the breed list refills itself for the new
  // species when it is next opened.
  if (row.AFID_BRE == 0) return;
  // The breed stays only when the new species has it.
  fillRowBreed(line, row);
  auto* breed = rowLines_[line].breed;
  // Reads back what the refill could still select: a breed of the new species keeps its key, while
  // any other shows as index 0 and is stored as 0.
  row.AFID_BRE = breed->currentIndex() > 0 ? breed->currentData().toInt() : 0;
}

void AnimalsClipboardDlg::onRowBreed(int line) {
  AnimalsClipboardRow& row = block_.rows[block_.page * kClipboardLines + line];
  auto* combo = rowLines_[line].breed;
  row.AFID_BRE = combo->currentIndex() >= 1 ? combo->currentData().toInt() : 0;
}

void AnimalsClipboardDlg::onRowGender(int line) {
  AnimalsClipboardRow& row = block_.rows[block_.page * kClipboardLines + line];
  row.GENDER = GenderOfEntry(rowLines_[line].gender->currentIndex());
}

// ---- Defaults ----

void AnimalsClipboardDlg::onSpecieChosen() {
  auto* combo = specie_;
  const int index = combo->currentIndex();
  // Picking the entry already selected must not reach changeSpecie, which would set up the parent
  // combos afresh.
  if (index == specieIndex_) return;
  specieIndex_ = index;
  changeSpecie(index > 0 ? combo->currentData().toInt() : 0, true);
}

void AnimalsClipboardDlg::onSpeciesList() {
  RecordId species = ShowSpeciesList(this, database_, block_.defaultSpecie, 1);
  // 0 means that no species was picked in the list, so the default stays. The combo is refilled
  // all the same, since the list may have been edited meanwhile.
  if (species == 0) species = block_.defaultSpecie;
  specieIndex_ = FillSpecieCombo(specie_, this, database_, species, 0, 1);
  // The second argument is worked out against the old default, which changeSpecie replaces later
  // on.
  changeSpecie(species, species != block_.defaultSpecie);
}

void AnimalsClipboardDlg::onNewSpecie() {
  const RecordId species = SpeciesListAdd(this, database_, nullptr, 0);
  if (species != 0) {
    specieIndex_ = FillSpecieCombo(specie_, this, database_, species, 0, 1);
    changeSpecie(species, true);
  }
  applyDefaultsRule(saving_);
}

// Makes the species the new default and brings the breeds, parents, born fields and rows into line
// with it. The caller passes differs as false when the species is the same and just the lists need
// refilling; the rows are then left alone.
void AnimalsClipboardDlg::changeSpecie(RecordId species, bool differs) {
  BreedComboResult found;
  breedIndex_ = FillBreedCombo(this, nullptr, breed_, database_, species, block_.defaultBreed, nullptr, 1, &found);
  auto* breed = breed_;
  if (breedIndex_ < 0) {
    breedIndex_ = 0;
    breed->setCurrentIndex(0);
  }
  // The previous default breed survives only if the refilled combo could select it, that is, if
  // the new species has it.
  const RecordId foundBreed = breedIndex_ > 0 ? breed->currentData().toInt() : 0;

  if (differs) {
    // The old default must be read before it is replaced below, since rows without a species of
    // their own were relying on it.
    const RecordId old = block_.defaultSpecie;
    for (int r = 0; r < kClipboardRows; ++r) {
      AnimalsClipboardRow& row = block_.rows[r];
      // Rows with their own species do not depend on the default, and rows without a breed simply
      // follow the new one. With the default going from 3 to 5, a row with species 0 and breed 12
      // gets species 3, while a row with species 0 and breed 0 now counts as species 5.
      if (row.AFID_SPE != 0 || row.AFID_BRE == 0) continue;
      // All pages are corrected in the block, but only rows on the current page have widgets to
      // update; the others are filled by showPage when their page is opened.
      const bool shown = r / kClipboardLines == block_.page;
      // A breed chosen under the old species keeps its meaning: the row takes that
      // species as its own; without one the breed has none and goes.
      if (old != 0) {
        row.AFID_SPE = old;
        if (shown) fillRowSpecie(r % kClipboardLines, row);
      } else {
        row.AFID_BRE = 0;
        if (shown) clearLineCombos(r % kClipboardLines, false, true, false);
      }
    }
  }
  block_.defaultSpecie = species;
  block_.defaultBreed = foundBreed;
  ShowParentLabels(this, database_, species);
  SetupParentCombos(this, database_, 0, 0, species, 0, 0, 0);
  // Date and location belong to a born event, and the event type needs a species, so all three are
  // dropped together.
  if (species == 0) {
    eventType_->setCurrentIndex(0);
    clearBornDateAndLocation();
  }
  // These come last because they read the combos and the default that were changed above.
  applyRowsRule(-1, saving_);
  applyDefaultsRule(saving_);
}

void AnimalsClipboardDlg::onBreedChosen() {
  auto* combo = breed_;
  const int index = combo->currentIndex();
  if (index == breedIndex_) return;
  breedIndex_ = index;
  block_.defaultBreed = index > 0 ? combo->currentData().toInt() : 0;
}

void AnimalsClipboardDlg::onNewBreed() {
  const RecordId breed = AddBreedOfSpecies(this, database_, block_.defaultSpecie, specie_, breed_, &breedIndex_);
  // AddBreedOfSpecies also updates breedIndex_. The new breed becomes the default only if it ended
  // up selected in the combo, so the block and the display agree.
  if (breed != 0) block_.defaultBreed = breedIndex_ > 0 ? breed : 0;
}

// Handles a choice in the dam, sire or event type combo, each of which closes the rows' own
// species and breed. If rows already hold such choices, the user must agree to lose them; refusing
// sets this combo back to its empty entry and leaves the rows untouched.
void AnimalsClipboardDlg::onLockChoice(QComboBox* combo) {
  const bool isEvent = combo == eventType_;
  if (combo->currentIndex() > 0) {
    bool ownChoices = false;
    // Looks at the rows of all pages, so choices on a page not shown also lead to the question.
    for (const AnimalsClipboardRow& row : block_.rows) ownChoices = ownChoices || row.AFID_SPE != 0 || row.AFID_BRE != 0;
    bool accepted = true;
    if (ownChoices) {
      const QString question =
          isEvent ? Text(kTextSettingBornInformationWillDisableThe)
                  : Text(kTextSelectingAParentWillDisableThe);
      accepted = MessageBox(this, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
      if (accepted) {
        // Clears the block for all pages but the widgets for the current one, as showPage redraws
        // the rest from the block. Gender is kept, because the lock does not affect it.
        for (AnimalsClipboardRow& row : block_.rows) row.AFID_SPE = row.AFID_BRE = 0;
        for (int line = 0; line < kClipboardLines; ++line) clearLineCombos(line, true, true, false);
      } else {
        combo->setCurrentIndex(0);
      }
    }
    // Fills in the location that goes with the event type as long as no date has been entered.
    // Once there is a date, choosing another type leaves the location as it is.
    if (accepted && isEvent && Trimmed(date_->text()).isEmpty())
      takeEventTypeLocation();
  } else if (isEvent) {
    clearBornDateAndLocation();
  }
  applyRowsRule(-1, saving_);
  applyDefaultsRule(saving_);
}

void AnimalsClipboardDlg::clearBornDateAndLocation() {
  date_->clear();
  location_->setCurrentIndex(-1);
}

void AnimalsClipboardDlg::takeEventTypeLocation() {
  auto* combo = eventType_;
  auto type = std::make_unique<EventTypeRecord>();
  const RecordId location =
      FindEventTypeById(database_, combo->currentData().toInt(), type.get()) == 1 ? type->AFID_LOC : 0;
  const bool tracking = GetLocationTracking() != 0;
  auto* locations = location_;
  FillLocationCombo(this, location_, database_, location, tracking ? 0 : 1);
  // With location tracking on, nothing is selected, and checkBeforeSave then insists on a
  // location. With it off, entry 0 is selected and passes that check.
  if (location == 0) locations->setCurrentIndex(tracking ? -1 : 0);
}

void AnimalsClipboardDlg::onContacts(bool owners) {
  // A reference to the list in the block, so assigning to it below changes what will be saved. If
  // the picker returns nothing, the list stays as it was.
  std::vector<RecordId>& held = owners ? block_.ownerIds : block_.breederIds;
  const auto picked = PickAnimalContacts(this, database_, held, owners);
  if (picked && *picked != held) held = *picked;
  updateContactTip(owners);
}

void AnimalsClipboardDlg::updateContactTip(bool owners) {
  ShowAnimalContactsTip(layout_, owners ? kOwners : kBreeders, database_, owners ? block_.ownerIds : block_.breederIds,
                        owners);
}

void AnimalsClipboardDlg::onDateButton(bool calendar) {
  auto* date = date_;
  QString text = date->text();
  const int chosen = calendar ? ShowCalendar(this, text, nullptr) : ShowDateCalculator(this, text);
  // The text is passed to the calendar or calculator to be changed there; a result of 0 leaves the
  // field alone.
  if (chosen) date->setText(text);
}

void AnimalsClipboardDlg::onNewLocation() {
  const RecordId location = LocationListAdd(this, database_, nullptr, 0);
  if (location == 0) return;
  FillLocationCombo(this, location_, database_, location, GetLocationTracking() ? 0 : 1);
}

// ---- Saving ----

bool AnimalsClipboardDlg::checkBeforeSave(AnimalsClipboardTemplate& shared) {
  AnimalRecord& animal = *shared.animal;
  animal.AFID_SPE = block_.defaultSpecie;
  animal.AFID_BRE = block_.defaultBreed;
  animal.GENDER = genderRadios_[kGenderMale]->isChecked()     ? kGenderMale
                  : genderRadios_[kGenderFemale]->isChecked() ? kGenderFemale
                                                              : kGenderUnknown;
  animal.AFID_MOTHER = SelectedParentKey(dam_);
  animal.AFID_FATHER = SelectedParentKey(sire_);
  const QString note = LeftWhole(note_->toPlainText(), kNoteCapacity - 1).trimmed();
  CopyToField(animal.ANINOTE, reinterpret_cast<const char16_t*>(note.utf16()));

  auto* eventType = eventType_;
  shared.withEvent = eventType->currentIndex() > 0;
  if (shared.withEvent) {
    EventRecord& event = *shared.event;
    event.AFID_ETY = eventType->currentData().toInt();
    const QString date = Trimmed(date_->text());
    // An empty date is allowed and leaves the event's date as the template had it.
    if (!date.isEmpty()) ParseDateText(reinterpret_cast<const char16_t*>(date.utf16()), event.DATE, 256);
    // A location is asked for only with a born event: it is where the animals were born.
    auto* location = location_;
    if (location->currentIndex() < 0) {
      ShowFieldError(this, location, kFieldDropDownList, kTextLocation, kTextErrorMissingInformation);
      return false;
    }
    event.AFID_LOC = SelectedLocationKey(location);
  }

  // The keys are collected into the template first, so the check and the save use the same list.
  shared.categories = CheckedCategoryKeys(categories_);
  if (shared.categories.empty()) {
    ShowFieldError(this, categories_, kFieldPlain, kTextCategories, kTextAtLeastOneCategoryMustBe);
    return false;
  }

  // Stays at -1 if no row is named; unnamed rows are skipped and may lie between named ones.
  int firstNamed = -1;
  for (int r = 0; r < kClipboardRows; ++r) {
    const AnimalsClipboardRow& row = block_.rows[r];
    if (!IsRowNamed(row)) continue;
    if (firstNamed < 0) firstNamed = r;
    // A row may lack its own species as long as there is a default, so this fails only when both
    // are 0.
    if (RowSpecies(row, block_.defaultSpecie) == 0) {
      showRowPage(r);
      ShowFieldError(this, rowLines_[r % kClipboardLines].specie, kFieldDropDownList, kTextSpecie,
                     kTextErrorMissingInformation);
      return false;
    }
  }
  if (firstNamed < 0) {
    showRowPage(0);
    ShowFieldError(this, rowLines_[0].name, kFieldPlain, kTextName, kTextErrorMissingInformation);
    return false;
  }

  if (!allowDuplicates_->isChecked()) {
    int duplicate = -1;
    // The return value tells whether the search itself worked, and the row found comes back
    // through the pointer. A failed search stops the save, because it says nothing about
    // duplicates.
    if (!FindFarmDuplicate(database_, block_, &duplicate)) {
      ReportDbError(this, database_, u"ACFMAnimalsClipboard", __LINE__);
      return false;
    }
    // Names are compared within the batch only if the database search found no match. Both report
    // a row of the whole block, with -1 for none, so one error path serves both.
    if (duplicate < 0) duplicate = FindBatchDuplicate(block_);
    if (duplicate >= 0) {
      showRowPage(duplicate);
      ShowFieldError(this, rowLines_[duplicate % kClipboardLines].name, kFieldPlain, kTextName,
                     kTextErrorDuplicateNameForThisSpecies);
      return false;
    }
  }
  return true;
}

void AnimalsClipboardDlg::accept() {
  // Keeps a second OK from starting another save while one is running.
  if (saving_) return;
  AnimalsClipboardTemplate shared;
  // Nothing has been locked yet, so a failed check leaves the dialog ready for correction.
  if (!checkBeforeSave(shared)) return;
  saving_ = true;
  // Closes all inputs before the save begins, so the block cannot change under it through the
  // dialog. The flag is set first, and handlers that reapply the rules with saving_ then keep the
  // controls closed.
  applyDefaultsRule(true);
  applyRowsRule(-1, true);
  applyPageRule(true);
  enableListAndButtons(false);

  bool failed = false;
  std::u16string error;
  SaveClipboardRows(database_, block_, shared, &failed, &error);
  if (!failed) {
    done(1);
    return;
  }
  // On failure the dialog stays open, so the user can read the message and try again or cancel.
  enableAll();
  pageButtons_[0]->setChecked(true);
  showPage();
  applyRowsRule(-1, false);
  applyPageRule(false);
  MessageBox(this, QString::fromStdU16String(error), ProductTitle(), MB_OK | MB_ICONERROR);
}

// Qt also calls this for Escape and for closing the window, so the check keeps the dialog open
// during a save, whichever way the user tries to leave. Result 2 marks a cancel, against 1 for a
// completed save.
void AnimalsClipboardDlg::reject() {
  if (saving_) return;
  done(2);
}

int ShowAnimalsClipboard(QWidget* window, DbHandle database, RecordId categoryKey) {
  // Each call starts with a new block, so nothing typed in an earlier dialog comes back. It is
  // declared before the dialog, which refers to it, and is therefore destroyed after it.
  auto block = std::make_unique<AnimalsClipboardBlock>();
  block->categoryKey = categoryKey;
  AnimalsClipboardDlg dialog(*block, database, window);
  return RunModal(dialog);
}

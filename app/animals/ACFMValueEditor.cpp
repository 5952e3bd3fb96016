/*
 * Edits one alternate name or one identifier together with the animals linked to it. One dialog
 * serves both kinds: whichever of names_ and ids_ the constructor set picks the wording, the
 * fields and, through ValueTraits, the tables. ValuePage hands its texts over in a ValuePageBlock
 * when accept runs PageCheck, while onAdd and onDelete change only the animal list on screen. In
 * write mode writeValue stores the value and brings its links into line with that list in one
 * transaction; in other modes accept just puts the text and type into the caller's params.
 */
#include "animals/ACFMValueEditor.h"

#include "animals/ACFMAnimalList.h"
#include "animals/AnimalEditorFrame.h"
#include "animals/ACFMSelectAnimals.h"
#include "animals/ACFMTypeLists.h"

#include "core/AppMessage.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/ChangeTracking.h"
#include "ui/DbErrorBox.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/EditorFields.h"
#include "ui/Icons.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Includes the closing zero, so the fields are limited to 255 characters.
constexpr int kValueCapacity = 256;

// What differs between names and identifiers where the editor writes.
template <class Params>
struct ValueTraits;

// ValueKey, ValueType and LinkKey return references, so writeValue can assign keys straight into a
// record. HasOfType has two results: the return value tells whether the query worked, *found
// whether the animal has a value of that type.
template <>
struct ValueTraits<NameEditParams> {
  using Link = NameXrefRecord;
  static constexpr int kValueTable = kTableNames;
  static constexpr int kLinkTable = kTableNameXref;
  static constexpr const char16_t* kLinkValueColumn = u"AFID_NMV";
  static constexpr const char16_t* kModule = u"ACFMName";
  static RecordId& ValueKey(AltNameRecord& v) { return v.AFID_NMV; }
  static RecordId& ValueType(AltNameRecord& v) { return v.AFID_NMT; }
  static RecordId& LinkKey(NameXrefRecord& l) { return l.AFID_NMX; }
  static RecordId TypeOf(const NameEditParams& p) { return p.type.AFID_NMT; }
  static int Write(DbHandle db, AltNameRecord& r) { return WriteAltName(db, r, false); }
  static int WriteLink(DbHandle db, NameXrefRecord& r) { return WriteNameXref(db, r, false); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteNameXrefRow(db, key); }
  static int HasOfType(DbHandle db, RecordId animal, RecordId type, int* found) {
    return AnimalHasNameOfType(db, animal, type, found);
  }
};

template <>
struct ValueTraits<IdEditParams> {
  using Link = IdXrefRecord;
  static constexpr int kValueTable = kTableIds;
  static constexpr int kLinkTable = kTableIdXref;
  static constexpr const char16_t* kLinkValueColumn = u"AFID_IDV";
  static constexpr const char16_t* kModule = u"ACFMID";
  static RecordId& ValueKey(IdentifierRecord& v) { return v.AFID_IDV; }
  static RecordId& ValueType(IdentifierRecord& v) { return v.AFID_IDT; }
  static RecordId& LinkKey(IdXrefRecord& l) { return l.AFID_IDX; }
  static RecordId TypeOf(const IdEditParams& p) { return p.type.AFID_IDT; }
  static int Write(DbHandle db, IdentifierRecord& r) { return WriteIdentifier(db, r, false); }
  static int WriteLink(DbHandle db, IdXrefRecord& r) { return WriteIdXref(db, r, false); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteIdXrefRow(db, key); }
  static int HasOfType(DbHandle db, RecordId animal, RecordId type, int* found) {
    return AnimalHasIdOfType(db, animal, type, found);
  }
};

// The value text and comment of the block into the value record; the change bits.
int32_t TakeEntered(AltNameRecord& value, const ValuePageBlock& block) {
  // Names have no comment, so block.comment is not looked at here.
  if (SameText(value.NMVVALUE, block.value)) return 0;
  CopyText(block.value, value.NMVVALUE, kValueCapacity, 0);
  return 0x2;
}
// Bit 0x2 stands for the value text and 0x4 for the comment, so a change of both gives 0x6.
// writeValue adds 0x1 for a changed type and puts the result into MODIFIED.
int32_t TakeEntered(IdentifierRecord& value, const ValuePageBlock& block) {
  int32_t changes = 0;
  if (!SameText(value.IDVVALUE, block.value)) {
    changes |= 0x2;
    CopyText(block.value, value.IDVVALUE, kValueCapacity, 0);
  }
  if (!SameText(value.COMMENT, block.comment)) {
    changes |= 0x4;
    CopyText(block.comment, value.COMMENT, kValueCapacity, 0);
  }
  return changes;
}

void SetLinkValue(NameXrefRecord& link, RecordId value) { link.AFID_NMV = value; }
void SetLinkValue(IdXrefRecord& link, RecordId value) { link.AFID_IDV = value; }

// The links of value `key`.
template <class Link>
int ReadLinks(DbHandle database, int linkTable, const char16_t* valueColumn, RecordId key, std::vector<Link>* links) {
  // ForEachRow reads into this one buffer, and the callback copies each link out of it. Links are
  // appended to what *links already holds.
  auto row = std::make_unique<Link>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, linkTable,
                    Conditions{Int32Condition(TableOrdinal(linkTable, valueColumn), key)}, bindings, row.get(),
                    [&](const Link& link) { links->push_back(link); });
}

}  // namespace

// ---- The page ----

ValuePage::ValuePage(const QString& typeName, const char16_t* value, const char16_t* comment, QWidget* parent)
    : EditorPage(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ValuePage"));
  auto* grid = new QGridLayout(this);
  auto* typeLabel = new QLabel(Text(kTextType), this);
  auto* type = new QLineEdit(typeName, this);
  type->setReadOnly(true);
  auto* valueLabel = new QLabel(Text(kTextValue), this);
  value_ = new QPlainTextEdit(this);
  value_->setTabChangesFocus(true);
  LimitPlainText(value_, kValueCapacity - 1);
  value_->setPlainText(QString::fromUtf16(value));
  layout_->registerControl(kTypeLabel, typeLabel);
  layout_->registerControl(kType, type, kAnchorGrowWidth);
  layout_->registerControl(kValueLabel, valueLabel);
  layout_->registerControl(kValue, value_, kAnchorGrowWidth);
  grid->addWidget(typeLabel, 0, 0);
  grid->addWidget(type, 0, 1);
  grid->addWidget(valueLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(value_, 1, 1);
  // A null comment means a page without that field, and checkAndCopy then skips it because
  // comment_ is not set. An empty text still creates the field.
  if (comment) {
    auto* commentLabel = new QLabel(Text(kTextComment), this);
    comment_ = new QPlainTextEdit(this);
    comment_->setTabChangesFocus(true);
    LimitPlainText(comment_, kValueCapacity - 1);
    comment_->setPlainText(QString::fromUtf16(comment));
    layout_->registerControl(kCommentLabel, commentLabel);
    layout_->registerControl(kComment, comment_, kAnchorGrowWidth);
    grid->addWidget(commentLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(comment_, 2, 1);
  }
  layout_->ready = true;
}

void ValuePage::focusFirstField() { value_->setFocus(); }

void ValuePage::checkAndCopy(PageBlock& base) {
  auto& block = static_cast<ValuePageBlock&>(base);
  if (!block.ok) return;
  CopyToBuffer(value_->toPlainText(), block.value, kValueCapacity);
  TrimText(u'B', block.value);
  // Tested after trimming, so a value of blanks alone counts as missing.
  if (block.value[0] == 0) {
    block.fail(kValue, kFieldPlain, kTextValue, kTextErrorMissingInformation);
    return;
  }
  if (comment_) {
    CopyToBuffer(comment_->toPlainText(), block.comment, kValueCapacity);
    TrimText(u'B', block.comment);
  }
}

// ---- The editor ----

EditValueDlg::EditValueDlg(NameEditParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), names_(&params), database_(database), layout_(CreateDialogLayout(this)) {
  build();
}

EditValueDlg::EditValueDlg(IdEditParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), ids_(&params), database_(database), layout_(CreateDialogLayout(this)) {
  build();
}

// Both constructors set names_ or ids_ before they call this. The steps build on each other: the
// frame supplies tabs_ and animals_, the page needs tabs_ as its parent, and fillAnimals needs the
// list. The selection handler is connected after the filling and also waits for layout_->ready, so
// it does not run while the dialog is being built.
void EditValueDlg::build() {
  setObjectName(QStringLiteral("EditValueDlg"));
  const bool editing = names_ ? names_->link.AFID_NMX != 0 : ids_->link.AFID_IDX != 0;
  const QString word = names_ ? Text(kTextAlternateName) : Text(kTextIdentifier);
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + word + QStringLiteral(" (") +
                 (editing ? Text(kTextEdit) : Text(kTextNew)) + u')');
  setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  AnimalEditorFrameShape shape;
  shape.tabsStretch = 2;
  const AnimalEditorFrame frame = BuildAnimalEditorFrame(this, layout_, shape);
  tabs_ = frame.tabs;
  animals_ = frame.animals;
  if (names_)
    page_ = new ValuePage(QString::fromUtf16(names_->type.NAME).trimmed(), names_->value.NMVVALUE, nullptr, tabs_);
  else
    page_ = new ValuePage(QString::fromUtf16(ids_->type.NAME).trimmed(), ids_->value.IDVVALUE, ids_->value.COMMENT,
                          tabs_);
  tabs_->addTab(page_, names_ ? Text(kTextName) : Text(kTextIdentifier));
  layout_->setHelpTopic(names_ ? QStringLiteral("::/html/AFNames.htm#Screen")
                               : QStringLiteral("::/html/AFIdentifiers.htm#Screen"));
  fillAnimals();
  updateButtons();
  connect(frame.add, &QToolButton::clicked, this, &EditValueDlg::onAdd);
  connect(frame.remove, &QToolButton::clicked, this, &EditValueDlg::onDelete);
  connect(animals_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready) updateButtons();
  });
  connect(frame.ok, &QPushButton::clicked, this, &EditValueDlg::accept);
  connect(frame.cancel, &QPushButton::clicked, this, &EditValueDlg::reject);
  layout_->restorePlacement(names_ ? QStringLiteral("EditNmvSize") : QStringLiteral("EditIdvSize"),
                            names_ ? QStringLiteral("EditNmvPos") : QStringLiteral("EditIdvPos"));
  PostAppMessage(page_, kMsgPageShown, 0);
  layout_->ready = true;
}

// With an existing link the list shows the animals of all links to that value, not just the one
// the editor was opened for. Without a link it starts with that one animal, or empty when its key
// is 0.
void EditValueDlg::fillAnimals() {
  const RecordId animal = names_ ? names_->animal : ids_->animal;
  const RecordId linkKey = names_ ? names_->link.AFID_NMX : ids_->link.AFID_IDX;
  std::vector<RecordId> keys;
  if (linkKey != 0) {
    int result = 0;
    if (names_) {
      std::vector<NameXrefRecord> links;
      result = ReadLinks(database_, kTableNameXref, u"AFID_NMV", names_->link.AFID_NMV, &links);
      for (const auto& link : links) keys.push_back(link.AFID_ANI);
    } else {
      std::vector<IdXrefRecord> links;
      result = ReadLinks(database_, kTableIdXref, u"AFID_IDV", ids_->link.AFID_IDV, &links);
      for (const auto& link : links) keys.push_back(link.AFID_ANI);
    }
    if (!result) ReportDbError(this, database_, names_ ? u"ACFMName" : u"ACFMID", __LINE__);
  } else if (animal != 0) {
    keys.push_back(animal);
  }
  auto row = std::make_unique<AnimalListRow>();
  for (RecordId key : keys) {
    if (!ReadAnimalListRow(database_, key, row.get())) continue;
    row->animal.AFID_ANI = key;
    InsertListItem(animals_, animals_->records()->count(), *row, key == animal);
  }
}

void EditValueDlg::updateButtons() {
  const RecordId typeKey = names_ ? names_->type.AFID_NMT : ids_->type.AFID_IDT;
  const bool writeMode = (names_ ? names_->mode : ids_->mode) == kValueWriteMode;
  // Stays 0 for names and outside write mode, which makes canAdd false there whatever the type
  // allows.
  const int32_t flags = ids_ && writeMode ? ids_->type.FLAGS : 0;
  const bool canAdd = ids_ && typeKey != 0 && (flags & kSharedIdType) != 0;
  // Taking an animal off is open in write mode to every value, so that a name or an
  // identifier that was linked more than once can be brought back to one animal.
  const bool selected = GetSelectedListItem(animals_) >= 0;
  // Groups as (writeMode && ready) ? selected : (canAdd && selected). Outside write mode canAdd is
  // false, so no animal can be taken off there.
  const bool canDelete = writeMode && layout_->ready ? selected : canAdd && selected;
  for (auto [id, shown] : {std::pair{int(kAdd), canAdd}, std::pair{int(kDelete), canDelete},
                           std::pair{int(kOk), typeKey != 0}}) {
    QWidget* control = layout_->control(id);
    control->setEnabled(shown);
    control->setVisible(shown);
  }
}

// The selection dialog appends straight to animals_. Its two limits are passed as 0 because the
// add button is shown only for shared identifier types, which may have several animals.
void EditValueDlg::onAdd() {
  SelectAnimalsParams select{this, animals_, 0, 0};
  RunSelectAnimals(select, database_);
  updateButtons();
}

// Takes the row off the list only. The link stays in the database until writeValue runs on OK, so
// Cancel keeps it.
void EditValueDlg::onDelete() {
  const int row = GetSelectedListItem(animals_);
  if (row < 0) {
    ShowSelectItem(this);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToRemove), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  animals_->records()->removeRecordAt(row);
  updateButtons();
}

template <class Params>
bool EditValueDlg::writeValue(Params& params, const ValuePageBlock& block, const std::vector<RecordId>& animals) {
  using T = ValueTraits<Params>;
  using Link = typename T::Link;
  // Everything is built on copies: the caller's block changes only after the commit, so
  // a failed OK leaves a new value with key 0 and a second OK inserts it again.
  auto value = std::make_unique<decltype(params.value)>(params.value);
  auto link = std::make_unique<Link>(params.link);
  RecordId animal = params.animal;
  const RecordId typeKey = T::TypeOf(params);

  // The value and its links are stored together or not at all: after the first failure ok stays
  // false, the later steps are skipped and Commit is not reached.
  DbTransaction transaction(database_);
  bool ok = transaction.IsOpen();
  // These are references into the copy, so a new key assigned below lands in the record to be
  // written and also serves the link steps.
  RecordId& valueKey = T::ValueKey(*value);
  RecordId& valueType = T::ValueType(*value);
  // An existing value is written only if something differs, but its links are compared in either
  // case.
  if (ok && valueKey != 0) {
    int32_t changes = TakeEntered(*value, block);
    if (valueType != typeKey) {
      changes |= 0x1;
      valueType = typeKey;
    }
    if (changes != 0) {
      value->MODIFIED = changes | kChangedTimestamp;
      GetNowTimestamp(value->TIMESTAMP);
      ok = T::Write(database_, *value) != 0;
    }
  } else if (ok) {
    TakeEntered(*value, block);
    valueType = typeKey;
    // The key must exist before the links are written, since each of them stores it.
    valueKey = NewRecordId(database_, T::kValueTable, 1);
    value->MODIFIED = kNewRow;
    GetNowTimestamp(value->TIMESTAMP);
    ok = T::Write(database_, *value) != 0;
  }
  // The links: kept for the animals still listed, deleted for the others, new for the
  // animals added.
  std::vector<RecordId> added = animals;
  // When the animal the editor was opened for is no longer listed, the caller gets back animal 0
  // and an empty link.
  if (std::find(animals.begin(), animals.end(), animal) == animals.end()) {
    animal = 0;
    *link = Link{};
  }
  std::vector<Link> links;
  if (ok) ok = ReadLinks(database_, T::kLinkTable, T::kLinkValueColumn, valueKey, &links) != 0;
  // With links to 5 and 6 and a list of 5 and 8, animal 5 is struck from added, the link to 6 is
  // deleted and 8 remains to be linked. Because a match is struck out, a second link to 5 finds
  // nothing to match and is deleted too, unless the list names 5 twice.
  for (size_t i = 0; ok && i < links.size(); ++i) {
    const auto kept = std::find(added.begin(), added.end(), links[i].AFID_ANI);
    if (kept != added.end()) {
      added.erase(kept);
      if (links[i].AFID_ANI == animal) *link = links[i];
    } else {
      ok = T::DeleteLink(database_, T::LinkKey(links[i])) != 0;
    }
  }
  bool refused = false;
  for (size_t i = 0; ok && i < added.size(); ++i) {
    // An animal has at most one value of each type.
    int found = 0;
    ok = T::HasOfType(database_, added[i], typeKey, &found) != 0;
    // refused separates this rule from a database error, so that the right message is shown below.
    if (ok && found) {
      refused = true;
      ok = false;
      break;
    }
    Link fresh{};
    T::LinkKey(fresh) = NewRecordId(database_, T::kLinkTable, 1);
    fresh.MODIFIED = kNewRow;
    SetLinkValue(fresh, valueKey);
    fresh.AFID_ANI = added[i];
    GetNowTimestamp(fresh.TIMESTAMP);
    ok = T::WriteLink(database_, fresh) != 0;
    // The caller's link must be the one of the animal the editor was opened for, so links to other
    // added animals are not handed back.
    if (ok && added[i] == animal) *link = fresh;
  }
  if (ok) ok = transaction.Commit() != 0;
  if (!ok) {
    if (refused)
      MessageBox(this, Text(kTextTheAnimalAlreadyHasThisType),
                 ProductTitle(), MB_OK | MB_ICONERROR);
    else
      ShowLastDbError(this, database_);
    tabs_->setCurrentWidget(page_);
    return false;
  }
  params.value = *value;
  params.link = *link;
  params.animal = animal;
  return true;
}

// The checks run before anything is stored, and each failure leaves the dialog open: first the
// page's fields, then the number of animals.
void EditValueDlg::accept() {
  auto block = std::make_unique<ValuePageBlock>();
  if (!PageCheck(page_, *block)) {
    tabs_->setCurrentWidget(page_);
    PageShowError(page_, *block);
    return;
  }
  const int count = animals_->records()->count();
  const bool shared = ids_ && (ids_->type.FLAGS & kSharedIdType) != 0;
  if (count == 0) {
    ShowFieldError(this, animals_, kFieldPlain, kTextErrorMissingInformation, kTextAtLeastOneAnimalMustBe);
    return;
  }
  // This also stops a value that was already linked to several animals; it must be brought down to
  // one before OK goes through. Names count as non-shared throughout.
  if (count > 1 && !shared) {
    ShowFieldError(this, animals_, kFieldPlain, names_ ? kTextSharedName : kTextSharedID, kTextThisItemIsANonShared);
    return;
  }
  std::vector<RecordId> animals;
  for (int row = 0; row < count; ++row)
    if (const auto* listed = animals_->records()->recordAt<AnimalListRow>(row)) animals.push_back(listed->animal.AFID_ANI);
  const int32_t mode = names_ ? names_->mode : ids_->mode;
  // The animal list is not handed back in this case; storing the value and linking it is left to
  // the caller.
  if (mode != kValueWriteMode) {
    if (names_) {
      TakeEntered(names_->value, *block);
      names_->value.AFID_NMT = names_->type.AFID_NMT;
    } else {
      TakeEntered(ids_->value, *block);
      ids_->value.AFID_IDT = ids_->type.AFID_IDT;
    }
    PageClose(page_);
    done(1);
    return;
  }
  // writeValue has already shown its message when it fails, and the dialog stays open for another
  // try.
  const bool written = names_ ? writeValue(*names_, *block, animals) : writeValue(*ids_, *block, animals);
  if (!written) return;
  PageRowsWritten(page_, *block);
  PageClose(page_);
  done(1);
}

void EditValueDlg::reject() {
  auto block = std::make_unique<ValuePageBlock>();
  PageMayCancel(page_, *block);
  PageClose(page_);
  done(2);
}

// Gives 1 after OK and 2 for any other way out. The text and type arrive in params itself, and
// only with a result of 1.
int RunEditNameDialog(QWidget* parent, DbHandle database, NameEditParams& params) {
  EditValueDlg dialog(params, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

int RunEditIdDialog(QWidget* parent, DbHandle database, IdEditParams& params) {
  EditValueDlg dialog(params, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

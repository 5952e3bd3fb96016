/*
 * Runs one dialog for two kinds of value. The constructor used sets either names_ or ids_, and the
 * methods branch on which of the two is set. build creates the page and fills the animal list. On
 * OK, accept has the page check and copy its input into a ValuePageBlock, applies the rules on the
 * number of animals, then follows the mode: it either puts the input into the caller's params or
 * goes through writeValue. TakeEntered and TakeType move the input into a record and tell by
 * column bits what changed. The rows of the animal list are the working state that accept reads on
 * OK.
 */
#include "animals/AnimalValueEditor.h"

#include "animals/AnimalListRows.h"
#include "animals/AnimalEditorFrame.h"
#include "animals/SelectAnimalsDlg.h"
#include "animals/ValueTypeLists.h"

#include "core/AppMessage.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalValueWrites.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/ColumnBits.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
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

// Must match the size of the value and comment arrays in ValuePageBlock. The fields are limited to
// one less, 255 characters, so that the terminating zero still fits.
constexpr int kValueCapacity = 256;

// The value text and comment of the block into the value record; the change bits.
int32_t TakeEntered(AltNameRecord& value, const ValuePageBlock& block) {
  // Equal text gives no bit and leaves the record untouched, so an OK without a change adds no
  // column to the write.
  if (SameText(value.NMVVALUE, block.value)) return 0;
  CopyToField(value.NMVVALUE, block.value);
  return kAltNameBits.NMVVALUE;
}
int32_t TakeEntered(IdentifierRecord& value, const ValuePageBlock& block) {
  // The two columns are compared independently: if just the comment was edited, the result is the
  // COMMENT bit alone; if both were, the two bits are combined.
  int32_t changes = 0;
  if (!SameText(value.IDVVALUE, block.value)) {
    changes |= kIdentifierBits.IDVVALUE;
    CopyToField(value.IDVVALUE, block.value);
  }
  if (!SameText(value.COMMENT, block.comment)) {
    changes |= kIdentifierBits.COMMENT;
    CopyToField(value.COMMENT, block.comment);
  }
  return changes;
}

// The entered type into the value record; the change bit.
int32_t TakeType(AltNameRecord& value, const NameEditParams& params) {
  // Types are compared by key. A new value starts with type key 0, so the picked type differs from
  // it and its bit is set.
  if (value.AFID_NMT == params.type.AFID_NMT) return 0;
  value.AFID_NMT = params.type.AFID_NMT;
  return kAltNameBits.AFID_NMT;
}
int32_t TakeType(IdentifierRecord& value, const IdEditParams& params) {
  if (value.AFID_IDT == params.type.AFID_IDT) return 0;
  value.AFID_IDT = params.type.AFID_IDT;
  return kIdentifierBits.AFID_IDT;
}

}  // namespace

// ---- The page ----

ValuePage::ValuePage(const QString& typeName, const char16_t* value, const char16_t* comment, QWidget* parent)
    : EditorPage(parent), layout_(CreateDialogLayout(this)) {
  // The type is shown for information; checkAndCopy does not read it back. The type key that gets
  // stored comes from the params instead.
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
  // A null pointer, not an empty text, means that the value has no comment. An identifier with an
  // empty comment still gets the field, while names pass nullptr and comment_ stays null.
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
  // The cast is unchecked, so the page must be handed a ValuePageBlock, as accept and reject do.
  auto& block = static_cast<ValuePageBlock&>(base);
  // A block that has failed already keeps its first error and takes no input.
  if (!block.ok) return;
  CopyToField(block.value, value_->toPlainText());
  // Trimming comes before the empty test, so that a text that trims away to nothing counts as
  // missing. The error names the value field, and the comment is then not copied.
  TrimText(u'B', block.value);
  if (block.value[0] == 0) {
    block.fail(kValue, kFieldPlain, kTextValue, kTextErrorMissingInformation);
    return;
  }
  // The comment may be empty, so it has no check. Without the field, block.comment stays the empty
  // text it was initialised with.
  if (comment_) {
    CopyToField(block.comment, comment_->toPlainText());
    TrimText(u'B', block.comment);
  }
}

// ---- The editor ----

EditValueDlg::EditValueDlg(NameEditParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), names_(&params), database_(database), layout_(CreateDialogLayout(this)) {
  // The dialog keeps a pointer to the caller's params and writes its results there, so the params
  // must outlive the dialog.
  build();
}

EditValueDlg::EditValueDlg(IdEditParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), ids_(&params), database_(database), layout_(CreateDialogLayout(this)) {
  build();
}

void EditValueDlg::build() {
  setObjectName(QStringLiteral("EditValueDlg"));
  // The link key tells the two titles apart: 0 means that no link was handed in, and the title
  // then says new.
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
  add_ = frame.add;
  delete_ = frame.remove;
  ok_ = frame.ok;
  if (names_)
    page_ = new ValuePage(QString::fromUtf16(names_->type.NAME).trimmed(), names_->value.NMVVALUE, nullptr, tabs_);
  else
    page_ = new ValuePage(QString::fromUtf16(ids_->type.NAME).trimmed(), ids_->value.IDVVALUE, ids_->value.COMMENT,
                          tabs_);
  tabs_->addTab(page_, names_ ? Text(kTextName) : Text(kTextIdentifier));
  layout_->setHelpTopic(names_ ? QStringLiteral("::/html/AFNames.htm#Screen")
                               : QStringLiteral("::/html/AFIdentifiers.htm#Screen"));
  // The list is filled before the buttons are set, because updateButtons looks at the selected
  // row.
  fillAnimals();
  updateButtons();
  connect(frame.add, &QToolButton::clicked, this, &EditValueDlg::onAdd);
  connect(frame.remove, &QToolButton::clicked, this, &EditValueDlg::onDelete);
  connect(animals_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Selection changes that arrive before build has finished are ignored; ready is set as its
    // last step.
    if (layout_->ready) updateButtons();
  });
  connect(frame.ok, &QPushButton::clicked, this, &EditValueDlg::accept);
  connect(frame.cancel, &QPushButton::clicked, this, &EditValueDlg::reject);
  layout_->restorePlacement(names_ ? QStringLiteral("EditNmvSize") : QStringLiteral("EditIdvSize"),
                            names_ ? QStringLiteral("EditNmvPos") : QStringLiteral("EditIdvPos"));
  PostAppMessage(page_, kMsgPageShown, 0);
  layout_->ready = true;
}

// With a link, the list shows the animals that hold the value now, read from the database. Without
// one it holds just the animal the editor was opened for. With neither it starts empty, and accept
// refuses it until an animal is added.
void EditValueDlg::fillAnimals() {
  const RecordId animal = names_ ? names_->animal : ids_->animal;
  const RecordId linkKey = names_ ? names_->link.AFID_NMX : ids_->link.AFID_IDX;
  std::vector<RecordId> keys;
  if (linkKey != 0) {
    CheckDbResult(this, names_ ? ReadAnimalsWithAltName(database_, names_->link.AFID_NMV, &keys)
                               : ReadAnimalsWithIdentifier(database_, ids_->link.AFID_IDV, &keys));
  } else if (animal != 0) {
    keys.push_back(animal);
  }
  auto row = std::make_unique<AnimalListRow>();
  for (RecordId key : keys) {
    // An animal whose row cannot be read is left out of the list.
    if (!ReadAnimalListRow(database_, key, row.get())) continue;
    // accept collects the animals from this field, so it has to hold the key. The row of the
    // animal the editor was opened for is the one selected.
    row->animal.AFID_ANI = key;
    InsertListItem(animals_, animals_->records()->count(), *row, key == animal);
  }
}

void EditValueDlg::updateButtons() {
  const RecordId typeKey = names_ ? names_->type.AFID_NMT : ids_->type.AFID_IDT;
  const bool writeMode = (names_ ? names_->mode : ids_->mode) == kValueWriteMode;
  // The flags stay 0 for names and in check mode, which hides Add there. It shows in write mode
  // for an identifier whose type has the kSharedIdType bit, the same bit that lets accept pass
  // more than one animal.
  const int32_t flags = ids_ && writeMode ? ids_->type.FLAGS : 0;
  const bool canAdd = ids_ && typeKey != 0 && (flags & kSharedIdType) != 0;
  // Taking an animal off is open in write mode to every value, so that a name or an
  // identifier that was linked more than once can be brought back to one animal.
  const bool selected = GetSelectedListItem(animals_) >= 0;
  const bool canDelete = writeMode && layout_->ready ? selected : canAdd && selected;
  // A button that does not apply is hidden as well as disabled. OK needs a type key, so without a
  // type the dialog can only be cancelled.
  for (auto [control, shown] : {std::pair{add_, canAdd}, std::pair{delete_, canDelete}, std::pair{ok_, typeKey != 0}}) {
    control->setEnabled(shown);
    control->setVisible(shown);
  }
}

void EditValueDlg::onAdd() {
  // The selection dialog is given the list itself. Whatever rows are there on OK are the animals
  // that accept takes.
  SelectAnimalsParams select{this, animals_, 0, 0};
  RunSelectAnimals(select, database_);
  updateButtons();
}

void EditValueDlg::onDelete() {
  const int row = GetSelectedListItem(animals_);
  if (row < 0) {
    ShowSelectItem(this);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToRemove), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // This takes the row off the list and nothing more; the database is not changed until accept
  // saves the remaining animals. The last animal can be removed too, but accept then refuses the
  // empty list.
  animals_->records()->removeRecordAt(row);
  updateButtons();
}

// Shared by both kinds; the overloads of TakeEntered and TakeType pick the right columns from the
// record type.
template <class Params>
bool EditValueDlg::writeValue(Params& params, const ValuePageBlock& block, const std::vector<RecordId>& animals) {
  // The input goes into a copy. If the save fails, params.value still holds the old text, so the
  // next OK finds the same changes again instead of comparing the input with itself.
  auto value = std::make_unique<decltype(params.value)>(params.value);
  // Joined with a bitwise or, so both calls run and both update the copy. A logical or would skip
  // the type once the text had changed.
  const int32_t changes = TakeEntered(*value, block) | TakeType(*value, params);
  const ValueSaveResult saved = SaveValueWithAnimals(database_, *value, changes, params.link, params.animal, animals);
  if (!saved.typeTaken && saved.result) {
    // The copy goes back to the caller once the save has succeeded.
    params.value = *value;
    return true;
  }
  // A type that is already taken has its own message, so it is tested before the general database
  // error. Either way the dialog stays open on the value page for another try.
  if (saved.typeTaken)
    MessageBox(this, Text(kTextTheAnimalAlreadyHasThisType), ProductTitle(), MB_OK | MB_ICONERROR);
  else
    ShowDbError(this, saved.result);
  tabs_->setCurrentWidget(page_);
  return false;
}

void EditValueDlg::accept() {
  auto block = std::make_unique<ValuePageBlock>();
  // The page is checked first, so a missing value is reported before any complaint about the
  // animals.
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
  // Names are never shared, and identifiers only if their type allows it. Two animals on a name
  // are refused, two on an identifier of a shared type pass, and one animal passes for both kinds.
  if (count > 1 && !shared) {
    ShowFieldError(this, animals_, kFieldPlain, names_ ? kTextSharedName : kTextSharedID, kTextThisItemIsANonShared);
    return;
  }
  std::vector<RecordId> animals;
  for (int row = 0; row < count; ++row)
    if (const auto* listed = animals_->records()->recordAt<AnimalListRow>(row)) animals.push_back(listed->animal.AFID_ANI);
  const int32_t mode = names_ ? names_->mode : ids_->mode;
  // In check mode the change bits are dropped and the collected animals are not used. The caller
  // gets the text and type key in its params and does the writing itself.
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
  const bool written = names_ ? writeValue(*names_, *block, animals) : writeValue(*ids_, *block, animals);
  // The failure has been shown by writeValue; returning without done keeps the dialog and its
  // input.
  if (!written) return;
  // Comes after the successful write, and before the page is closed.
  PageRowsWritten(page_, *block);
  PageClose(page_);
  done(1);
}

void EditValueDlg::reject() {
  auto block = std::make_unique<ValuePageBlock>();
  // The answer is not looked at, so Cancel goes ahead in any case. The Escape key ends here too,
  // since QDialog maps it to reject.
  PageMayCancel(page_, *block);
  PageClose(page_);
  done(2);
}

int RunEditNameDialog(QWidget* parent, DbHandle database, NameEditParams& params) {
  EditValueDlg dialog(params, database, parent);
  // Any result other than 1 becomes 2, so callers need to test for 1 alone. The results are in
  // params, which the dialog changes in place.
  return RunModal(dialog) == 1 ? 1 : 2;
}

int RunEditIdDialog(QWidget* parent, DbHandle database, IdEditParams& params) {
  // Same contract as RunEditNameDialog; the type of params selects the identifier constructor.
  EditValueDlg dialog(params, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

/*
 * Runs a list dialog whose contents and actions come from the caller's parameter block. The
 * constructor builds the controls and posts a refill, so the rows are read once the event loop
 * runs; from then on `ready` lets the selection and find handlers act. An action calls its
 * function from the block and, where rows may have changed, works the buttons out anew. OK and
 * Cancel store their results in the block before they post a close message, which ends the dialog
 * once and empties the list. Find keeps the last text and hit between keystrokes and leaves the
 * search order to FindListItem.
 */
#include "ui/lists/ListManagerDlg.h"

#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Texts of a list's cells can be long: exports take up to 1,023 characters of them.
constexpr int kCellTextCapacity = kListCellTextCapacity;

struct BitmapButton {
  int id;
  int normal;
  int pressed;
  TextId tip;
  TextId title;
};

// The constructor walks this table and its array of member buttons by the same index, so both must
// keep the same order; its static_assert compares only the lengths.
constexpr BitmapButton kBitmapButtons[] = {
    {ListManagerDlg::kNewButton, 162, 161, kTextCreateNewItemInList, kTextNew},
    {ListManagerDlg::kEditButton, 166, 165, kTextEditItemInList, kTextEdit},
    {ListManagerDlg::kDeleteButton, 164, 163, kTextDeleteItemInList, kTextDelete},
    {ListManagerDlg::kUsageButton, 332, 333, kTextShowUsageOfItemInList, kTextUsage},
    {ListManagerDlg::kCopyButton, 358, 359, kTextCreateCopyOfItemInList, kTextCopy},
    {ListManagerDlg::kRefreshButton, 348, 349, kTextRefreshItemsInList, kTextRefresh},
    {ListManagerDlg::kExportButton, 356, 357, kTextExportTheEntireListToA, kTextExport},
    {ListManagerDlg::kEmailButton, 336, 337, kTextEmailTheEntireList, kTextEmail},
};

}  // namespace

ListManagerDlg::ListManagerDlg(ListDialogParams& params, QWidget* parent)
    : QDialog(parent), params_(params), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ListManagerDlg"));
  if (params_.sortSlot < 1 || params_.sortSlot > DialogLayout::kListSlots) params_.sortSlot = 1;

  // ---- Controls ----
  findLabel_ = new QLabel(Text(kTextFind), this);
  findEdit_ = new QLineEdit(this);
  findEdit_->setMaxLength(255);
  findPrevious_ = layout_->addBitmapButton(kFindPreviousButton, 352, 353, kAnchorFixed);
  findNext_ = layout_->addBitmapButton(kFindNextButton, 350, 351, kAnchorFixed);
  filter_ = new QComboBox(this);
  list_ = new RecordListView(this);
  ok_ = new QPushButton(this);
  cancel_ = new QPushButton(this);
  custom1_ = new QPushButton(this);
  custom2_ = new QPushButton(this);

  layout_->registerControl(kList, list_, kAnchorGrow);
  QToolButton* help = layout_->addBitmapButton(kHelpButton, 153, 341, kAnchorBottom);
  // In the order of kBitmapButtons.
  QToolButton** const actionButtons[] = {&newButton_,     &editButton_,    &deleteButton_, &usageButton_,
                                         &copyButton_,    &refreshButton_, &exportButton_, &emailButton_};
  static_assert(std::size(actionButtons) == std::size(kBitmapButtons));
  for (size_t i = 0; i < std::size(kBitmapButtons); ++i) {
    const BitmapButton& button = kBitmapButtons[i];
    *actionButtons[i] = layout_->addBitmapButton(button.id, button.normal, button.pressed, kAnchorBottom);
  }
  layout_->registerControl(kCustomButton1, custom1_, kAnchorBottom);
  layout_->registerControl(kCustomButton2, custom2_, kAnchorBottom);
  layout_->registerControl(kOkButton, ok_, kAnchorBottomRight);
  layout_->registerControl(kCancelButton, cancel_, kAnchorBottomRight);
  layout_->registerControl(kFindLabel, findLabel_, kAnchorFixed);
  layout_->registerControl(kFindEdit, findEdit_, kAnchorFixed);
  layout_->registerControl(kFilterCombo, filter_, kAnchorFixed);

  auto* top = new QHBoxLayout;
  top->addWidget(findLabel_);
  top->addWidget(findEdit_);
  top->addWidget(findPrevious_);
  top->addWidget(findNext_);
  top->addStretch(1);
  top->addWidget(filter_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(help);
  for (QToolButton** button : actionButtons) bottom->addWidget(*button);
  bottom->addWidget(custom1_);
  bottom->addWidget(custom2_);
  bottom->addStretch(1);
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(list_, 1);
  main->addLayout(bottom);
  resize(640, 420);

  // ---- Title ----
  QString title = ProductTitle();
  if (params_.titleId != 0)
    title += QStringLiteral(" - ") + Text(params_.titleId, params_.title);
  else if (params_.title[0] != 0)
    title += QStringLiteral(" - ") + QString::fromUtf16(params_.title);
  setWindowTitle(title);

  // ---- Buttons ----
  setButtonShown(newButton_, bool(params_.onNew));
  for (QToolButton* button : {editButton_, deleteButton_, usageButton_, copyButton_}) setButtonShown(button, false);
  setButtonShown(refreshButton_, params_.showRefresh != 0);
  setButtonShown(exportButton_, params_.hideExport == 0);
  bool email = false;
  if (params_.hideEmail == 0) {
    // Preset to 0 so that a read which stores nothing leaves the Email button hidden; it takes the
    // value 2 and an installed composer to show it.
    uint32_t smtpStatus = 0;
    ReadRegistryDword(0, ProductKeyPath, &smtpStatus, u"Options\\Defaults", u"SMTPStatus");
    email = smtpStatus == 2 && EmailComposerAvailable();
  }
  setButtonShown(emailButton_, email);
  setButtonShown(findPrevious_, false);
  setButtonShown(findNext_, false);
  layout_->setHelpTopic(QString::fromUtf16(params_.helpTopic), kHelpButton);
  for (const BitmapButton& button : kBitmapButtons)
    layout_->setTip(button.id, button.tip, button.title);

  const bool anySelect = params_.select1 || params_.select2 || params_.select3 || params_.selectChecked;
  if (!anySelect) {
    setButtonShown(ok_, false);
    cancel_->setText(Text(kTextClose));
  } else {
    ok_->setText(params_.okTextId != 0 ? Text(params_.okTextId, params_.okText) : Text(kTextOK));
    // Selecting by check boxes starts with OK hidden; onItemChanged shows it once a row is
    // checked.
    setButtonShown(ok_, !(params_.selectChecked && params_.checkBoxes != 0));
    cancel_->setText(params_.cancelTextId != 0 ? Text(params_.cancelTextId, params_.cancelText)
                                               : Text(kTextCancel));
  }
  ok_->setDefault(true);
  for (auto [button, custom] : {std::pair{custom1_, &params_.custom1}, std::pair{custom2_, &params_.custom2}}) {
    if (custom->action && custom->textId != 0 && custom->text[0] != 0)
      button->setText(Text(custom->textId, custom->text));
    setButtonShown(button, false);
  }

  // ---- Filter ----
  const bool filterInUse = params_.filterFill && params_.filterChanged;
  filter_->setVisible(filterInUse);
  if (filterInUse) params_.filterFill(this, filter_, &params_);

  // ---- List ----
  list_->records()->setTextFunction([this](const void* record, int column) {
    if (!params_.cellText) return QString();
    char16_t buffer[kCellTextCapacity] = {};
    params_.cellText(this, record, column, buffer, kCellTextCapacity);
    // Ends the text even if cellText filled all 1024 places, so reading stops inside the buffer
    // with at most 1023 characters.
    buffer[kCellTextCapacity - 1] = 0;
    return QString::fromUtf16(buffer);
  });
  PrepareListView(list_, static_cast<int>(params_.columnListId), params_.columnSubId, params_.checkBoxes != 0);
  if (params_.compare)
    list_->setSorting(params_.sortSlot,
                      [this](const void* first, const void* second) { return params_.compare(first, second, this); });
  list_->watchColumnChanges(static_cast<int>(params_.columnListId));

  // ---- Find ----
  if (params_.findMatch) {
    findEdit_->setFocus();
  } else {
    findLabel_->hide();
    setButtonShown(findEdit_, false);
  }

  // ---- Wiring ----
  const auto click = [this](QAbstractButton* button, auto handler) {
    connect(button, &QAbstractButton::clicked, this, handler);
  };
  click(newButton_, [this] { onNew(); });
  click(editButton_, [this] { onEdit(); });
  click(deleteButton_, [this] { onDelete(); });
  click(usageButton_, [this] { onUsage(); });
  click(copyButton_, [this] { onCopy(); });
  click(refreshButton_, [this] { onRefresh(); });
  click(exportButton_, [this] { onExport(false); });
  click(emailButton_, [this] { onExport(true); });
  click(findPrevious_, [this] { findStep(kFindPrevious); });
  click(findNext_, [this] { findStep(kFindNext); });
  click(custom1_, [this] { onCustom(kCustomButton1); });
  click(custom2_, [this] { onCustom(kCustomButton2); });
  connect(ok_, &QPushButton::clicked, this, &ListManagerDlg::accept);
  connect(cancel_, &QPushButton::clicked, this, &ListManagerDlg::reject);
  // `activated` fires for the user's choice only, so filling the combo box from code does not run
  // the filter handler.
  connect(filter_, &QComboBox::activated, this, [this] { onFilterChosen(); });
  connect(findEdit_, &QLineEdit::textChanged, this, &ListManagerDlg::onFindTextChanged);
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] { onDoubleClicked(); });
  // Bound to the selection model the view has at this point; setting another model on the view
  // later would replace it, and these updates would stop.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { onItemChanged(); });
  connect(list_->records(), &RecordListModel::checkToggled, this, [this] { onItemChanged(); });

  layout_->restorePlacement(QStringLiteral("AEDList"));
  // Posted instead of called, so that the constructor is finished before the caller's fill
  // function works with the dialog.
  PostAppMessage(this, kMsgRefill);
}

ListManagerDlg::~ListManagerDlg() = default;

// Hiding also disables, so visibility alone tells whether an action is open to the user;
// onDoubleClicked relies on that for Edit. A null widget is skipped.
void ListManagerDlg::setButtonShown(QWidget* button, bool shown) {
  if (!button) return;
  button->setVisible(shown);
  button->setEnabled(shown);
}

bool ListManagerDlg::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    const auto& message = static_cast<const AppMessageEvent&>(*event);
    switch (message.number()) {
      case kMsgRefill:
        refill();
        return true;
      case kMsgClose:
        endWith(static_cast<int>(message.wParam() & 0xFFFF));
        return true;
      default:
        if (HandleListColumnsChanged(this, message)) return true;
        break;
    }
  }
  return QDialog::event(event);
}

// Sets `ready` even when there is no fill or compare function, since the find and selection
// handlers ignore events until it is set. Events raised by the first fill are passed over for that
// reason, and the buttons are worked out once at its end.
void ListManagerDlg::refill() {
  if (params_.fill && params_.compare) {
    // A long list takes a while to read: the user sees the window is busy meanwhile.
    const BusyCursorScope busy(this);
    params_.fill(this, params_.db, list_, 0, params_.compare, params_.sortSlot, params_.context1, params_.context2,
                 params_.context3, params_.kind, params_.presetId, params_.checkBoxes);
    updateListButtons();
  }
  layout_->ready = true;
}

void ListManagerDlg::endWith(int result) {
  // Several closes can be queued, for instance by a second click on OK before the first message is
  // handled; only the first one counts.
  if (ending_) return;
  ending_ = true;
  // The rows go before the dialog ends, so whatever the caller needs must already be in the
  // block's result fields.
  list_->records()->clear();
  done(result);
}

int ListManagerDlg::updateListButtons() {
  const bool selected = GetSelectedListItem(list_) >= 0;
  // No selected row allows nothing, and a missing allowedOps allows everything (~0 has all bits
  // set). An answer of 5 is Edit (1) plus Usage (4): those two show if their functions exist,
  // Delete and Copy do not.
  const int allowed = !selected ? 0 : params_.allowedOps ? params_.allowedOps(this, filter_) : ~0;
  setButtonShown(editButton_, params_.onEdit && (allowed & kListOpEdit));
  setButtonShown(deleteButton_, params_.onDelete && (allowed & kListOpDelete));
  setButtonShown(usageButton_, params_.onUsage && (allowed & kListOpUsage));
  setButtonShown(copyButton_, params_.onCopy && (allowed & kListOpCopy));
  return updateCustomButtons();
}

int ListManagerDlg::updateCustomButtons() {
  for (auto [button, custom, id] : {std::tuple{custom1_, &params_.custom1, int(kCustomButton1)},
                                    std::tuple{custom2_, &params_.custom2, int(kCustomButton2)}}) {
    // Without an enable function the button never appears, even if it has an action. The order of
    // the tests also keeps an empty function from being called.
    const bool shown =
        custom->action && custom->enable && custom->enable(this, params_.db, list_, id, params_.kind) != 0;
    setButtonShown(button, shown);
  }
  return 1;
}

// After a row went away: the row at the remembered index is selected again, or the last
// row when the index is now past the end.
void ListManagerDlg::reselectAfterRemoval(int rememberedRow) {
  const int count = list_->records()->count();
  if (rememberedRow < 0 || count == 0) return;
  // With the last of five rows gone, index 4 meets a count of 4 and row 3 is selected; with an
  // earlier row gone, the next one has moved up to the index.
  SelectListRow(list_, rememberedRow < count ? rememberedRow : count - 1);
}

// ---- Buttons ----

void ListManagerDlg::onNew() {
  if (params_.onNew)
    params_.onNew(this, params_.db, list_, 1, params_.context1, params_.context2, params_.context3, params_.kind);
}

void ListManagerDlg::onEdit() {
  if (!params_.onEdit) return;
  params_.onEdit(this, params_.db, list_, params_.context1, params_.kind, 0);
  updateListButtons();
}

void ListManagerDlg::onDelete() {
  if (!params_.onDelete) return;
  const int remembered = GetSelectedListItem(list_);
  params_.onDelete(this, params_.db, list_, params_.context1, params_.kind, 0);
  reselectAfterRemoval(remembered);
  updateListButtons();
}

void ListManagerDlg::onUsage() {
  if (params_.onUsage) params_.onUsage(this, params_.db, list_, params_.kind);
}

// A copy is made and opened for editing at once; cancelling that edit deletes the copy.
void ListManagerDlg::onCopy() {
  // The tests run in order and the copy itself is made in the middle one; an answer of 0 there, or
  // no edit function, ends the method.
  if (!params_.onCopy || params_.onCopy(this, params_.db, list_, params_.kind) == 0 || !params_.onEdit) return;
  // The copy function has selected the new row, so edit and delete both work on it; the trailing 1
  // tells them that it is a fresh copy.
  if (params_.onEdit(this, params_.db, list_, params_.context1, params_.kind, 1) == 0 && params_.onDelete) {
    const int remembered = GetSelectedListItem(list_);
    params_.onDelete(this, params_.db, list_, params_.context1, params_.kind, 1);
    reselectAfterRemoval(remembered);
  }
  updateListButtons();
}

void ListManagerDlg::onRefresh() {
  if (params_.filterFill && params_.filterChanged) {
    filter_->show();
    params_.filterFill(this, filter_, &params_);
  }
  list_->records()->clear();
  PostAppMessage(this, kMsgRefill);
}

void ListManagerDlg::onExport(bool email) {
  QString filterText;
  if (params_.filterFill && params_.filterChanged && filter_->currentIndex() >= 0) {
    filterText = filter_->currentText();
    // The entry for everything counts as no filter, so the export is named by the title alone;
    // another entry is added to the name in brackets.
    if (filterText == Text(kTextAllInList)) filterText.clear();
  }
  ExportList(this, list_, params_.titleId, QString::fromUtf16(params_.title), filterText, email);
}

void ListManagerDlg::onCustom(int buttonId) {
  ListDialogCustomButton& custom = buttonId == kCustomButton1 ? params_.custom1 : params_.custom2;
  QPushButton* button = buttonId == kCustomButton1 ? custom1_ : custom2_;
  if (!custom.action) return;
  const int remembered = GetSelectedListItem(list_);
  const int done = custom.action(this, params_.db, list_, buttonId, &params_);
  // A non-zero answer restores a lost selection near the old row and updates the buttons. On 0 the
  // first button is hidden until the next update, while the second is decided anew by its enable
  // function.
  if (done != 0) {
    if (GetSelectedListItem(list_) < 0) reselectAfterRemoval(remembered);
    updateListButtons();
  } else if (buttonId == kCustomButton1) {
    setButtonShown(button, false);
  } else {
    updateListButtons();
  }
}

void ListManagerDlg::onFilterChosen() {
  findText_.clear();
  {
    // Clearing would otherwise run onFindTextChanged, which searches and moves the selection while
    // the old rows are still listed; the find state is reset by hand here instead.
    const QSignalBlocker blocker(findEdit_);
    findEdit_->clear();
  }
  foundRow_ = -1;
  setButtonShown(findPrevious_, false);
  setButtonShown(findNext_, false);
  if (params_.filterChanged) {
    // The caller may fill the list for the new filter at once.
    const BusyCursorScope busy(this);
    params_.filterChanged(this, list_, filter_, &params_);
  }
  updateListButtons();
}

// ---- OK and Cancel ----

void ListManagerDlg::accept() {
  // The first select function present decides alone: if it answers 0, the next one is not tried
  // and the dialog stays open. The third and the check box variant share result3.
  int answer = 0;
  if (params_.select1)
    answer = params_.result1 = params_.select1(this, list_);
  else if (params_.select2)
    answer = params_.result2 = params_.select2(this, list_);
  else if (params_.select3)
    answer = params_.result3 = params_.select3(this, list_);
  else if (params_.selectChecked)
    answer = params_.result3 = params_.selectChecked(this, list_);
  else
    return;
  // The posted result says only whether the layout changed, not which button was used; a caller
  // tells OK from Cancel by the result fields.
  if (answer != 0) PostAppMessage(this, kMsgClose, layout_->changed ? 1 : 0);
}

// Escape and the window's close button also come here through QDialog. result3 is left as it was.
void ListManagerDlg::reject() {
  params_.result1 = 0;
  params_.result2 = params_.presetId;
  PostAppMessage(this, kMsgClose, layout_->changed ? 1 : 0);
}

// ---- List notifications ----

void ListManagerDlg::onDoubleClicked() {
  if (params_.doubleClickSelects != 0 || !params_.onEdit) {
    if (!params_.select1) return;
    params_.result1 = params_.select1(this, list_);
    if (params_.result1 != 0) PostAppMessage(this, kMsgClose, layout_->changed ? 1 : 0);
  } else if (editButton_->isVisibleTo(this)) {
    params_.onEdit(this, params_.db, list_, params_.context1, params_.kind, 0);
  }
}

void ListManagerDlg::onItemChanged() {
  if (!layout_->ready) return;
  updateListButtons();
  if (params_.selectChecked && params_.checkBoxes != 0) {
    bool anyChecked = false;
    for (int row = 0; row < list_->records()->count() && !anyChecked; ++row)
      anyChecked = list_->records()->isChecked(row);
    setButtonShown(ok_, anyChecked);
  }
}

// ---- Find ----

void ListManagerDlg::showFindHit(int row) {
  foundRow_ = row;
  SelectListRow(list_, row);
}

void ListManagerDlg::onFindTextChanged(const QString& typed) {
  if (!layout_->ready || !params_.findMatch) return;
  const QString text = TrimmedText(u'B', typed);
  setButtonShown(findPrevious_, !text.isEmpty());
  setButtonShown(findNext_, !text.isEmpty());
  int mode = kFindFromSelected;
  // A longer text is searched from the selected row on, so a hit that still fits stays selected:
  // after "a" found row 7, "ab" tests row 7 first.
  if (text.size() > findText_.size()) {
    mode = kFindFromSelected;
  } else if (!text.isEmpty()) {
    // A shorter or equal text still fits the row found for the longer one.
    mode = kFindSelectedOnly;
    // Undoes a miss: "ab" hit row 7, "abx" hit nothing and cleared the selection, but foundRow_
    // kept 7, so going back to "ab" selects row 7 again and tests it.
    if (GetSelectedListItem(list_) < 0 && foundRow_ >= 0) SelectListRow(list_, foundRow_);
  } else {
    foundRow_ = -1;
  }
  const int row = FindListItem(list_, text, mode, params_.findMatch);
  if (row >= 0)
    showFindHit(row);
  else
    SelectListRow(list_, -1);
  findText_ = text;
}

void ListManagerDlg::findStep(int mode) {
  if (!layout_->ready || !params_.findMatch) return;
  const bool hadSelection = GetSelectedListItem(list_) >= 0;
  const int row = FindListItem(list_, findText_, mode, params_.findMatch);
  if (row >= 0) {
    showFindHit(row);
  } else if (hadSelection) {
    // Both directions wrap round to the starting row, so no hit means that no row fits at all.
    SelectListRow(list_, -1);
    list_->scrollToTop();
  }
}

// Answers the index of the first hit in the visiting order of `mode`, or -1 for an empty list, no
// match function or no hit. The order is built first so that the modes share one search loop.
int FindListItem(const RecordListView* list, const QString& text, int mode,
                 const std::function<int(const char16_t* text, const void* record)>& match) {
  const RecordListModel* rows = list->records();
  const int count = rows->count();
  if (count == 0 || !match) return -1;
  const int selected = GetSelectedListItem(list);
  const int start = selected < 0 ? 0 : selected;
  const std::u16string needle = text.toStdU16String();
  const auto matches = [&](int row) { return match(needle.c_str(), rows->rawRecordAt(row)) != 0; };
  // The rows in the order the mode visits them.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(count));
  switch (mode) {
    case kFindSelectedOnly:
      order.push_back(start);
      break;
    case kFindPrevious:
      // Of five rows with row 2 selected this visits 1, 0, 4, 3, 2, so the starting row comes
      // last.
      for (int row = start - 1; row >= 0; --row) order.push_back(row);
      for (int row = count - 1; row >= start; --row) order.push_back(row);
      break;
    case kFindNext:
      // The same case going forward: 3, 4, 0, 1, 2.
      for (int row = start + 1; row < count; ++row) order.push_back(row);
      for (int row = 0; row <= start && row < count; ++row) order.push_back(row);
      break;
    default:
      // Here the starting row comes first: 2, 3, 4, 0, 1.
      for (int row = start; row < count; ++row) order.push_back(row);
      for (int row = 0; row < start; ++row) order.push_back(row);
      break;
  }
  for (int row : order)
    if (matches(row)) return row;
  return -1;
}

// The dialog works on the caller's block and is destroyed on return, so `params` must outlive the
// call and holds the results afterwards.
int RunListDialog(QWidget* parent, ListDialogParams& params) {
  ListManagerDlg dialog(params, parent);
  return RunModal(dialog);
}

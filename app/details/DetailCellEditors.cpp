// The editor windows over the value cell and the keys and mouse presses of the list.
#include "details/DetailCellEditors.h"

#include "core/quantities/DecimalAmount.h"
#include "details/DetailFields.h"

#include "core/quantities/DimensionValue.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/dates/SystemTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/quantities/DimensionEntry.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"
#include "ui/editors/WholeCharacters.h"
#include "ui/editors/DigitsValidator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Counted from 0, so this is the second column. A mouse press opens an editor in this column
// alone, and place lays the editor over its cell.
constexpr int kEditedColumn = 1;

// A list editor: closing its drop-down takes the value.
class CellCombo : public QComboBox {
 public:
  CellCombo(QWidget* parent, std::function<void()> closed) : QComboBox(parent), closed_(std::move(closed)) {}
  void hidePopup() override {
    QComboBox::hidePopup();
    // The handler ends the edit, which discards this combo, so it waits until Qt has finished
    // closing the drop-down and is back in the event loop. With the combo as the timer's context,
    // a combo deleted meanwhile drops the call.
    if (closed_) QTimer::singleShot(0, this, [this] { closed_(); });
  }
  // Set after construction because the handler compares the combo's own pointer with combo_, and
  // that pointer does not exist until the combo does.
  void setClosedHandler(std::function<void()> closed) { closed_ = std::move(closed); }

 private:
  std::function<void()> closed_;
};

// Fills the whole-part edit and the fraction combo from one stored number. `value` stays 0 when
// the field cannot be read, and the metric question is put for this number alone, with 0 for the
// other three. The constant true lets buildEditor return the call directly.
bool FillDimensionPair(QLineEdit* edit, QComboBox* combo, const ListNode& row) {
  int32_t value = 0;
  ReadDetailNumber(row.kind, row.field, DetailRowRecord(row), &value);
  FillFractionCombo(edit, combo, AnyMetricDimension(uint32_t(value), 0, 0, 0), uint32_t(value));
  return true;
}

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

DetailCellEditing::DetailCellEditing(RecordListView* list, DetailsEditState* state, DetailEditServices services,
                                     std::function<DetailsContext()> context, std::function<void()> stateChanged)
    : QObject(list),
      list_(list),
      viewport_(list->viewport()),
      header_(list->header()),
      headerViewport_(list->header()->viewport()),
      state_(state),
      services_(std::move(services)),
      context_(std::move(context)),
      stateChanged_(std::move(stateChanged)) {
  // CellEditingOf finds this object by this name among the list's direct children. If the two
  // strings differ, the lookup gives null and BeginCellEdit opens nothing.
  setObjectName(QStringLiteral("DetailCellEditing"));
  // Keys arrive at the list itself, while mouse presses arrive at the viewports, so both the list
  // and its header are watched together with their viewports.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  list_->header()->viewport()->installEventFilter(this);
  list_->header()->installEventFilter(this);
}

// The editor's windows are children of the list's viewport and go with it; the list may
// already be half destroyed here, so nothing of it is touched.
DetailCellEditing::~DetailCellEditing() { ending_ = true; }

// The class has no Q_OBJECT, so its type does not narrow the search; the object name and the
// direct-child option do.
DetailCellEditing* CellEditingOf(const RecordListView* details2) {
  return details2 ? details2->findChild<DetailCellEditing*>(QStringLiteral("DetailCellEditing"),
                                                             Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// Sets CellEditOpen here because begin leaves that flag to its callers; listEvent does the same
// after its own calls. A row with a picker answers 0 even though the picker ran, so the flag stays
// unset for it.
int BeginCellEdit(RecordListView* details2, int row) {
  DetailCellEditing* editing = CellEditingOf(details2);
  if (!editing) return 0;
  SelectListRow(details2, row);
  const int opened = editing->begin(row);
  if (opened) {
    editing->state().CellEditOpen = true;
    editing->notifyStateChanged();
  }
  return opened;
}

// A pair has both controls: `combo` true gives its combo, false its edit. When the wanted kind is
// missing the search falls through to whichever control is open, and to the list itself when no
// editor is.
QWidget* DetailCellEditing::errorControl(bool combo) const {
  if (combo && combo_) return combo_;
  if (edit_) return edit_;
  if (combo_) return combo_;
  if (note_) return note_;
  if (time_) return time_;
  return list_;
}

// An open editor is ended before the row's rule is worked out, so the rule is based on the row as
// it stands after that value was taken. There is one set of control slots, which is why two
// editors cannot be open together.
int DetailCellEditing::begin(int row) {
  if (isOpen()) end(false);
  const DetailsContext context = context_();
  // Tested after the open editor was ended: with hideEmpty set no new editor opens, but the value
  // of the old one has been taken.
  if (context.hideEmpty) return 0;
  ListNode* node = DetailNodeAt(list_, row);
  if (!node || !node->record) return 0;
  const CellRule rule = DetailCellRule(list_, *node, *state_, services_, context.database);
  if (rule.editor == CellEditorKind::kNone) return 0;
  if (rule.editor == CellEditorKind::kPicker) {
    // A picker leaves the slots empty and isOpen false, so the answer is 0 and the callers do not
    // mark an edit as open.
    runPicker(row);
    return 0;
  }
  // Stored before the controls exist, because place reads row_, and the focus handling and
  // onCalendar read rule_ for as long as the editor is open.
  row_ = row;
  rule_ = rule;
  if (!buildEditor(rule, *node)) {
    // A failed build may leave host_ and a combo behind, for example when the filler answers 0.
    // Clearing the slots brings isOpen back to false.
    destroyEditor();
    row_ = -1;
    return 0;
  }
  place(rule);
  host_->show();
  // A pair has a combo too, but starts in its edit, so only a list editor drops down at once.
  if (combo_ && rule.editor == CellEditorKind::kList) {
    combo_->setFocus();
    combo_->showPopup();
    if (QWidget* popup = combo_->view()) {
      // The drop-down may be wider than the cell: a rule with dropWidth 250 gets at least 250
      // pixels even in a narrow column.
      if (popup->width() < rule.dropWidth) popup->setMinimumWidth(rule.dropWidth);
    }
  } else if (edit_) {
    edit_->setFocus();
    edit_->selectAll();
  } else if (note_) {
    note_->setFocus();
  } else if (time_) {
    time_->setFocus();
  }
  return 1;
}

// Creates the controls for the rule and loads them from the row's record copy. host_ is the
// outermost window in each case; a list or note control is its own host. A false answer can leave
// slots filled, and begin then calls destroyEditor.
bool DetailCellEditing::buildEditor(const CellRule& rule, ListNode& row) {
  const void* record = DetailRowRecord(row);
  const DetailsContext context = context_();
  QWidget* viewport = list_->viewport();
  const auto textOf = [&](int32_t field) {
    int capacity = 0;
    // The const_cast is needed because DetailTextColumn also serves writers; here the text is only
    // read. A field without a text column gives an empty string.
    const char16_t* text = DetailTextColumn(row.kind, field, const_cast<void*>(record), &capacity);
    return text ? QString::fromUtf16(text) : QString();
  };
  // A dose, cost or fee as its row shows it; the edit's limit grows to hold the whole text.
  const auto showAmount = [&](int32_t field) {
    int capacity = 0;
    const char16_t* amount = DetailTextColumn(row.kind, field, const_cast<void*>(record), &capacity);
    const QString text = amount ? DetailAmountText(row, amount) : QString();
    edit_->setMaxLength(std::max<int>(edit_->maxLength(), int(text.size())));
    edit_->setText(text);
  };
  const auto makeEdit = [&](QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(true);
    // A text limit includes the closing zero, so 256 allows 255 characters. A digits-only limit is
    // the number of digits itself, so 2 allows two digits. With limit 0 Qt's own maximum stays.
    if (rule.limit > 0) edit->setMaxLength(rule.digitsOnly ? rule.limit : rule.limit - 1);
    if (rule.digitsOnly) {
      edit->setValidator(NewDigitsValidator(edit));
      edit->setAlignment(Qt::AlignRight);
    } else {
      KeepCharactersWhole(edit);
    }
    edit->installEventFilter(this);
    return edit;
  };
  const auto hostWithLayout = [&] {
    auto* host = new QWidget(viewport);
    // The filled background hides the cell's text behind the editor.
    host->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    host->installEventFilter(this);
    return host;
  };
  const auto makeCombo = [&](QWidget* parent, bool listEditor) {
    auto* combo = new CellCombo(parent, {});
    // Only a list editor ends when its drop-down closes; the pair's combo gets no handler and the
    // pair stays open. Comparing with combo_ makes a late call from a replaced combo do nothing.
    if (listEditor) combo->setClosedHandler([this, combo] {
      if (combo_ == combo && !ending_) end(false);
    });
    combo->installEventFilter(this);
    return combo;
  };
  const auto fill = [&](QComboBox* combo) {
    switch (rule.filler) {
      case CellFiller::kMedicalInventory: {
        const auto* event = row.recordAs<EventRecord>();
        combo->addItem(Text(kTextYes));
        combo->addItem(Text(kTextNo));
        // Entry 0 is Yes and entry 1 is No, so the order of the two addItem calls matters. A row
        // without an event record shows No.
        combo->setCurrentIndex(event && event->AFID_MIN != 0 ? 0 : 1);
        return 1;
      }
      case CellFiller::kYesNo: {
        const auto* event = row.recordAs<EventRecord>();
        combo->addItem(Text(kTextYes));
        combo->addItem(Text(kTextNo));
        // CPTTYPE 1 shows Yes; any other number, or a missing record, shows No.
        combo->setCurrentIndex(event && event->CPTTYPE == 1 ? 0 : 1);
        return 1;
      }
      default:
        // The other fillers belong to the services. Without a fillCombo service the result is 0,
        // the build fails and no editor opens.
        return services_.fillCombo ? services_.fillCombo(combo, rule.filler, rule.fillerArg, row, context.database)
                                   : 0;
    }
  };

  switch (rule.editor) {
    case CellEditorKind::kText: {
      host_ = hostWithLayout();
      edit_ = makeEdit(host_);
      host_->layout()->addWidget(edit_);
      // This field is read as a number, so it takes its own path and is turned into digits before
      // it goes into the edit.
      if (row.kind == kRowBreedingResult && row.field == kBreedingResultBits.STILLBORN) {
        int32_t number = 0;
        ReadDetailNumber(row.kind, row.field, record, &number);
        edit_->setText(DigitsFieldText(number));
      } else if (IsDetailAmount(row.kind, row.field)) {
        showAmount(row.field);
      } else {
        edit_->setText(textOf(row.field));
      }
      return true;
    }
    case CellEditorKind::kList: {
      auto* combo = makeCombo(viewport, true);
      host_ = combo;
      combo_ = combo;
      if (!fill(combo)) return false;
      // Sorted only after filling. The combo holds its current entry by a persistent index, so the
      // chosen entry stays chosen when the sort moves it.
      if (rule.sorted) combo->model()->sort(0);
      return true;
    }
    case CellEditorKind::kNote: {
      note_ = new QPlainTextEdit(viewport);
      note_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      // Tab moves the focus out of the note instead of inserting a tab, and losing the focus ends
      // a note editor with its value taken.
      note_->setTabChangesFocus(true);
      note_->setPlainText(textOf(row.field));
      note_->installEventFilter(this);
      host_ = note_;
      return true;
    }
    case CellEditorKind::kDate: {
      host_ = hostWithLayout();
      edit_ = makeEdit(host_);
      edit_->setText(FormatStoredDate(textOf(row.field), kDateLongWords | (IsRegionalDateDisplay() ? uint32_t(kDateNumeric) : 0u)));
      calendar_ = new QToolButton(host_);
      calendar_->setIcon(IconForBitmap(283));
      calendar_->setToolTip(QStringLiteral("<b>%1</b><br>%2")
                                .arg(Text(kTextCalendar), Text(kTextSelectTheDateFromACalendar)));
      // Pressing the button leaves the focus in the edit.
      calendar_->setFocusPolicy(Qt::NoFocus);
      connect(calendar_, &QToolButton::pressed, calendar_, [b = calendar_] { b->setIcon(IconForBitmap(282)); });
      connect(calendar_, &QToolButton::released, calendar_, [b = calendar_] { b->setIcon(IconForBitmap(283)); });
      connect(calendar_, &QToolButton::clicked, this, [this] { onCalendar(); });
      host_->layout()->addWidget(edit_);
      host_->layout()->addWidget(calendar_);
      return true;
    }
    case CellEditorKind::kPair: {
      host_ = hostWithLayout();
      edit_ = makeEdit(host_);
      auto* combo = makeCombo(host_, false);
      combo_ = combo;
      host_->layout()->addWidget(edit_);
      host_->layout()->addWidget(combo);
      if (row.kind == kRowCharacteristic) {
        // A length's whole part and its fraction read left to right in every language.
        host_->setLayoutDirection(Qt::LeftToRight);
        // Fills the edit and the combo together from one number, so the rule's filler is not
        // called for a characteristic.
        return FillDimensionPair(edit_, combo, row);
      }
      showAmount(row.field);
      if (!fill(combo)) return false;
      if (rule.sorted) combo->model()->sort(0);
      // Choosing the empty entry clears the amount.
      connect(combo, &QComboBox::activated, edit_, [this, combo] {
        if (edit_ && combo->currentText().isEmpty()) edit_->clear();
      });
      return true;
    }
    case CellEditorKind::kTime: {
      host_ = hostWithLayout();
      timeCheck_ = new QCheckBox(host_);
      time_ = new QTimeEdit(host_);
      time_->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
      time_->installEventFilter(this);
      timeCheck_->installEventFilter(this);
      host_->layout()->addWidget(timeCheck_);
      host_->layout()->addWidget(time_.data());
      int32_t stored = 0;
      ReadDetailNumber(row.kind, row.field, record, &stored);
      SystemTime at{};
      // A stored 0 means no time: the box is unchecked and the time edit disabled. A non-zero
      // number that cannot be unpacked still checks the box, with the edit at its default time.
      if (stored != 0 && UnpackTime(stored, &at)) time_->setTime(DateTimeOf(at).time());
      timeCheck_->setChecked(stored != 0);
      time_->setEnabled(stored != 0);
      // Connected after the starting state was set, which is why the line above has to enable or
      // disable the time edit by hand.
      connect(timeCheck_, &QCheckBox::toggled, time_, &QWidget::setEnabled);
      return true;
    }
    default: return false;
  }
}

// Puts the editor at the value cell's left edge and stretches it to the right edge of the
// viewport, with a minimum width. A note covers the full height of the viewport; the others cover
// their row plus 2 pixels above and below, so a 20 pixel row gets a 24 pixel editor.
void DetailCellEditing::place(const CellRule& rule) {
  const QModelIndex index = list_->records()->index(row_, kEditedColumn);
  QRect cell = list_->visualRect(index);
  QWidget* viewport = list_->viewport();
  if (rule.editor == CellEditorKind::kNote) {
    host_->setGeometry(cell.left(), 0, std::max(viewport->width() - cell.left(), 60), viewport->height());
    return;
  }
  const int width = std::max(viewport->width() - cell.left(), 40);
  host_->setGeometry(cell.left(), cell.top() - 2, width, cell.height() + 4);
  if (calendar_) calendar_->setFixedSize(cell.height() + 4, cell.height() + 4);
  if (rule.editor == CellEditorKind::kPair && edit_ && combo_) {
    int editWidth = rule.editWidth;
    int comboWidth = rule.comboWidth;
    if (width < rule.editWidth + rule.comboWidth) {
      // With widths 125 and 125, a space of 200 gives the edit 125 and the combo 75. A space of
      // 150 is below 125 + 60, so each gets 75.
      editWidth = width < rule.editWidth + 60 ? width / 2 : rule.editWidth;
      comboWidth = width - editWidth;
    }
    edit_->setFixedWidth(editWidth);
    combo_->setFixedWidth(comboWidth);
    // The open drop-down keeps the rule's full width even when the combo itself was narrowed.
    combo_->view()->setMinimumWidth(rule.comboWidth);
  }
}

// Also answers 1 when nothing is open or an end is already running, so it may be called without
// asking first. CellEditOpen is cleared before the notification, so the listener sees the edit as
// closed.
int DetailCellEditing::end(bool cancel) {
  if (!isOpen() || ending_) return 1;
  // Taking the value and removing the controls can move the focus or close a drop-down. While this
  // is set, the handlers for those events do not call end again.
  ending_ = true;
  // Must come before destroyEditor, which empties the slots that hold the controls.
  if (!cancel) takeValue();
  destroyEditor();
  row_ = -1;
  ending_ = false;
  list_->records()->refreshAll();
  state_->CellEditOpen = false;
  list_->setFocus();
  notifyStateChanged();
  return 1;
}

void DetailCellEditing::destroyEditor() {
  // Each slot is emptied before its window goes, so a focus change while it goes ends
  // nothing a second time.
  QPointer<QWidget> windows[] = {calendar_.data(), timeCheck_.data(), combo_.data(), edit_.data(), note_.data(),
                                 time_.data(), host_.data()};
  calendar_ = nullptr;
  timeCheck_ = nullptr;
  combo_ = nullptr;
  edit_ = nullptr;
  note_ = nullptr;
  time_ = nullptr;
  host_ = nullptr;
  // A list or note editor stands in the array twice, as control and as host. The second pass is
  // harmless, since deleteLater may be called again.
  for (QPointer<QWidget>& window : windows) {
    if (!window) continue;
    window->removeEventFilter(this);
    if (window->parentWidget() && window->parentWidget() != list_->viewport()) continue;  // goes with its host
    window->hide();
    // Deferred because end is often reached from an event of this very window, which must outlive
    // its handler.
    window->deleteLater();
  }
}

// The limits are copied to locals because the calendar receives pointers into their text; an empty
// limit is passed as null. A chosen date ends the edit at once and is taken, while no choice
// leaves the editor as it was.
void DetailCellEditing::onCalendar() {
  if (!edit_) return;
  QString text = LeftWhole(edit_->text(), 256);
  const QString earliest = rule_.earliest;
  const QString latest = rule_.latest;
  const int chosen = ShowCalendar(list_->window(), text, nullptr,
                                  earliest.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(earliest.utf16()), 0,
                                  latest.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(latest.utf16()), 0);
  // The editor may have closed while the calendar was up, so the guarded pointer is tested again.
  if (chosen && edit_) {
    edit_->setText(text);
    end(false);
  }
}

bool DetailCellEditing::editorKey(QObject* watched, QKeyEvent* key) {
  const bool enter = IsEnter(key);
  const bool escape = key->key() == Qt::Key_Escape;
  if (!enter && !escape) return false;
  if (watched == note_.data()) {
    if (!escape) return false;  // Enter is a new line in a note
    end(true);
    return true;
  }
  if (watched == combo_.data() && combo_->view()->isVisible()) return false;  // the drop-down's own keys
  // Escape drops the value and Enter takes it.
  end(escape);
  return true;
}

// Events of the list and header go to listEvent even with no editor open, because they are what
// opens one. Events of the editor's controls count only while an editor is open and not ending.
bool DetailCellEditing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ || watched == viewport_ || watched == header_ || watched == headerViewport_)
    return listEvent(watched, event) || QObject::eventFilter(watched, event);
  if (!isOpen() || ending_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      if (editorKey(watched, static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The editor wants Enter and Escape before any dialog button does.
      if (IsEnter(key) || key->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // editorKey then handles.
        event->accept();
        return true;
      }
      break;
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Opening a drop-down or context menu takes the focus for a popup, which does not count as
      // leaving the editor.
      if (reason == Qt::PopupFocusReason) break;
      // List and note editors end when they lose the focus; the others stay open.
      const bool ownsFocus = (watched == combo_.data() && rule_.editor == CellEditorKind::kList) || watched == note_.data();
      if (ownsFocus) {
        // The new focus widget is not settled during FocusOut, so the decision is put off to the
        // event loop. By then the editor may be gone, or the focus may be back inside the host or
        // in the drop-down; in those cases nothing ends.
        QTimer::singleShot(0, this, [this, w = QPointer<QObject>(watched)] {
          if (!w || !isOpen() || ending_) return;
          QWidget* focus = QApplication::focusWidget();
          if (focus && (focus == host_ || host_->isAncestorOf(focus))) return;
          if (combo_ && combo_->view()->isVisible()) return;
          end(false);
        });
      }
      break;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

bool DetailCellEditing::listEvent(QObject* watched, QEvent* event) {
  const bool header = watched == header_ || watched == headerViewport_;
  if (header) {
    // A press on the header starts a resize or a drag: the open editor's value is taken.
    if (event->type() == QEvent::MouseButtonPress && isOpen()) end(false);
    // False lets the header go on with its own handling of the press.
    return false;
  }
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsEnter(key)) {
        // The editor opens on release, not on press, so a held key's repeats do not reach the new
        // editor and end it. The flag also ignores a release whose press went elsewhere: Enter
        // that closes an editor gives the focus to the list, and its release must not reopen the
        // cell.
        enterDown_ = true;
        return true;
      }
      return key->key() == Qt::Key_Escape;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsEnter(key) && enterDown_ && !key->isAutoRepeat()) {
        enterDown_ = false;
        const int row = GetSelectedListItem(list_);
        if (row >= 0 && begin(row)) {
          state_->CellEditOpen = true;
          notifyStateChanged();
        }
        return true;
      }
      return false;
    }
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsEnter(key) || key->key() == Qt::Key_Escape) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // indexAt needs viewport coordinates, so presses delivered to the list itself are left
      // alone.
      if (watched != viewport_) return false;
      // Comes before the button and column tests: any press in the viewport takes the open value,
      // also a right click or one beside the value column.
      if (isOpen()) end(false);
      if (mouse->button() != Qt::LeftButton) return false;
      const QModelIndex index = list_->indexAt(mouse->position().toPoint());
      if (!index.isValid() || index.column() != kEditedColumn) return false;
      SelectListRow(list_, index.row());
      if (begin(index.row())) {
        state_->CellEditOpen = true;
        notifyStateChanged();
        // The press is kept from the list once an editor is open. When none opened, or a picker
        // ran, the list handles it as usual.
        return true;
      }
      return false;
    }
    case QEvent::Close: return true;
    default: return false;
  }
}

int RefuseDetailField(QWidget* window, RecordListView* details2, int row, bool reopen, bool combo,
                      const QString& title, const QString& text) {
  SelectListRow(details2, row);
  // Done before the reopening, which moves the focus on into the editor.
  details2->setFocus();
  DetailCellEditing* editing = CellEditingOf(details2);
  if (reopen && editing && BeginCellEdit(details2, row)) {
    QWidget* field = editing->errorControl(combo);
    // errorControl falls back to another control when there is no combo, so the drop-down style is
    // used only if a combo really came back.
    const bool dropDown = combo && qobject_cast<QComboBox*>(field) != nullptr;
    ShowFieldError(window, field, dropDown ? kFieldDropDownList : kFieldPlain, title, text);
  } else {
    ShowFieldError(window, details2, kFieldPlain, title, text);
  }
  return 0;
}

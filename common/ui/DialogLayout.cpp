#include "ui/DialogLayout.h"

#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "ui/desktop/Help.h"
#include "ui/desktop/WindowPlacing.h"
#include "ui/editors/WholeCharacters.h"
#include "ui/FocusShown.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/TextFitting.h"

#include "TWACMisc.h"

#include <QGuiApplication>
#include <QScreen>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

const char* const kLayoutProperty = "acreDialogLayout";

QString ToolTipText(const char16_t* tip, const char16_t* title) {
  const QString tipText = QString::fromUtf16(tip);
  const QString titleText = QString::fromUtf16(title);
  if (titleText.isEmpty()) return tipText;
  return QStringLiteral("<p style='white-space:pre'><b>%1</b></p>%2")
      .arg(titleText.toHtmlEscaped(), tipText.toHtmlEscaped());
}

void CreateTipHook(void* dialog, void** tipSlot, int controlId, const char16_t* tip, const char16_t* title) {
  DialogLayout* layout = DialogLayout::Of(static_cast<QWidget*>(dialog));
  QWidget* control = layout ? layout->control(controlId) : nullptr;
  if (!control) return;
  control->setToolTip(ToolTipText(tip, title));
  if (tipSlot) *tipSlot = control;
}

void SetProgressHook(void* progressBar, int percent) {
  auto* bar = static_cast<QProgressBar*>(progressBar);
  bar->setRange(0, 100);
  bar->setValue(percent);
}

}  // namespace

bool AnchorGrowsWidth(int anchor) {
  return anchor == kAnchorGrow || anchor == kAnchorGrowWidth || anchor == kAnchorBottomGrowWidth;
}

bool AnchorGrowsHeight(int anchor) {
  return anchor == kAnchorGrow || anchor == kAnchorGrowHeight || anchor == kAnchorRightGrowHeight;
}

void InstallUiHooks() {
  static const TWACMiscUiHooks hooks{&CreateTipHook, &SetProgressHook};
  static std::once_flag once;
  std::call_once(once, [] { fnSetUiHooks(&hooks); });
}

DialogLayout::DialogLayout(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  InstallUiHooks();
  ShowKeyboardFocus();
  dialog_->setProperty(kLayoutProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  dialog_->installEventFilter(this);
  placing_ = new WindowPlacing(dialog_);
  placing_->setParent(this);
  placing_->frameKnown = [this](const QMargins& frame) { growToOwnFrame(frame); };
}

DialogLayout::~DialogLayout() {
  placing_->flush();
  setWaitCursor(false);
  if (dialog_) {
    dialog_->removeEventFilter(this);
    dialog_->setProperty(kLayoutProperty, QVariant());
  }
}

DialogLayout* DialogLayout::Of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant value = w->property(kLayoutProperty);
    if (value.isValid()) return qobject_cast<DialogLayout*>(value.value<QObject*>());
    if (w->isWindow()) break;
  }
  return nullptr;
}

void MarkDialogChanged(const QWidget* widget) {
  if (DialogLayout* layout = DialogLayout::Of(widget)) layout->changed = true;
}

// ---- Controls ----

int DialogLayout::registerControl(int id, QWidget* control, int anchor) {
  if (!control) return static_cast<int>(controls_.size());
  // A read-only box shows a text the program wrote there: all of it, whatever its length.
  // A box cut at its length keeps no half of a character.
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    KeepReadOnlyTextWhole(edit);
    KeepCharactersWhole(edit);
  }
  if (anchor != kAnchorNone) {
    QSizePolicy policy = control->sizePolicy();
    policy.setHorizontalPolicy(AnchorGrowsWidth(anchor) ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    policy.setVerticalPolicy(AnchorGrowsHeight(anchor) ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    control->setSizePolicy(policy);
  }
  for (ControlSlot& slot : controls_) {
    if (slot.id == id) {
      slot.widget = control;
      slot.anchor = anchor;
      return static_cast<int>(controls_.size());
    }
  }
  controls_.push_back(ControlSlot{id, control, anchor});
  return static_cast<int>(controls_.size());
}

QWidget* DialogLayout::findControl(int id) const {
  for (const ControlSlot& slot : controls_)
    if (slot.id == id) return slot.widget;
  return nullptr;
}

void DialogLayout::failControlLookup(int id, const char* expectedType, const QWidget* found) const {
  const QByteArray dialogName = dialog_ ? dialog_->objectName().toUtf8() : QByteArray();
  if (found)
    std::fprintf(stderr, "Control %d of dialog '%s' is a %s, not a %s\n", id, dialogName.constData(),
                 found->metaObject()->className(), expectedType);
  else
    std::fprintf(stderr, "Control %d of dialog '%s' is not registered (a %s was expected)\n", id,
                 dialogName.constData(), expectedType);
  std::fflush(stderr);
  std::abort();
}

int DialogLayout::controlId(const QWidget* control) const {
  for (const ControlSlot& slot : controls_)
    if (slot.widget == control) return slot.id;
  return 0;
}

// ---- Size ----

// A scroll area that asks for what its contents need: where they fit, the window is laid
// out as without it; a window made smaller than them squeezes the area, which scrolls.
namespace {
class FittingScrollArea : public QScrollArea {
 public:
  explicit FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab goes to the controls inside, which the area scrolls into view; the area itself,
    // which shows no focus, is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    // The contents show on the window's own background, as they did before they scrolled.
    viewport()->setAutoFillBackground(false);
    // The control that takes the focus comes into view, however it came: the area's own
    // scrolling follows only Tab pressed inside it, not Tab from the buttons beside it, a
    // mnemonic or the program. A click lands on what the user already sees.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && widget() && widget()->isAncestorOf(now) && QGuiApplication::mouseButtons() == Qt::NoButton)
        ensureWidgetVisible(now);
    });
  }
  QSize sizeHint() const override { return withFrame(widget() ? widget()->sizeHint() : QScrollArea::sizeHint()); }
  QSize minimumSizeHint() const override {
    return withFrame(widget() ? widget()->minimumSizeHint() : QScrollArea::minimumSizeHint());
  }
  // Contents put into the area because they are taller than the window can be: its
  // scroll bar takes room beside them, which they would otherwise lose in width.
  void reserveScrollBar() {
    reserveBar_ = true;
    updateGeometry();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Contents that change what they need tell the window's layout through the area.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  QSize withFrame(QSize size) const {
    const int bar = reserveBar_ ? verticalScrollBar()->sizeHint().width() : 0;
    return size + QSize(2 * frameWidth() + bar, 2 * frameWidth());
  }

  bool reserveBar_ = false;
};
}  // namespace

void DialogLayout::captureInitialSize() {
  if (initialCaptured_) return;
  initialCaptured_ = true;
  dialog_->ensurePolished();
  yieldToScreen();
  if (QLayout* layout = dialog_->layout()) layout->activate();
  if (!dialog_->testAttribute(Qt::WA_Resized)) dialog_->adjustSize();
  // A window whose contents scroll opens as large as they ask where its screen has room,
  // not within the two thirds of its screen the toolkit keeps a new window to; a default
  // size given in code is the least it opens at, never less than they ask.
  if (QLayout* layout = dialog_->layout(); layout && dialog_->isWindow() && dialog_->findChild<QScrollArea*>()) {
    layout->activate();
    QSize wants = layout->totalSizeHint().expandedTo(dialog_->size());
    if (layout->hasHeightForWidth()) wants.setHeight(std::max(layout->totalHeightForWidth(wants.width()), dialog_->height()));
    wantedSize_ = wants;
    const QRect room = RoomForWindow(dialog_);
    if (room.isValid()) wants = wants.boundedTo(room.size());
    if (wants != dialog_->size()) dialog_->resize(dialog_->size().expandedTo(wants));
  }
  if (pinnedToContents_) pinnedSize_ = pinnedContentsSize();
  initialSize_ = dialog_->size();
  // A window opens within its screen, however much its contents ask for: what does not
  // fit is squeezed or scrolls (ScrollWhenSqueezed), and the buttons stay in reach.
  const QRect room = RoomForWindow(dialog_);
  if (room.isValid()) initialSize_ = initialSize_.boundedTo(room.size());
  applyMinimum();
  if (dialog_->size() != initialSize_) dialog_->resize(initialSize_);
  widenToListColumns();
}

// How much wider `view` must be to show its columns whole: the widths they were given,
// the last one (which stretches over what the others leave) as wide as its title and
// texts, and room for its frame and its vertical scroll bar.
static int ColumnsShortfall(const QTreeView* view) {
  const QHeaderView* head = view->header();
  int last = -1;
  for (int visual = head->count() - 1; visual >= 0 && last < 0; --visual)
    if (!head->isSectionHidden(head->logicalIndex(visual))) last = head->logicalIndex(visual);
  if (last < 0) return 0;
  int others = 0;
  for (int logical = 0; logical < head->count(); ++logical)
    if (logical != last && !head->isSectionHidden(logical)) others += head->sectionSize(logical);
  const int inside = view->width() - 2 * view->frameWidth();
  const int bar = view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                      ? 0
                      : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  const int lastSize = head->sectionSize(last);
  if (!head->stretchLastSection()) return others + lastSize + bar - inside;
  const auto* items = static_cast<const QAbstractItemView*>(view);
  const int ownLast = std::max(head->sectionSizeHint(last), items->sizeHintForColumn(last));
  // Columns that fit are stretched to the list's width, which says nothing of the last
  // one's own; columns that do not keep the last at its own width.
  if (others + lastSize <= inside) return others + ownLast + bar - inside;
  return others + std::max(ownLast, lastSize) + bar - inside;
}

// A window opens within two thirds of its screen's width, which can leave a list's last
// columns behind a sideways scroll bar while the screen has room: it opens wide enough to
// show them, as far as its screen allows. Only the opening size grows: a size the user
// saved, and the least the window can be made, stay as they were.
void DialogLayout::widenToListColumns() {
  QLayout* layout = dialog_->layout();
  if (!layout || !dialog_->isWindow() || !resizableWidth_) return;
  const QRect room = RoomForWindow(dialog_);
  if (!room.isValid() || dialog_->width() >= room.width()) return;
  layout->invalidate();
  layout->activate();
  int shortfall = 0;
  for (const QTreeView* view : dialog_->findChildren<QTreeView*>())
    if (view->isVisibleTo(dialog_)) shortfall = std::max(shortfall, ColumnsShortfall(view));
  if (shortfall <= 0) return;
  dialog_->resize(std::min(dialog_->width() + shortfall, room.width()), dialog_->height());
}

QSize DialogLayout::initialSize() {
  captureInitialSize();
  return initialSize_;
}

void DialogLayout::applyMinimum() {
  if (!initialCaptured_) return;
  const bool explicitSet = explicitMinimum_.width() > 0 && explicitMinimum_.height() > 0;
  // A page inside a tab or a frame is sized by its container; pinning it to the size it
  // happened to have when first shown would push it past the container's edge.
  if (!dialog_->isWindow() && !explicitSet) return;
  QSize minimum = explicitSet ? explicitMinimum_ : pinnedToContents_ ? pinnedSize_ : initialSize_;
  // Never larger than the screen it opens on: the user can always make it fit.
  const QRect room = RoomForWindow(dialog_);
  if (room.isValid()) minimum = minimum.boundedTo(room.size());
  dialog_->setMinimumSize(minimum);
  // A pinned window grows no larger than its contents, and shrinks only where its screen
  // is smaller than they are.
  const QSize largest = pinnedToContents_ ? pinnedSize_.expandedTo(minimum) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  dialog_->setMaximumSize(resizableWidth_ ? largest.width() : minimum.width(),
                          resizableHeight_ ? largest.height() : minimum.height());
}

// A push button, or a row or column that holds one: what finishes the window's task.
static bool HoldsPushButton(QLayoutItem* item) {
  if (QWidget* widget = item->widget())
    return qobject_cast<QPushButton*>(widget) || qobject_cast<QDialogButtonBox*>(widget);
  if (QLayout* layout = item->layout())
    for (int i = 0; i < layout->count(); ++i)
      if (HoldsPushButton(layout->itemAt(i))) return true;
  return false;
}

// Moves what `window` lays out into an area that scrolls, all but its row of buttons
// (the last item of a box layout that holds push buttons), which stays in view beside it.
static void ScrollAllButButtons(QWidget* window) {
  auto* box = qobject_cast<QBoxLayout*>(window->layout());
  if (!box || box->count() < 2 || !HoldsPushButton(box->itemAt(box->count() - 1))) {
    ScrollWhenSqueezed(window);
    if (auto* area = window->findChild<FittingScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) area->reserveScrollBar();
    return;
  }
  auto* contents = new QBoxLayout(box->direction());
  contents->setContentsMargins(0, 0, 0, 0);
  contents->setSpacing(box->spacing());
  while (box->count() > 1) {
    const int stretch = box->stretch(0);
    QLayoutItem* item = box->takeAt(0);
    if (QLayout* nested = item->layout()) {
      contents->addLayout(nested, stretch);
    } else {
      contents->addItem(item);
      contents->setStretch(contents->count() - 1, stretch);
    }
  }
  QScrollArea* area = ScrollingArea(contents, window);
  static_cast<FittingScrollArea*>(area)->reserveScrollBar();
  box->insertWidget(0, area, 1);
}

// The pages of the window's tabs that do not scroll yet are put into areas that do;
// answers whether there was one.
static bool ScrollTabPages(QWidget* window) {
  bool any = false;
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      if (!page || !page->layout() || !page->findChildren<QScrollArea*>().isEmpty()) continue;
      ScrollWhenSqueezed(page);
      if (auto* area = page->findChild<FittingScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) area->reserveScrollBar();
      any = true;
    }
  }
  return any;
}

void DialogLayout::yieldToScreen() {
  QLayout* layout = dialog_->layout();
  if (!layout || !dialog_->isWindow()) return;
  // A layout that pins the window to its contents' size would hold it there past the
  // screen's edge: the window keeps that size itself (applyMinimum), where it fits.
  if (layout->sizeConstraint() == QLayout::SetFixedSize) {
    layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    pinnedToContents_ = true;
  }
  layout->activate();
  const QRect room = RoomForWindow(dialog_);
  if (!room.isValid()) return;
  const QSize needs = layout->totalMinimumSize();
  if (needs.width() <= room.width() && needs.height() <= room.height()) return;
  // A window that scrolls a part of its own already chose what scrolls.
  for (const QScrollArea* area : dialog_->findChildren<QScrollArea*>())
    if (dynamic_cast<const FittingScrollArea*>(area)) return;
  // What cannot shrink with the window scrolls instead of being squeezed: the pages of its
  // tabs, or else all of it but its buttons. The controls move into the areas; the order
  // the Tab key goes through them and the focus stay as they were.
  std::vector<QPointer<QWidget>> tabOrder;
  for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_; w = w->nextInFocusChain()) tabOrder.emplace_back(w);
  const QPointer<QWidget> focus = dialog_->focusWidget();
  std::vector<QPointer<QWidget>> showing;
  for (QWidget* w : dialog_->findChildren<QWidget*>())
    if (!w->isHidden()) showing.emplace_back(w);
  if (!ScrollTabPages(dialog_)) ScrollAllButButtons(dialog_);
  // Once the window exists (it yields as it shows), the toolkit hides a control given a
  // new parent, and a new area until it is shown: the layout would measure them as
  // nothing until they showed a moment later, and the window would open that small.
  for (const QPointer<QWidget>& w : showing)
    if (w && w->isHidden()) w->setVisible(true);
  // What each area asks for now reaches the window's layout at once, through every
  // widget between them, rather than once the events saying so come.
  for (FittingScrollArea* area : dialog_->findChildren<FittingScrollArea*>()) {
    area->setVisible(true);
    for (QWidget* w = area; w && w != dialog_; w = w->parentWidget()) w->updateGeometry();
  }
  QWidget* previous = nullptr;
  for (const QPointer<QWidget>& w : tabOrder) {
    if (!w || !dialog_->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  if (focus && dialog_->isAncestorOf(focus)) focus->setFocus();
  layout->activate();
}

// ---- Tab order ----

namespace {

// The widgets the Tab key reaches, in the order `layout` reads: along each row or column
// of a box (a row of a right-to-left window reads from its right), row by row and then
// column by column in a grid or a form, into the widgets that hold layouts of their own.
class ReadingOrder {
 public:
  explicit ReadingOrder(QWidget* window) {
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) chain_.push_back(w);
  }

  void addLayout(QLayout* layout) {
    std::vector<std::pair<std::pair<int, int>, QLayoutItem*>> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* form = qobject_cast<QFormLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
      std::pair<int, int> at{0, i};
      if (grid) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        // What spans several rows beside others (a column of buttons at their right) comes
        // after them; at the start of the rows, before them.
        at = {column == 0 ? row : row + rows - 1, column};
      } else if (form) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(i, &row, &role);
        at = {row, int(role)};
      }
      items.emplace_back(at, layout->itemAt(i));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, item] : items) {
      if (QLayout* nested = item->layout()) addLayout(nested);
      else if (QWidget* widget = item->widget()) addWidget(widget);
    }
  }

  const std::vector<QWidget*>& order() const { return order_; }

 private:
  void addWidget(QWidget* widget) {
    if (widget->isWindow()) return;
    if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget()) {
      add(area);
      addWidget(area->widget());
      return;
    }
    // The tabs, then each page as it is laid out: Tab skips the hidden pages, so the
    // cycle goes from the tabs through the page in front to what follows the tabs.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      addHandingOn(tabs, tabs->tabBar());
      for (int i = 0; i < tabs->count(); ++i) addHolder(tabs->widget(i));
      return;
    }
    // A box that only holds controls: those in its own order.
    const QMetaObject* kind = widget->metaObject();
    const bool holder = kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
                        kind == &QGroupBox::staticMetaObject;
    if (holder && widget->layout()) {
      addHolder(widget);
      return;
    }
    // A control; one that hands its focus to a part of its own (a calendar's table), as
    // addHandingOn places it; or a control made of others (a picker's edit and button),
    // those as it chains them.
    if (QWidget* proxy = widget->focusProxy(); proxy && widget->isAncestorOf(proxy)) {
      addHandingOn(widget, proxy);
      return;
    }
    if (widget->focusPolicy() & Qt::TabFocus) {
      add(widget);
      return;
    }
    for (QWidget* part : chain_)
      if (widget->isAncestorOf(part)) add(part);
  }

  // A control that hands the focus to `part` of its own (the tabs to their bar). Tab
  // stops at the control itself wherever it lies in the chain and goes on to the part:
  // the part moved alone would leave the control behind as a stop out of place. Moved,
  // the control takes along the parts that follow it in the chain; where something else
  // lies between them, the part is moved instead.
  void addHandingOn(QWidget* control, QWidget* part) {
    while (QWidget* deeper = part->focusProxy()) part = deeper;
    const auto at = std::find(chain_.begin(), chain_.end(), control);
    const auto partAt = std::find(at, chain_.end(), part);
    const bool followed = (control->focusPolicy() & Qt::TabFocus) && partAt != chain_.end() &&
                          std::all_of(at + 1, partAt, [control](QWidget* w) { return control->isAncestorOf(w); });
    if (!followed) {
      add(part);
      return;
    }
    if (!(part->focusPolicy() & Qt::TabFocus)) return;
    if (std::find(order_.begin(), order_.end(), control) == order_.end()) order_.push_back(control);
  }

  // A widget that holds controls in a layout: those as the layout reads, then any it
  // holds outside the layout as they were chained.
  void addHolder(QWidget* holder) {
    add(holder);
    if (holder->layout()) addLayout(holder->layout());
    for (QWidget* part : chain_)
      if (holder->isAncestorOf(part) && !insideAnother(part, holder)) add(part);
  }

  // Whether `part` is a part of a control inside `holder` (a drop-down's edit).
  static bool insideAnother(const QWidget* part, const QWidget* holder) {
    for (QWidget* up = part->parentWidget(); up && up != holder; up = up->parentWidget())
      if ((up->focusPolicy() & Qt::TabFocus) || up->focusProxy()) return true;
    return false;
  }

  void add(QWidget* widget) {
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()) return;
    if (std::find(order_.begin(), order_.end(), widget) == order_.end()) order_.push_back(widget);
  }

  std::vector<QWidget*> chain_;
  std::vector<QWidget*> order_;
};

}  // namespace

void DialogLayout::orderTabLikeLayout() {
  QLayout* layout = dialog_->layout();
  if (!layout || !dialog_->isWindow()) return;
  ReadingOrder reading(dialog_);
  reading.addLayout(layout);
  const std::vector<QWidget*>& order = reading.order();
  if (order.size() < 2) return;
  // The stops of the chain from the first of `order` on, as Tab goes through them.
  const auto stops = [&] {
    std::vector<QWidget*> found;
    for (QWidget* w = order.front(); w && found.size() <= order.size() * 2; w = w->nextInFocusChain()) {
      if (!found.empty() && w == order.front()) break;
      if (std::find(order.begin(), order.end(), w) != order.end()) found.push_back(w);
    }
    return found;
  };
  std::vector<QWidget*> before;
  for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) before.push_back(w);
  const auto chain = [](const std::vector<QWidget*>& widgets) {
    for (size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
  };
  chain(order);
  // The toolkit moves a control together with the parts it chains after it; where that
  // leaves the chain other than the layout reads, the order the window made stays.
  if (stops() != order) chain(before);
}

QSize DialogLayout::pinnedContentsSize() const {
  const QSize contents = dialog_->layout()->totalSizeHint();
  // At a fractional scale the window system's whole pixels, turned back into the
  // program's, may come out a pixel short of the size asked for: a window pinned to its
  // contents would squeeze them by that pixel (a calendar's last row of days cut in
  // half). A pixel more each way keeps them whole.
  const QScreen* screen = ScreenOfWindow(dialog_);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  return ratio != std::floor(ratio) ? contents + QSize(1, 1) : contents;
}

void DialogLayout::followContents() {
  followPending_ = false;
  QLayout* layout = dialog_->layout();
  if (!layout || !pinnedToContents_) return;
  layout->activate();
  const QSize hint = pinnedContentsSize();
  if (hint == pinnedSize_) return;
  pinnedSize_ = hint;
  applyMinimum();
  const QRect room = RoomForWindow(dialog_);
  dialog_->resize(room.isValid() ? hint.boundedTo(room.size()) : hint);
  if (dialog_->isVisible()) KeepInRoom(dialog_);
}


void DialogLayout::setMinimumSize(QSize minimum) {
  explicitMinimum_ = minimum;
  applyMinimum();
}

void DialogLayout::setResizable(bool width, bool height) {
  resizableWidth_ = width;
  resizableHeight_ = height;
  applyMinimum();
}

QScrollArea* ScrollingArea(QLayout* contents, QWidget* parent) {
  auto* area = new FittingScrollArea(parent);
  // The contents keep the margins and spacing they had where they were.
  const QMargins margins = contents->contentsMargins();
  const int spacing = contents->spacing();
  auto* holder = new QWidget;
  holder->setLayout(contents);
  contents->setContentsMargins(margins);
  contents->setSpacing(spacing);
  area->setWidget(holder);
  return area;
}

void ScrollWhenSqueezed(QWidget* page) {
  QLayout* contents = page->layout();
  if (!contents) return;
  // The page keeps its place (a tab's widget stays the page); its layout moves into the area.
  QScrollArea* area = ScrollingArea(contents, page);
  auto* fill = new QVBoxLayout(page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(area);
}

// ---- Placement ----

void DialogLayout::restorePlacement(const QString& name) {
  restorePlacement(name + QStringLiteral("Size"), name + QStringLiteral("Pos"), name + QStringLiteral("Maximized"));
}

void DialogLayout::restorePlacement(const QString& sizeValueName, const QString& positionValueName) {
  restorePlacement(sizeValueName, positionValueName, QString());
}

void DialogLayout::restorePlacement(const QString& sizeValueName, const QString& positionValueName,
                                    const QString& maximizedValueName) {
  captureInitialSize();
  placing_->restore(sizeValueName, positionValueName, maximizedValueName,
                    {initialSize_, resizableWidth_, resizableHeight_});
}

void DialogLayout::restoreOwnSize() {
  if (placing_->keepsSize() || !dialog_->isWindow() || dialog_->objectName().isEmpty()) return;
  placing_->restoreSize(dialog_->objectName() + QStringLiteral("Size"), initialSize_);
}

// A window cut to the room the frame of the program's other windows leaves gets what its
// own frame leaves: a window that cannot be resized has a narrower one.
void DialogLayout::growToOwnFrame(const QMargins& frame) {
  const QScreen* screen = dialog_->screen();
  if (!screen) return;
  const QSize cut = initialSize_;
  const QSize fits =
      wantedSize_.boundedTo(RoomWithin(screen->availableGeometry(), screen->devicePixelRatio(), frame).size());
  // (The window system may have rounded its size a pixel down at a fractional scale.)
  if (dialog_->width() <= cut.width() && dialog_->height() <= cut.height() && fits.expandedTo(cut) != cut) {
    initialSize_ = cut.expandedTo(fits);
    applyMinimum();
    dialog_->resize(dialog_->size().expandedTo(fits));
  }
}

void DialogLayout::flushPlacement() { placing_->flush(); }

void DialogLayout::savePlacementSoon() { placing_->saveSoon(); }

bool DialogLayout::sizeChanged() const { return placing_->sizeChanged(); }

bool DialogLayout::awaitingFrame() const { return placing_->awaitingFrame(); }

bool DialogLayout::askingForPlace() const { return placing_->askingForPlace(); }

void DialogLayout::onMessage(int number, MessageHandler handler) { messageHandlers_[number] = std::move(handler); }

bool DialogLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && event->type() == AppMessageEvent::Type()) {
    const auto* message = static_cast<AppMessageEvent*>(event);
    const auto handler = messageHandlers_.find(message->number());
    if (handler != messageHandlers_.end()) {
      const MessageHandler run = handler->second;  // the handler may replace itself
      run(message->wParam(), message->lParam());
      return true;
    }
    if (message->number() == kMsgListColumnsChanged) return HandleListColumnsChanged(dialog_, *message);
  }
  if (watched == dialog_) {
    switch (event->type()) {
      case QEvent::Show:
        captureInitialSize();
        // The Tab key goes through the window as it is laid out, whatever order its
        // controls were made in: ordered once the window is built.
        if (!shown_) orderTabLikeLayout();
        if (!shown_) restoreOwnSize();
        // A window its screen cut short may get more once its own frame is known.
        placing_->shown(wantedSize_.boundedTo(initialSize_) != wantedSize_);
        shown_ = true;
        break;
      case QEvent::LayoutRequest:
        // The layout answers the request after this filter: the window follows once it has.
        if (pinnedToContents_ && !followPending_) {
          followPending_ = true;
          QMetaObject::invokeMethod(this, &DialogLayout::followContents, Qt::QueuedConnection);
        }
        break;
      case QEvent::Resize:
        if (shown_) placing_->resized();
        break;
      case QEvent::Move:
        if (shown_) placing_->moved();
        break;
      case QEvent::WindowStateChange:
        if (shown_) placing_->stateChanged(event->spontaneous());
        break;
      case QEvent::Hide: placing_->hidden(); break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---- Buttons, tips, colours, cursor ----

void DialogLayout::setBitmapButton(int controlId, int normalBitmap, int /*pressedBitmap*/) {
  auto* button = control<QAbstractButton>(controlId);
  if (!button) return;
  button->setIcon(IconForBitmap(normalBitmap));
  if (auto* tool = qobject_cast<QToolButton*>(button)) tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QToolButton* DialogLayout::addBitmapButton(int controlId, int normalBitmap, int pressedBitmap, int anchor) {
  auto* button = new QToolButton(dialog_);
  button->setAutoRaise(false);
  button->setIconSize(QSize(16, 16));
  registerControl(controlId, button, anchor);
  setBitmapButton(controlId, normalBitmap, pressedBitmap);
  return button;
}

void DialogLayout::setTip(int controlId, int tipNumber, const char16_t* tipDefault, int titleNumber,
                          const char16_t* titleDefault) {
  void*& slot = tips_[controlId];
  fnCreateTip(dialog_, nullptr, &slot, controlId, 0, ProductKeyPath, tipNumber, tipDefault ? tipDefault : u"",
              titleNumber, titleDefault ? titleDefault : u"");
}

void DialogLayout::setControlColors(int controlId, const QColor& text, const QColor& background) {
  QWidget* widget = findControl(controlId);
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Window, background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void DialogLayout::setWaitCursor(bool on) {
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

BusyCursorScope::BusyCursorScope(const QWidget* widget) {
  if (DialogLayout* layout = DialogLayout::Of(widget)) {
    if (layout->waitCursorShown()) return;
    layout_ = layout;
    layout->setWaitCursor(true);
    return;
  }
  programWide_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursorScope::~BusyCursorScope() {
  if (layout_) layout_->setWaitCursor(false);
  if (programWide_) QApplication::restoreOverrideCursor();
}

// ---- Help ----

void DialogLayout::setHelpTopic(const QString& topic, int helpButtonId) {
  const bool first = helpTopic_.isEmpty() && !topic.isEmpty();
  helpTopic_ = topic;
  if (auto* button = control<QAbstractButton>(helpButtonId)) {
    button->setVisible(!topic.isEmpty());
    button->setEnabled(!topic.isEmpty());
    if (first) connect(button, &QAbstractButton::clicked, this, [this] { ShowHelpTopic(helpTopic_); });
  }
  if (first) {
    auto* f1 = new QShortcut(QKeySequence::HelpContents, dialog_);
    connect(f1, &QShortcut::activated, this, [this] {
      if (!helpTopic_.isEmpty()) ShowHelpTopic(helpTopic_);
    });
  }
}

// ---- Classic entry points ----

DialogLayout* CreateDialogLayout(QWidget* dialog) { return dialog ? new DialogLayout(dialog) : nullptr; }

DialogLayout* GetDialogLayout(const QWidget* widget) { return DialogLayout::Of(widget); }

void DestroyDialogLayout(QWidget* dialog) { delete DialogLayout::Of(dialog); }

void SetWaitCursor(QWidget* dialog, bool on) {
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->setWaitCursor(on);
}

void ResizeToWidth(QWidget* dialog, int width) {
  QLayout* layout = dialog->layout();
  if (!layout) return;
  layout->activate();
  width = std::max(width, dialog->sizeHint().width());
  // A top-level window does not follow its contents' height-for-width by itself, so a
  // wrapped text would be squeezed below its lines.
  const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : dialog->sizeHint().height();
  dialog->resize(width, std::max(height, dialog->minimumSizeHint().height()));
}

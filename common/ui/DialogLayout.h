// The per-dialog state every window of the programs is built on: its controls by id,
// how each control behaves when the dialog grows, the minimum size, the placement saved
// under "<Name>Size"/"<Name>Pos", the ready and changed flags, the sort state of its
// lists, bitmap buttons, tool tips, the wait cursor and a private heap.
//
// A dialog creates its DialogLayout first, builds its controls in Qt layouts and
// registers each with its id and anchor mode, then calls restorePlacement(name). The
// layout is a child of the dialog and goes with it.
#pragma once

#include "core/PrivateHeap.h"
#include "core/texts/TextTable.h"

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class WindowPlacing;
class QLayout;
class QScrollArea;
class QTimer;
class QToolButton;

// How a control follows the dialog's size. A control that grows in a direction gets an
// expanding size policy there; the others keep their size. Where a control sits (top,
// bottom, right) is decided by the Qt layout the dialog puts it in.
enum AnchorMode : int {
  kAnchorNone = 0,             // registered only
  kAnchorGrow = 1,             // grows in width and height
  kAnchorBottom = 2,           // follows the bottom edge
  kAnchorBottomRight = 3,      // follows the bottom and right edges
  kAnchorRight = 4,            // follows the right edge
  kAnchorGrowWidth = 5,        // grows in width
  kAnchorBottomGrowWidth = 6,  // follows the bottom edge, grows in width
  kAnchorFixed = 7,            // keeps place and size
  kAnchorGrowHeight = 8,       // grows in height
  kAnchorRightGrowHeight = 9,  // follows the right edge, grows in height
};

bool AnchorGrowsWidth(int anchor);
bool AnchorGrowsHeight(int anchor);

// Sort state of one list: column (-1 none), last clicked column, direction 1 / -1.
struct ListSortState {
  int column = -1;
  int lastColumn = -1;
  int direction = 1;
};

struct ControlSlot {
  int id = 0;
  QPointer<QWidget> widget;
  int anchor = kAnchorNone;
};

class DialogLayout : public QObject {
  Q_OBJECT

 public:
  static constexpr int kListSlots = 4;

  explicit DialogLayout(QWidget* dialog);
  ~DialogLayout() override;

  // The layout of the window `widget` belongs to, or null.
  static DialogLayout* Of(const QWidget* widget);

  QWidget* dialog() const { return dialog_; }

  // ---- Controls ----
  // Registers `control` under `id` with an anchor mode; answers the number of
  // registered controls. Registering an id again replaces the entry.
  int registerControl(int id, QWidget* control, int anchor = kAnchorNone);
  template <class W = QWidget>
  W* control(int id) const {
    return qobject_cast<W*>(findControl(id));
  }
  // The control registered under `id` as a W, for a dialog that fetches its controls
  // once after building them. A missing id or a control of another type is a
  // programming fault: it aborts naming the id instead of answering null.
  template <class W>
  W* requireControl(int id) const {
    QWidget* found = findControl(id);
    if (auto* typed = qobject_cast<W*>(found)) return typed;
    failControlLookup(id, W::staticMetaObject.className(), found);
  }
  // The id a control was registered under, 0 when none.
  int controlId(const QWidget* control) const;
  const std::vector<ControlSlot>& controls() const { return controls_; }

  // ---- Size ----
  // The dialog's size when it was first laid out (before any saved size applied).
  QSize initialSize();
  // An explicit minimum that takes the place of the initial size; (0, 0) drops it.
  void setMinimumSize(QSize minimum);
  QSize minimumSize() const { return explicitMinimum_; }
  // A dimension that is not resizable stays at exactly its minimum.
  void setResizable(bool width, bool height);

  // ---- Placement ----
  // Applies the saved "<name>Size" and "<name>Pos" and saves them from now on when the
  // user resizes or moves the dialog. A window closed maximized ("<name>Maximized" 1)
  // opens maximized again; its size and position stay those of its normal state, to
  // which it returns when the user restores it. A window that keeps no placement of its
  // own but has an object name keeps the size the user gives it, as "<object name>Size".
  void restorePlacement(const QString& name);
  // The same with the two value names given; the maximized state is not kept.
  void restorePlacement(const QString& sizeValueName, const QString& positionValueName);
  // Writes a pending size or position now (also done when the dialog hides).
  void flushPlacement();
  // Saves the size and position the dialog has shortly (once its frame is known).
  void savePlacementSoon();

  // ---- Buttons, tips, colours, cursor ----
  // Gives a registered button the icon of a bitmap pair.
  void setBitmapButton(int controlId, int normalBitmap, int pressedBitmap = 0);
  // Creates a tool button showing a bitmap, registered under `controlId`.
  QToolButton* addBitmapButton(int controlId, int normalBitmap, int pressedBitmap, int anchor);
  // The tool tip of a registered control: text and title by text number with defaults.
  void setTip(int controlId, int tipNumber, const char16_t* tipDefault, int titleNumber = 0,
              const char16_t* titleDefault = u"");
  void setTip(int controlId, TextId tip, TextId title = {0, u""}) {
    setTip(controlId, tip.number, tip.text, title.number, title.text);
  }
  void setControlColors(int controlId, const QColor& text, const QColor& background);
  void setWaitCursor(bool on);
  bool waitCursorShown() const { return waitCursor_; }

  // ---- Private messages ----
  // Runs `handler` with (wParam, lParam) when the dialog receives message `number`.
  // Without a handler of its own, kMsgListColumnsChanged offers to save the columns of
  // the list that sent it (HandleListColumnsChanged).
  using MessageHandler = std::function<void(intptr_t wParam, intptr_t lParam)>;
  void onMessage(int number, MessageHandler handler);

  // ---- Help ----
  // The help button (registered control) and F1 open `topic` (ShowHelpTopic).
  void setHelpTopic(const QString& topic, int helpButtonId = 6);
  QString helpTopic() const { return helpTopic_; }

  // ---- State the dialogs share ----
  bool ready = false;     // set once the dialog finished its set-up
  bool changed = false;   // rows shown by this dialog's lists were changed
  bool menuOpen = false;  // a context menu of the dialog is open
  ListSortState sort{0, 0, 0};        // the list being sorted now; comparators read it
  ListSortState lists[kListSlots];    // one per list of the dialog, slots 1..4 at 0..3
  PrivateHeap heap;

  // Placement flags, as the event handling sees them (for tests).
  bool sizeChanged() const;
  // The window still waits for the window manager's frame to settle its place and size.
  bool awaitingFrame() const;
  // The window system is still asked to put the window on the pixel of its saved place.
  bool askingForPlace() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* findControl(int id) const;
  [[noreturn]] void failControlLookup(int id, const char* expectedType, const QWidget* found) const;
  void captureInitialSize();
  // Widens the window, at its first showing, to show its lists' columns whole.
  void widenToListColumns();
  // The size a window pinned to its contents keeps.
  QSize pinnedContentsSize() const;
  void restoreOwnSize();
  void restorePlacement(const QString& sizeValueName, const QString& positionValueName,
                        const QString& maximizedValueName);
  // A window its screen cut short gets the room its own frame leaves, once that is known.
  void growToOwnFrame(const QMargins& frame);
  void yieldToScreen();
  void orderTabLikeLayout();
  void followContents();
  void applyMinimum();

  QWidget* dialog_;
  std::vector<ControlSlot> controls_;
  QSize initialSize_;
  // What the contents asked for when the window first opened, its screen aside.
  QSize wantedSize_;
  bool initialCaptured_ = false;
  QSize explicitMinimum_;
  bool resizableWidth_ = true;
  bool resizableHeight_ = true;
  // A window whose layout pinned it to its contents' size: it keeps that size where the
  // screen has room for it, and follows its contents when they change.
  bool pinnedToContents_ = false;
  QSize pinnedSize_;
  bool followPending_ = false;

  // Where the window opens and what of its place is kept.
  WindowPlacing* placing_ = nullptr;
  bool shown_ = false;

  std::map<int, MessageHandler> messageHandlers_;
  std::map<int, void*> tips_;  // control id -> tip object (the control itself)
  bool waitCursor_ = false;
  QString helpTopic_;
};

// Marks the window `widget` belongs to as holding unsaved changes (nothing when it has
// no layout).
void MarkDialogChanged(const QWidget* widget);

// The classic entry points, for code that follows them.
DialogLayout* CreateDialogLayout(QWidget* dialog);
DialogLayout* GetDialogLayout(const QWidget* widget);
void DestroyDialogLayout(QWidget* dialog);
void SetWaitCursor(QWidget* dialog, bool on);

// Gives a dialog laid out by a layout the width `width` (at least its size hint's) and
// the height its contents need at that width: wrapped texts get all their lines.
void ResizeToWidth(QWidget* dialog, int width);

// Contents taller or wider than a small screen: a window never opens larger than its
// screen, and a part of it that cannot shrink goes into a scroll area that asks for what
// the part needs. Where it fits, nothing changes; on a small screen the part scrolls and
// what lies outside it (the buttons) stays in view.
// Answers a scroll area holding `contents`, to put into the dialog's layout in its place.
QScrollArea* ScrollingArea(QLayout* contents, QWidget* parent);
// Moves the contents of `page` (its layout) into such an area that fills the page, which
// stays the same widget (a tab page stays its tab's widget).
void ScrollWhenSqueezed(QWidget* page);

// Installs the tool-tip and progress-bar functions of the utility library. Done by the
// first DialogLayout; programs may call it earlier.
void InstallUiHooks();

// Shows the wait cursor over a scope.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(DialogLayout* layout) : layout_(layout) {
    if (layout_) layout_->setWaitCursor(true);
  }
  ~WaitCursorScope() {
    if (layout_) layout_->setWaitCursor(false);
  }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  QPointer<DialogLayout> layout_;
};

// The wait cursor over a command's long work on the window's thread, for the window of
// `widget`: through its dialog's layout when it has one (the dialog counts as busy
// meanwhile), else over the whole program. A cursor that was up already when the work
// began stays up when it ends.
class BusyCursorScope {
 public:
  explicit BusyCursorScope(const QWidget* widget);
  ~BusyCursorScope();
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;

 private:
  QPointer<DialogLayout> layout_;  // set when this scope put the dialog's cursor up
  bool programWide_ = false;       // this scope set the program's cursor itself
};

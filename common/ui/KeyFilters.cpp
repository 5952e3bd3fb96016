#include "ui/KeyFilters.h"

#include "core/AppMessage.h"
#include "core/quantities/DecimalAmount.h"
#include "ui/DialogLayout.h"
#include "ui/quantities/WholePartPaste.h"
#include "core/settings/RegionalState.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

enum class FilterKind { List, Activate, TabFocus, Numeric };

class KeyFilter : public QObject {
 public:
  KeyFilter(QWidget* control, FilterKind kind) : QObject(control), control_(control), kind_(kind) {
    setObjectName(QStringLiteral("acreKeyFilter"));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (kind_) {
      case FilterKind::List: return listEvent(event);
      case FilterKind::Activate: return activateEvent(event);
      case FilterKind::TabFocus: return tabEvent(event);
      case FilterKind::Numeric: return numericEvent(event);
    }
    return QObject::eventFilter(watched, event);
  }

  void setSeparator(const QLabel* separator) { separator_ = separator; }

 private:
  void post(int number, intptr_t wParam = 0, intptr_t lParam = 0) {
    PostAppMessage(MessageTargetOf(control_), number, wParam, lParam);
  }

  static bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

  bool listEvent(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsEnter(key->key())) {
        if (event->type() == QEvent::KeyPress) enterDown_ = true;
        event->accept();
        return event->type() == QEvent::KeyPress;
      }
      if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Space) post(kMsgEnterKey);
      return false;
    }
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat()) return IsEnter(key->key());
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (enterDown_) post(kMsgEnterKey);
          enterDown_ = false;
          return true;
        case Qt::Key_Insert: post(kMsgInsertKey); return true;
        case Qt::Key_Delete: post(kMsgDeleteKey); return true;
        default: return false;
      }
    }
    return false;
  }

  bool activateEvent(QEvent* event) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key->key())) {
          enterDown_ = true;
          return true;
        }
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) post(kMsgActivate);
        return false;
      }
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnter(key->key())) return false;
        if (!key->isAutoRepeat() && enterDown_) {
          enterDown_ = false;
          post(kMsgActivate);
        }
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          const QPoint at = mouse->position().toPoint();
          post(kMsgActivate, static_cast<intptr_t>(mouse->buttons().toInt()),
               static_cast<intptr_t>((at.x() & 0xFFFF) | (at.y() << 16)));
        }
        return false;
      }
      default: return false;
    }
  }

  bool tabEvent(QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
      auto* tabs = qobject_cast<QTabWidget*>(control_);
      if (QWidget* page = tabs ? tabs->currentWidget() : nullptr) {
        page->show();
        // Tab and Shift+Tab stop at the tabs, where the arrow keys choose a page: sent on
        // into the page, the tabs were never reached and Shift+Tab from the page's first
        // field came straight back to it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) PostAppMessage(page, kMsgTabFocused);
      }
    }
    return false;
  }

  bool numericEvent(QEvent* event) {
    auto* field = static_cast<QLineEdit*>(control_);
    // Pasted text goes in as if typed key by key, or is refused whole with a message:
    // the field's own paste refuses a text with a mark in it without a word, and cuts
    // the digits past the field's length.
    const auto paste = [field, separator = separator_](QClipboard::Mode mode) {
      PasteIntoWholePart(field, separator, mode);
    };
    switch (event->type()) {
      case QEvent::ContextMenu: {
        QMenu* menu = field->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste is connected to the field's paste(), by name or by pointer
        // depending on the Qt release; it pastes through PasteIntoWholePart instead.
        for (QAction* action : menu->actions()) {
          if (QObject::disconnect(action, &QAction::triggered, field, &QLineEdit::paste) ||
              QObject::disconnect(action, SIGNAL(triggered()), field, SLOT(paste())))
            QObject::connect(action, &QAction::triggered, field, [paste] { paste(QClipboard::Clipboard); });
        }
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
      case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the system has one.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection() || field->isReadOnly())
          return false;
        field->deselect();
        paste(QClipboard::Selection);
        return true;
      case QEvent::KeyPress: break;
      default: return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
      paste(QClipboard::Clipboard);
      return true;
    }
    const QString text = key->text();
    if (text.size() != 1) return false;
    const QLocale locale = RegionalLocale();
    const QChar c = text[0];
    const bool pointOrComma = c == u'.' || c == u',';
    // Only a decimal mark moves on to the fraction: the region's own, and the keypad's
    // decimal key, which is one whatever mark the keyboard gives it; and the mark shown
    // between the parts, where that is the group mark between pounds and ounces.
    if (MovesOnToSecondPart(c, separator_, locale) || (pointOrComma && key->modifiers().testFlag(Qt::KeypadModifier))) {
      if (!key->isAutoRepeat()) post(kMsgDecimalSeparator);
      return true;
    }
    // The group mark, and a point or comma the region does not write, is not typed: the
    // whole part holds digits only, and moved on to the fraction "1.234" in German became
    // 1 and the first places of 234.
    return IsTypedGroupMark(c, locale) || pointOrComma;
  }

  QWidget* control_;
  FilterKind kind_;
  bool enterDown_ = false;
  QPointer<const QLabel> separator_;  // between the parts of a two-part number
};

KeyFilter* Install(QWidget* control, QObject* watched, FilterKind kind) {
  if (!control) return nullptr;
  RestoreKeyHandling(control);
  auto* filter = new KeyFilter(control, kind);
  watched->installEventFilter(filter);
  return filter;
}

}  // namespace

QWidget* MessageTargetOf(const QWidget* control) {
  if (DialogLayout* layout = DialogLayout::Of(control)) return layout->dialog();
  return control ? control->window() : nullptr;
}

void SubclassListKeys(QAbstractItemView* list) {
  if (!list) return;
  Install(list, list, FilterKind::List);
  if (auto* tree = qobject_cast<QTreeView*>(list)) {
    QPalette palette = tree->header()->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    tree->header()->setPalette(palette);
  }
}

void SubclassActivateKeys(QWidget* control) { Install(control, control, FilterKind::Activate); }

void SubclassTabFocus(QTabWidget* tabs) {
  if (!tabs) return;
  Install(tabs, tabs->tabBar(), FilterKind::TabFocus);
}

void SubclassNumericEdit(QLineEdit* field, const QLabel* separator) {
  if (KeyFilter* filter = Install(field, field, FilterKind::Numeric)) filter->setSeparator(separator);
}

void RestoreKeyHandling(QWidget* control) {
  if (!control) return;
  for (QObject* child : control->children()) {
    if (child->objectName() == QStringLiteral("acreKeyFilter")) delete child;
  }
  if (auto* tree = qobject_cast<QTreeView*>(control)) tree->header()->setPalette(QPalette());
}

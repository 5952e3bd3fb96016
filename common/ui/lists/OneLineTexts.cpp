#include "ui/lists/OneLineTexts.h"

#include <QComboBox>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

bool HasSeparator(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return IsBreak(c.unicode(), Breaks::Separators); });
}

// Draws the texts of drop-downs and lists on one line; the rest as the style it is over.
class OneLineStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto draw = [&](const QStyleOption* shown) { QProxyStyle::drawControl(element, shown, painter, widget); };
    switch (element) {
      // The face of a drop-down that is not typed into: the chosen row's text.
      case CE_ComboBoxLabel: OnOneLine(option, &QStyleOptionComboBox::currentText, draw); return;
      // A row of a drop-down's list where the style shows that list as a menu. A menu of
      // the program keeps its tab, which sets its shortcut apart.
      case CE_MenuItem:
        if (qobject_cast<const QComboBox*>(widget)) {
          OnOneLine(option, &QStyleOptionMenuItem::text, draw);
          return;
        }
        break;
      // A cell of any list, table or tree, a drop-down's list shown as a list among them.
      case CE_ItemViewItem: OnOneLine(option, &QStyleOptionViewItem::text, draw); return;
      default: break;
    }
    draw(option);
  }

  // Measured as drawn: a drop-down's list as wide as its rows on one line, a list's row
  // one line high.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize measured;
    const auto measure = [&](const QStyleOption* shown) {
      measured = QProxyStyle::sizeFromContents(type, shown, size, widget);
    };
    if (type == CT_MenuItem && qobject_cast<const QComboBox*>(widget))
      OnOneLine(option, &QStyleOptionMenuItem::text, measure);
    else if (type == CT_ItemViewItem)
      OnOneLine(option, &QStyleOptionViewItem::text, measure);
    else
      measure(option);
    return measured;
  }

 private:
  // Hands `use` the option with its `text` on one line: a copy where the text holds a
  // separator, else the option itself.
  template <class Option, class Use>
  static void OnOneLine(const QStyleOption* option, QString Option::*text, const Use& use) {
    const auto* typed = qstyleoption_cast<const Option*>(option);
    if (!typed || !HasSeparator(typed->*text)) {
      use(option);
      return;
    }
    Option shown(*typed);
    shown.*text = BreaksAsBlanks(typed->*text, Breaks::Separators);
    use(&shown);
  }
};

}  // namespace

QString BreaksAsBlanks(const QString& text, Breaks breaks) {
  const auto first = std::find_if(text.begin(), text.end(), [breaks](QChar c) { return IsBreak(c.unicode(), breaks); });
  if (first == text.end()) return text;
  QString line;
  line.reserve(text.size());
  line.append(text.constData(), first - text.begin());
  for (qsizetype i = first - text.begin(); i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!IsBreak(c, breaks)) {
      line += QChar(c);
      continue;
    }
    // CR LF is one break, and so is CR U+2028: a list's cell has its LF drawn as U+2028.
    if (c == u'\r' && i + 1 < text.size() && (text[i + 1] == u'\n' || text[i + 1] == QChar(0x2028))) ++i;
    line += u' ';
  }
  return line;
}

QStyle* OneLineTextsStyle(QStyle* base) { return new OneLineStyle(base); }

// A tab or a line break in a stored name is drawn as a blank in every drop-down and list,
// the stored text and the one a drop-down hands back as they are.
#include "support/DialogDriving.h"
#include "ui/FocusShown.h"
#include "ui/lists/OneLineTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Separator {
  const char* name;
  QString text;
};

// Every character that ends a line or sets parts of a text apart, CR LF as one.
const Separator kSeparators[] = {
    {"tab", QStringLiteral("\t")},
    {"LF", QStringLiteral("\n")},
    {"CR", QStringLiteral("\r")},
    {"CR LF", QStringLiteral("\r\n")},
    {"VT", QStringLiteral("\v")},
    {"FF", QStringLiteral("\f")},
    {"file separator", QString(QChar(0x1C))},
    {"group separator", QString(QChar(0x1D))},
    {"record separator", QString(QChar(0x1E))},
    {"unit separator", QString(QChar(0x1F))},
    {"next line", QString(QChar(0x85))},
    {"line separator", QString(QChar(0x2028))},
    {"paragraph separator", QString(QChar(0x2029))},
};

// What a drop-down draws once `text` is chosen in it through its list with the keys: its
// face, and its list while the row was chosen; `handed` is the text it then hands back.
struct Drawn {
  QImage face;
  QImage list;
  QString handed;
};

Drawn ChooseInList(QComboBox& combo, const QString& text) {
  combo.clear();
  combo.addItems({QStringLiteral("Barn"), text});
  combo.setCurrentIndex(0);
  combo.showPopup();
  Settle();
  QTest::keyClick(combo.view(), Qt::Key_Down);
  Settle();
  Drawn drawn;
  drawn.list = combo.view()->viewport()->grab().toImage();
  QTest::keyClick(combo.view(), Qt::Key_Return);
  Settle();
  drawn.face = combo.grab().toImage();
  drawn.handed = combo.currentText();
  return drawn;
}

}  // namespace

TEST(OneLineTexts, EachBreakIsOneBlankAndEveryOtherCharacterStays) {
  struct Case {
    QString text;
    QString lines;
    QString separators;
  };
  const QString around = QStringLiteral("a\x1B b\x7F") + QChar(0x84) + QChar(0x86) + QChar(0x2027) + QChar(0x202A) +
                         QChar(0xFEFF) + QStringLiteral("z");
  const Case cases[] = {
      {QStringLiteral("Barn\tNorth"), QStringLiteral("Barn\tNorth"), QStringLiteral("Barn North")},
      {QStringLiteral("a\r\nb\n\rc\r"), QStringLiteral("a b  c "), QStringLiteral("a b  c ")},
      {QStringLiteral("a\r") + QChar(0x2028) + QStringLiteral("b"), QStringLiteral("a b"), QStringLiteral("a b")},
      {QStringLiteral("\v\f") + QChar(0x2028) + QChar(0x2029), QStringLiteral("    "), QStringLiteral("    ")},
      {QStringLiteral("1\x1C" "2\x1D" "3\x1E" "4\x1F" "5") + QChar(0x85),
       QStringLiteral("1\x1C" "2\x1D" "3\x1E" "4\x1F" "5") + QChar(0x85), QStringLiteral("1 2 3 4 5 ")},
      {around, around, around},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(BreaksAsBlanks(c.text, Breaks::Lines), c.lines);
    EXPECT_EQ(BreaksAsBlanks(c.text, Breaks::Separators), c.separators);
  }
  const QString plain = QStringLiteral("Barn North");
  EXPECT_EQ(BreaksAsBlanks(plain, Breaks::Separators).constData(), plain.constData()) << "handed back, not copied";
}

// The program's style draws each separator in a name as the blank it draws between
// words: the drop-down's face, its list (shown as a menu, and as a list where it can be
// typed into) and a list's row look as they would with a blank there.
TEST(OneLineTexts, EveryDropDownAndListDrawsASeparatorAsABlankAndHandsBackTheStoredText) {
  ShowKeyboardFocus();
  QWidget window;
  auto* combo = new QComboBox(&window);
  auto* typed = new QComboBox(&window);
  typed->setEditable(true);
  auto* list = new QListWidget(&window);
  for (QWidget* widget : std::initializer_list<QWidget*>{combo, typed, list}) widget->setFocusPolicy(Qt::NoFocus);
  combo->setGeometry(0, 0, 200, 30);
  typed->setGeometry(0, 40, 200, 30);
  list->setGeometry(0, 80, 200, 60);
  window.resize(220, 150);
  window.show();
  Settle();
  const auto listRow = [&](const QString& text) {
    list->clear();
    list->addItem(text);
    Settle();
    return list->viewport()->grab().toImage();
  };
  const QString blank = QStringLiteral("Barn North");
  const Drawn blankChosen = ChooseInList(*combo, blank);
  const Drawn blankTyped = ChooseInList(*typed, blank);
  const QImage blankRow = listRow(blank);
  for (const Separator& separator : kSeparators) {
    SCOPED_TRACE(separator.name);
    const QString stored = QStringLiteral("Barn") + separator.text + QStringLiteral("North");
    const Drawn chosen = ChooseInList(*combo, stored);
    EXPECT_EQ(chosen.face, blankChosen.face) << "the face";
    EXPECT_EQ(chosen.list, blankChosen.list) << "the list";
    EXPECT_EQ(chosen.handed, stored);
    EXPECT_EQ(combo->itemText(1), stored);
    const Drawn chosenTyped = ChooseInList(*typed, stored);
    EXPECT_EQ(chosenTyped.list, blankTyped.list) << "the list of a drop-down typed into";
    EXPECT_EQ(chosenTyped.handed, stored);
    EXPECT_EQ(listRow(stored), blankRow) << "a list's row";
    EXPECT_EQ(list->item(0)->text(), stored);
  }
}

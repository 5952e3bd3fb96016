// Text pasted into the whole part of a two-part number, by the paste keys and by the
// context menu alike: taken as typed key by key, or refused whole, never cut.
#include "core/quantities/DecimalAmount.h"
#include "support/DialogDriving.h"
#include "support/LanguageCases.h"
#include "support/UiScript.h"
#include "ui/KeyFilters.h"
#include "ui/quantities/NumberRow.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pastes `text` into `field` with the Paste of its context menu, chosen by its key.
void PasteFromMenu(QWidget* field, const QString& text) {
  QApplication::clipboard()->setText(text);
  QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(field, &request);
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  QTest::keyClick(menu, Qt::Key_P);
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
  Settle();
}

TEST(WholePartPaste, EveryWayOfPastingTakesTheTextAsTypedOrRefusesItWhole) {
  const ScopedRegionLanguage region("de_DE");
  UiScript ui;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* whole = new QLineEdit;
  auto* fraction = new QLineEdit;
  whole->setMaxLength(4);
  fraction->setMaxLength(2);
  layout->addWidget(NumberRow(&window, {whole, new QLabel(QStringLiteral(",")), fraction}));
  SubclassNumericEdit(whole);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const struct {
    const char* name;
    std::function<void(QWidget*, const QString&)> paste;
  } ways[] = {{"keys", PasteWithKeys}, {"context menu", PasteFromMenu}};
  const struct {
    QString pasted;
    QString whole, fraction;  // what the parts hold then
    QString refusal;          // the message, or empty
  } cases[] = {
      {QStringLiteral("1.234,5"), QStringLiteral("1234"), QStringLiteral("5"), QString()},
      {QStringLiteral("12.345"), QString(), QString(), QString::fromUtf16(kAmountTooLongText)},
      {QStringLiteral("1,5.2"), QString(), QString(), UnclearAmountMessage()},
  };
  for (const auto& way : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << way.name << " " << c.pasted.toStdString());
      whole->clear();
      fraction->clear();
      whole->setFocus();
      const size_t boxes = ui.boxes().size();
      if (!c.refusal.isEmpty()) ui.planAnswer(IDOK);
      way.paste(whole, c.pasted);
      EXPECT_EQ(whole->text(), c.whole);
      EXPECT_EQ(fraction->text(), c.fraction);
      // The window's focus: the test platform gives a window no focus back after a menu.
      EXPECT_EQ(window.focusWidget(), c.refusal.isEmpty() ? fraction : whole);
      ASSERT_EQ(ui.boxes().size(), boxes + (c.refusal.isEmpty() ? 0 : 1));
      if (!c.refusal.isEmpty()) {
        EXPECT_EQ(ui.boxes().back().text, c.refusal);
      }
    }
  }
}

}  // namespace

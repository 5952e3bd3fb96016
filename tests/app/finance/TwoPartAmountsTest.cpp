// Stored amounts in the two-part edits of the finance dialogs (a financial record's
// amount, an account's starting balance, a currency's rate): shown whole with their sign,
// written back unchanged when untouched, and refused rather than guessed when edited
// into something the edits cannot take.
#include "FinanceFixture.h"

#include "finance/CurrencyDlg.h"
#include "finance/FinAccountDlg.h"
#include "finance/FinancialDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "support/LanguageCases.h"
#include "support/ReadingOrder.h"

#include <QApplication>

#include <set>

namespace {

class TwoPartAmountsTest : public FinanceTest {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    dollar_ = AddCurrency(u"USD");
    MakeDefault(u"USD");
    bank_ = AddAccount(u"Bank");
    feed_ = AddFinCategory(u"Feed");
  }

  // One editor over one stored value: opens its dialog, names the two edits, and reads
  // back what is stored.
  struct Editor {
    const char* name;
    int wholeId;
    int pointId;
    int fractionId;
    std::function<RecordId(int32_t)> store;
    std::function<std::unique_ptr<QDialog>(RecordId)> open;
    std::function<QString(RecordId)> stored;
  };
  std::vector<Editor> Editors() {
    return {
        {"financial record", FinancialDlg::kAmountWhole, FinancialDlg::kAmountPoint, FinancialDlg::kAmountHundredths,
         [this](int32_t value) { return AddFinancial(0, kFinancialTargetFarm, bank_, feed_, value, dollar_); },
         [this](RecordId key) -> std::unique_ptr<QDialog> {
           financial_ = std::make_unique<FinTransactionRecord>();
           FinTransactionRecord* slot = financial_.get();
           EXPECT_EQ(ReadFinTransaction(db_, key, &slot), 1);
           return std::make_unique<FinancialDlg>(db_, *financial_);
         },
         [this](RecordId key) { return Value("SELECT AMOUNT, MODIFIED FROM dbFinancial WHERE AFID_FIN = ", key); }},
        {"account balance", FinAccountDlg::kBalanceWhole, FinAccountDlg::kBalancePoint, FinAccountDlg::kBalanceHundredths,
         [this](int32_t value) {
           const std::u16string name = QStringLiteral("Savings %1 %2").arg(value).arg(++accounts_).toStdU16String();
           return AddAccount(name.c_str(), kAccountRunningBalance, value, dollar_);
         },
         [this](RecordId key) -> std::unique_ptr<QDialog> {
           account_ = std::make_unique<FinAccountRecord>();
           FinAccountRecord* slot = account_.get();
           EXPECT_EQ(ReadFinAccount(db_, key, &slot), 1);
           return std::make_unique<FinAccountDlg>(db_, *account_);
         },
         [this](RecordId key) { return Value("SELECT BALANCE, MODIFIED FROM dbFinAcct WHERE AFID_FNA = ", key); }},
        {"currency rate", CurrencyDlg::kRateWhole, CurrencyDlg::kRatePoint, CurrencyDlg::kRateDecimals,
         [this](int32_t value) {
           const QString code = QString(QChar(u'A' + codes_ / 26)) + QChar(u'A' + codes_ % 26) + u'X';
           ++codes_;
           return AddCurrency(code.toStdU16String().c_str(), u"$", 0, value, u"a20240105");
         },
         [this](RecordId key) -> std::unique_ptr<QDialog> {
           currency_ = std::make_unique<CurrencyRecord>();
           CurrencyRecord* slot = currency_.get();
           EXPECT_EQ(ReadCurrency(db_, key, &slot), 1);
           return std::make_unique<CurrencyDlg>(db_, *currency_);
         },
         [this](RecordId key) { return Value("SELECT XRATE, MODIFIED FROM dbCurrency WHERE AFID_CUR = ", key); }},
    };
  }
  QString Value(const char* sql, RecordId key) { return One((QByteArray(sql) + QByteArray::number(key)).constData()); }

  RecordId dollar_ = 0, bank_ = 0, feed_ = 0;
  int codes_ = 0;
  int accounts_ = 0;
  std::unique_ptr<FinTransactionRecord> financial_;
  std::unique_ptr<FinAccountRecord> account_;
  std::unique_ptr<CurrencyRecord> currency_;
};

TEST_F(TwoPartAmountsTest, AStoredValueShowsWholeAndIsKeptWhenUntouched) {
  // The texts in hundredths (amounts, balances) and in ten-thousandths (rates).
  const struct {
    int32_t value;
    const char* hundredths[2];
    const char* tenThousandths[2];
  } cases[] = {{1234567890, {"12345678", "90"}, {"123456", "7890"}},
               {-1234, {"-12", "34"}, {"-0", "1234"}},
               {-5, {"-0", "05"}, {"-0", "0005"}},
               {1205, {"12", "05"}, {"0", "1205"}}};
  for (const Editor& editor : Editors()) {
    const bool rate = editor.fractionId == CurrencyDlg::kRateDecimals;
    for (const auto& c : cases) {
      const RecordId key = editor.store(c.value);
      const QString before = editor.stored(key);
      auto dialog = editor.open(key);
      dialog->show();
      SCOPED_TRACE(std::string(editor.name) + " " + std::to_string(c.value));
      const char* const* texts = rate ? c.tenThousandths : c.hundredths;
      EXPECT_EQ(Control<QLineEdit>(*dialog, editor.wholeId)->text(), AmountFieldText(QString::fromUtf8(texts[0])));
      EXPECT_EQ(Control<QLineEdit>(*dialog, editor.fractionId)->text(), AmountFieldText(QString::fromUtf8(texts[1])));
      Press(*dialog, 1);
      EXPECT_EQ(dialog->result(), 1);
      EXPECT_EQ(editor.stored(key), before);  // the value, and nothing written at all
    }
  }
}

TEST_F(TwoPartAmountsTest, AnEditedValueTheEditsCannotHoldIsRefused) {
  const struct {
    int32_t stored;
    int fraction;  // typed over the shown fraction in all its places; the whole part stays
  } cases[] = {{-1234, 35}, {1234567890, 91}};
  for (const Editor& editor : Editors()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(editor.name) + " " + std::to_string(c.stored));
      const RecordId key = editor.store(c.stored);
      const QString before = editor.stored(key);
      auto dialog = editor.open(key);
      dialog->show();
      const bool rate = editor.fractionId == CurrencyDlg::kRateDecimals;
      auto* fraction = Control<QLineEdit>(*dialog, editor.fractionId);
      fraction->setText(QStringLiteral("%1").arg(c.fraction, rate ? 4 : 2, 10, QChar(u'0')));
      EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Invalid value"));
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(editor.stored(key), before);

      // Typed again as digits the value is taken.
      Control<QLineEdit>(*dialog, editor.wholeId)->setText(QStringLiteral("12"));
      Press(*dialog, 1);
      EXPECT_EQ(dialog->result(), 1);
      const int32_t typed = 12 * (rate ? 10000 : 100) + c.fraction;
      EXPECT_THAT(editor.stored(key).toStdString(), testing::StartsWith(std::to_string(typed) + "|"));
    }
  }
}

// The edits show a stored value in the region's digits and minus sign, as the amount
// fields do, and the region's own decimal mark typed in the whole part moves on to the
// fraction as "." and "," do; what is typed so is stored.
TEST_F(TwoPartAmountsTest, TheEditsShowTheRegionsDigitsAndTakeItsDecimalMark) {
  const struct {
    const char* locale;
    const char16_t* whole;  // -12 with the region's minus sign
    const char16_t* hundredths;  // 05
    const char16_t* tenThousandths;  // 0005
    const char16_t* typed;  // 7, the decimal mark, 25
  } regions[] = {
      {"en_US", u"-12", u"05", u"0005", u"7.25"},
      {"de_DE", u"-12", u"05", u"0005", u"7,25"},
      {"ar_EG", u"\u061C-\u0661\u0662", u"\u0660\u0665", u"\u0660\u0660\u0660\u0665", u"\u0667\u066B\u0662\u0665"},
      {"fa_IR", u"\u200E\u2212\u06F1\u06F2", u"\u06F0\u06F5", u"\u06F0\u06F0\u06F0\u06F5", u"\u06F7\u066B\u06F2\u06F5"},
      {"mr_IN", u"-\u0967\u0968", u"\u0966\u096B", u"\u0966\u0966\u0966\u096B", u"\u096D.\u0968\u096B"},
      {"bn_BD", u"-\u09E7\u09E8", u"\u09E6\u09EB", u"\u09E6\u09E6\u09E6\u09EB", u"\u09ED.\u09E8\u09EB"},
  };
  for (const auto& region : regions) {
    const ScopedRegionLanguage language(region.locale);
    for (const Editor& editor : Editors()) {
      SCOPED_TRACE(std::string(region.locale) + " " + editor.name);
      const bool rate = editor.fractionId == CurrencyDlg::kRateDecimals;
      const RecordId key = editor.store(rate ? -120005 : -1205);
      auto dialog = editor.open(key);
      dialog->show();
      auto* whole = Control<QLineEdit>(*dialog, editor.wholeId);
      auto* fraction = Control<QLineEdit>(*dialog, editor.fractionId);
      EXPECT_EQ(whole->text(), QString::fromUtf16(region.whole));
      EXPECT_EQ(fraction->text(), QString::fromUtf16(rate ? region.tenThousandths : region.hundredths));

      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
      whole->clear();
      whole->setFocus();
      const QString typed = QString::fromUtf16(region.typed);
      TypeCharacters(whole, typed.left(2));
      Settle();
      EXPECT_EQ(whole->text(), typed.left(1));
      EXPECT_EQ(QApplication::focusWidget(), fraction);
      TypeCharacters(fraction, typed.mid(2));
      Press(*dialog, 1);
      EXPECT_EQ(dialog->result(), 1);
      EXPECT_THAT(editor.stored(key).toStdString(), testing::StartsWith(rate ? "72500|" : "725|"));
    }
  }
}

// In every region (one of each way of writing the number): a number typed key by key as
// the region writes it, group marks and all ("1,23,456.50" in India, "123.456,50" in
// Germany), is stored as that number: only the decimal mark moves on to the fraction, a
// group mark is not typed and the whole part keeps every digit. "12", the mark and "5"
// store 12.05.
TEST_F(TwoPartAmountsTest, TheRegionsGroupMarkStaysInTheWholePartAndOnlyItsDecimalMarkMovesOn) {
  std::set<QString> seen;
  for (const QLocale& locale : EveryLocale()) {
    const QString amount = locale.toString(123456.5, 'f', 2);
    const QString rate = locale.toString(12345.5, 'f', 2);
    if (!seen.insert(amount + u'|' + rate).second) continue;
    const ScopedRegionLanguage region(locale);
    const QString decimal = locale.decimalPoint();
    for (const Editor& editor : Editors()) {
      const bool isRate = editor.fractionId == CurrencyDlg::kRateDecimals;
      const QString written = isRate ? rate : amount;
      const qsizetype point = written.lastIndexOf(decimal);
      ASSERT_GT(point, 0) << written.toStdString();
      const struct {
        QString whole, fraction;  // typed with the decimal mark between them
        QString wholeShown;       // what the whole part holds then
        int32_t stored;
      } typings[] = {
          {written.left(point), written.mid(point + 1), AmountFieldText(isRate ? u"12345" : u"123456", locale),
           isRate ? 123455000 : 12345650},
          {AmountFieldText(u"12", locale), AmountFieldText(u"5", locale), AmountFieldText(u"12", locale),
           isRate ? 125000 : 1205},
      };
      for (const auto& typing : typings) {
        SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " " << editor.name << " "
                                        << (typing.whole + decimal + typing.fraction).toStdString());
        const RecordId key = editor.store(0);
        auto dialog = editor.open(key);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* whole = Control<QLineEdit>(*dialog, editor.wholeId);
        auto* fraction = Control<QLineEdit>(*dialog, editor.fractionId);
        whole->clear();
        whole->setFocus();
        // Key by key into whatever has the focus, a digit of two units one key.
        const auto type = [](const QString& text) {
          for (const char32_t c : text.toUcs4()) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString::fromUcs4(&c, 1), Qt::NoModifier);
            Settle();
          }
        };
        type(typing.whole);
        EXPECT_EQ(QApplication::focusWidget(), whole);
        EXPECT_EQ(whole->text(), typing.wholeShown);
        type(decimal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == fraction; }));
        type(typing.fraction);
        Press(*dialog, 1);
        ASSERT_EQ(dialog->result(), 1);
        EXPECT_THAT(editor.stored(key).toStdString(), testing::StartsWith(std::to_string(typing.stored) + "|"));
      }
    }
  }
}

// Text pasted into the whole part goes in as the same text typed key by key: the group
// marks left out, what follows the decimal mark into the fraction. A text the edits
// cannot hold, or that reads more than one way, is refused whole, saying so, never cut.
TEST_F(TwoPartAmountsTest, APastedAmountGoesInAsTypedOrIsRefusedWhole) {
  for (const char* name : {"en_US", "de_DE", "fr_FR", "hi_IN", "ar_EG"}) {
    const ScopedRegionLanguage region(name);
    const QLocale& locale = RegionalLocale();
    const auto digits = [&](QStringView ascii) { return AmountFieldText(ascii, locale); };
    const QString unclear = UnclearAmountMessage(locale);
    for (const Editor& editor : Editors()) {
      const bool rate = editor.fractionId == CurrencyDlg::kRateDecimals;
      const RecordId key = editor.store(0);
      auto dialog = editor.open(key);
      dialog->show();
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
      auto* whole = Control<QLineEdit>(*dialog, editor.wholeId);
      auto* fraction = Control<QLineEdit>(*dialog, editor.fractionId);
      const QString tooLong = QString::fromUtf16(kAmountTooLongText);
      const struct {
        QString pasted;
        QString refusal;  // the message, or empty where the text is taken
      } cases[] = {
          {locale.negativeSign() + digits(u"5"), unclear},
          {digits(u"0") + locale.groupSeparator() + digits(u"500"), unclear},
          {digits(QString(whole->maxLength() + 1, u'9')), tooLong},
          {digits(u"1") + locale.decimalPoint() + digits(QString(fraction->maxLength() + 1, u'5')), tooLong},
          {locale.toString(1234.56, 'f', 2), QString()},
      };
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name << " " << editor.name << " " << c.pasted.toStdString());
        whole->clear();
        fraction->clear();
        whole->setFocus();
        const size_t boxes = ui.boxes().size();
        if (!c.refusal.isEmpty()) ui.planAnswer(IDOK);
        PasteWithKeys(whole, QStringLiteral("  ") + c.pasted + QStringLiteral("\n"));
        if (!c.refusal.isEmpty()) {
          ASSERT_EQ(ui.boxes().size(), boxes + 1);
          EXPECT_EQ(ui.boxes().back().text, c.refusal);
          EXPECT_EQ(whole->text(), QString());
          EXPECT_EQ(fraction->text(), QString());
          EXPECT_EQ(QApplication::focusWidget(), whole);
          continue;
        }
        EXPECT_EQ(ui.boxes().size(), boxes);
        EXPECT_EQ(whole->text(), digits(u"1234"));
        EXPECT_EQ(QApplication::focusWidget(), fraction);
        Press(*dialog, 1);
        ASSERT_EQ(dialog->result(), 1);
        EXPECT_THAT(editor.stored(key).toStdString(), testing::StartsWith(rate ? "12345600|" : "123456|"));
      }
    }
  }
}

TEST_F(TwoPartAmountsTest, RightToLeftANumberStillReadsLeftToRight) {
  // Mirrored, 12.50 would stand on the screen as "50.12".
  const RightToLeftApplication rightToLeft;
  for (const Editor& editor : Editors()) {
    SCOPED_TRACE(editor.name);
    const bool rate = editor.fractionId == CurrencyDlg::kRateDecimals;
    auto dialog = editor.open(editor.store(rate ? 125000 : 1250));
    dialog->show();
    ASSERT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    QWidget* whole = Control(*dialog, editor.wholeId);
    QWidget* fraction = Control(*dialog, editor.fractionId);
    EXPECT_LT(whole->mapToGlobal(QPoint(0, 0)).x(), fraction->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(TextReadLeftToRight({whole, Control(*dialog, editor.pointId), fraction}),
              AmountFieldText(rate ? u"12.5000" : u"12.50").toStdString());
  }
}

}  // namespace

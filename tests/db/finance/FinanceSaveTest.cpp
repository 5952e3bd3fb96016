/*
 * Tests the path from a filled-in money entry to its table row: the rule check on its own, then
 * the save that refuses a bad entry before it touches the database. Entries start from one valid
 * sample that a test then changes, so a refusal can be traced to that change. The save tells apart
 * a refusal, a database failure and a success that wrote nothing.
 */
#include "db/FarmFixture.h"

#include "core/texts/Texts.h"
#include "db/finance/FinanceRows.h"
#include "db/finance/FinanceSave.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

// An entry every rule accepts: an expense of 12.50 in currency 3.
std::unique_ptr<FinTransactionEntry> ValidEntry() {
  auto entry = std::make_unique<FinTransactionEntry>();
  FinTransactionRecord& r = entry->record;
  r.AFID_FNA = 1;
  r.AFID_FNC = 2;
  r.TYPE = kFinancialExpense;
  CopyToField(r.DATE, u"a20240301");
  r.AMOUNT = 1250;
  r.AFID_CUR = 3;
  CopyToField(r.PAYEE, u"Feed Store");
  return entry;
}

struct RuleCase {
  const char* name;
  std::function<void(FinTransactionEntry&)> change;
  std::optional<int32_t> field;
  TextId title{0, u""};
  TextId message{0, u""};
};

TEST(FinanceRules, EachRefusedInputAnswersItsFieldAndMessage) {
  const TextId missing = kTextErrorMissingInformation;
  const RuleCase cases[] = {
      {"valid", [](FinTransactionEntry&) {}, std::nullopt, {}, {}},
      {"no account", [](FinTransactionEntry& e) { e.record.AFID_FNA = 0; }, kFinFieldAccount, kTextAccount,
       missing},
      {"no category", [](FinTransactionEntry& e) { e.record.AFID_FNC = 0; }, kFinFieldCategory,
       kTextCategory, missing},
      {"no date", [](FinTransactionEntry& e) { e.record.DATE[0] = 0; }, kFinFieldDate, kTextDate,
       missing},
      {"an amount that is no number", [](FinTransactionEntry& e) { e.amountValid = false; }, kFinFieldAmount,
       kTextAmount, kTextErrorInvalidValue},
      {"an amount without currency", [](FinTransactionEntry& e) { e.record.AFID_CUR = 0; }, kFinFieldCurrency,
       kTextCurrency, missing},
      {"a typed zero without currency",
       [](FinTransactionEntry& e) {
         // The zero counts as typed because amountEmpty keeps the value ValidEntry left it with; a
         // typed amount needs a currency even when it is 0.
         e.record.AMOUNT = 0;
         e.record.AFID_CUR = 0;
       },
       kFinFieldCurrency, kTextCurrency, missing},
      {"no amount typed and no currency",
       [](FinTransactionEntry& e) {
         e.record.AMOUNT = 0;
         // This flag is the difference from the case before: with nothing typed, AMOUNT 0 and no
         // currency are accepted.
         e.amountEmpty = true;
         e.record.AFID_CUR = 0;
       },
       std::nullopt, {}, {}},
      {"an expense without payee", [](FinTransactionEntry& e) { e.record.PAYEE[0] = 0; }, kFinFieldPayee,
       kTextPayee, missing},
      {"an income without payer",
       [](FinTransactionEntry& e) {
         e.record.PAYEE[0] = 0;
         // The type changes the title alone: the same field is refused, but named as payer rather
         // than payee.
         e.record.TYPE = kFinancialIncome;
       },
       kFinFieldPayee, kTextPayer, missing},
      {"the first field wins",
       [](FinTransactionEntry& e) {
         // Both category and payee are wrong here; the answer must name the category, so the order
         // of the checks is part of the contract.
         e.record.AFID_FNC = 0;
         e.record.PAYEE[0] = 0;
       },
       kFinFieldCategory, kTextCategory, missing},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = ValidEntry();
    c.change(*entry);
    const std::optional<FieldRefusal> refused = CheckFinTransaction(*entry);
    // An assertion, since the lines below dereference both sides; a mismatch ends the whole test,
    // and later cases do not run.
    ASSERT_EQ(refused.has_value(), c.field.has_value());
    if (!refused) continue;
    EXPECT_EQ(refused->field, *c.field);
    EXPECT_EQ(refused->title, Text(c.title));
    EXPECT_EQ(refused->message, Text(c.message));
  }
}

class FinanceSaveTest : public FarmDbTest {
 protected:
  int Rows() const { return QueryOne("SELECT COUNT(*) FROM dbFinancial").toInt(); }
};

TEST_F(FinanceSaveTest, ANewRecordIsStoredAndAnUnchangedOneIsNotWrittenAgain) {
  auto stored = std::make_unique<FinTransactionRecord>();
  auto entry = ValidEntry();
  entry->record.AMOUNT = 0;
  entry->amountEmpty = true;  // no amount typed: stored without its currency
  FinanceSave save = SaveFinTransaction(db_, true, *stored, *entry);
  ASSERT_TRUE(save) << QString::fromStdU16String(save.result.message).toStdString();
  EXPECT_TRUE(save.written);
  ASSERT_NE(stored->AFID_FIN, 0);
  // ValidEntry set currency 3, but the row must hold 0, as an amount left empty takes its currency
  // with it.
  EXPECT_EQ(QueryOne(QStringLiteral("SELECT PAYEE || '|' || AFID_CUR FROM dbFinancial WHERE AFID_FIN = %1")
                         .arg(stored->AFID_FIN)
                         .toUtf8()),
            "Feed Store|0");

  auto again = std::make_unique<FinTransactionEntry>();
  again->record = *stored;
  again->amountEmpty = true;
  save = SaveFinTransaction(db_, false, *stored, *again);
  ASSERT_TRUE(save);
  // Success and writing are separate answers: the save holds true though no row was touched.
  EXPECT_FALSE(save.written);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(FinanceSaveTest, ARefusedOrFailedSaveWritesNothingAndKeepsTheStoredRecord) {
  auto stored = std::make_unique<FinTransactionRecord>();
  auto refused = ValidEntry();
  refused->record.AFID_FNA = 0;
  FinanceSave save = SaveFinTransaction(db_, true, *stored, *refused);
  ASSERT_TRUE(save.refused);
  EXPECT_EQ(save.refused->field, kFinFieldAccount);
  EXPECT_FALSE(save.result.failed);

  // The next entry passes the rules, so this trigger makes the insert itself fail, and its text
  // must come back in the message.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbFinancial BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto entry = ValidEntry();
  save = SaveFinTransaction(db_, true, *stored, *entry);
  EXPECT_FALSE(save);
  EXPECT_FALSE(save.refused);
  EXPECT_NE(save.result.message.find(u"refused"), std::u16string::npos);
  // Both keys stay 0 after the failed insert, so neither record looks as if it had a row.
  EXPECT_EQ(stored->AFID_FIN, 0);
  EXPECT_EQ(entry->record.AFID_FIN, 0);
  EXPECT_FALSE(save.written);
  EXPECT_EQ(Rows(), 0);
}

}  // namespace

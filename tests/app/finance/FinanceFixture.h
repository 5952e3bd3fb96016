// A farm database for the finance tests: short ways to store currencies, accounts,
// categories and financial records, to make one currency the default, and to read
// what was stored.
#pragma once

#include "core/texts/TextUtil.h"
#include "app/reference/ReferenceFixture.h"

#include "db/finance/FinanceRows.h"

#include "db/options/FarmOptions.h"
#include "db/rows/RowAccess.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "db/records/FinanceRecords.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>

class FinanceTest : public ReferenceTest {
 protected:
  RecordId AddCurrency(const char16_t* code, const char16_t* symbol = u"$", int32_t options = 0, int32_t rate = 0,
                       const char16_t* rateDate = u"") {
    return Add<CurrencyRecord>(kTableCurrency, [&](CurrencyRecord& c) {
      CopyToField(c.CODE, code);
      CopyToField(c.DESCRIPTION, code);
      CopyToField(c.SYMBOL, symbol);
      c.OPTIONS = options;
      c.XRATE = rate;
      CopyToField(c.XDATE, rateDate);
    });
  }
  void MakeDefault(const char16_t* code) { ASSERT_EQ(WriteOptionText(db_, kOptionDefaultCurrency, code), 1); }
  RecordId AddAccount(const char16_t* name, int32_t options = 0, int32_t balance = 0, RecordId currency = 0) {
    return Add<FinAccountRecord>(kTableFinAccounts, [&](FinAccountRecord& a) {
      CopyToField(a.NAME, name);
      a.TYPE = kAccountCash;
      a.OPTIONS = options;
      a.BALANCE = balance;
      a.AFID_CUR = currency;
    });
  }
  RecordId AddFinCategory(const char16_t* name, int16_t type = kFinancialExpense, int32_t options = 0) {
    return Add<FinCategoryRecord>(kTableFinCategories, [&](FinCategoryRecord& c) {
      CopyToField(c.NAME, name);
      c.TYPE = type;
      c.OPTIONS = options;
    });
  }
  RecordId AddFinancial(RecordId owner, int16_t target, RecordId account, RecordId category, int32_t amount,
                        RecordId currency, const char16_t* date = u"a20240105", const char16_t* payee = u"Feed Co") {
    return Add<FinTransactionRecord>(kTableFinancial, [&](FinTransactionRecord& f) {
      f.AFID_XXX = owner;
      f.TARGET = target;
      f.AFID_FNA = account;
      f.AFID_FNC = category;
      f.TYPE = kFinancialExpense;
      f.AMOUNT = amount;
      f.AFID_CUR = currency;
      CopyToField(f.DATE, date);
      CopyToField(f.PAYEE, payee);
    });
  }
  // The first column of `sql`'s rows.
  QString One(const char* sql) {
    const QStringList rows = Stored(sql);
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
  }
  // Makes every write to `table` fail from now on (reads still work).
  void RefuseWrites(const char* table) {
    const QByteArray sql = QByteArray("CREATE TRIGGER refuse_update BEFORE UPDATE ON ") + table +
                           " BEGIN SELECT RAISE(ABORT, 'writes refused'); END; CREATE TRIGGER refuse_insert "
                           "BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'writes refused'); END;";
    ASSERT_EQ(SqliteExec(farmPath(), sql.constData()), QString());
  }
  // Presses OK with the next message box answered by `answer`; the box's text.
  QString OkWithBox(QDialog& dialog, int answer = IDOK) {
    const size_t shown = ui.boxes().size();
    ui.planAnswer(answer);
    Press(dialog, 1);
    return ui.boxes().size() > shown ? ui.boxes().back().text : QStringLiteral("<no box>");
  }
};

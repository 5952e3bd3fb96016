/*
 * Checks how the set of contacts linked to a record in one role is replaced, and how contact names
 * are written into a text buffer. Contacts are inserted first because links refer to their keys.
 * The tests then call WriteContactLinks and look at the link rows, the contacts' TYPE and the key
 * counter with plain SQL, so the results do not depend on the code under test.
 */
#include "db/FarmFixture.h"

#include "db/rows/ChangeTracking.h"
#include "db/reference/ContactLinks.h"
#include "db/DbError.h"
#include "db/rows/RowAccess.h"

#include "core/texts/TextUtil.h"


#include <memory>

namespace {

class ContactLinks : public FarmDbTest {
 protected:
  // The key is drawn before the write because the row carries it, and it is returned so that tests
  // can link the contact. A type of 0 means no role yet.
  RecordId AddContact(const char16_t* name, int16_t type = 0) {
    auto contact = std::make_unique<ContactRecord>();
    contact->AFID_CON = NewRecordId(db_, kTableContacts, 1);
    contact->MODIFIED = kNewRow;
    contact->TYPE = type;
    CopyToField(contact->NAME, name);
    GetNowTimestamp(contact->TIMESTAMP);
    EXPECT_EQ(WriteContact(db_, *contact, false), 1);
    return contact->AFID_CON;
  }
  // "link key|contact" of the record's links in the role, in key order.
  QStringList Links(RecordId record, int target, int type) const {
    // The link key is part of the result, so a row that was deleted and inserted again differs
    // from one that was kept, even with the same contact.
    const QByteArray sql = QStringLiteral("SELECT AFID_CNX, AFID_CON FROM dbContactXref WHERE AFID_XXX = %1 AND "
                                          "TARGET = %2 AND TYPE = %3 ORDER BY AFID_CNX")
                               .arg(record)
                               .arg(target)
                               .arg(type)
                               .toUtf8();
    const auto rows = Query(sql.constData());
    return {rows.begin(), rows.end()};
  }
  QString TypeOf(RecordId contact) const {
    return QueryOne(QStringLiteral("SELECT TYPE FROM dbContacts WHERE AFID_CON = %1").arg(contact).toUtf8().constData());
  }
  // Holds the counter from which link keys are drawn; comparing it before and after a write shows
  // whether a key was used up.
  QString LinkCounter() const { return QueryOne("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = 1012"); }
};

TEST_F(ContactLinks, WritingTheSameSetAgainChangesNothingAndTakesNoKey) {
  const RecordId a = AddContact(u"Ann"), b = AddContact(u"Bob");
  ASSERT_TRUE(WriteContactLinks(db_, {a, b}, 7, kLinkAnimal, kContactOwner));
  const QStringList first = Links(7, kLinkAnimal, kContactOwner);
  const QString counter = LinkCounter();
  ASSERT_EQ(first.size(), 2);

  // The order of the given ids differs on purpose: the contacts count as a set. Equal rows and an
  // equal counter together rule out a delete followed by a new insert.
  EXPECT_TRUE(WriteContactLinks(db_, {b, a}, 7, kLinkAnimal, kContactOwner));
  EXPECT_EQ(Links(7, kLinkAnimal, kContactOwner), first);
  EXPECT_EQ(LinkCounter(), counter);
  EXPECT_EQ(GetLinkedContactIds(db_, 7, kLinkAnimal, kContactOwner), (std::vector<RecordId>{a, b}));
}

TEST_F(ContactLinks, ANewSetDeletesWhatIsGoneKeepsWhatStaysAndLinksWhatIsNewWithItsRole) {
  const RecordId a = AddContact(u"Ann"), b = AddContact(u"Bob"), c = AddContact(u"Cid", kContactMilker);
  // C starts out as a milker, so the roles it gains below must be added to its type and not
  // replace it.
  ASSERT_TRUE(WriteContactLinks(db_, {b, c}, 7, kLinkAnimal, kContactBreeder));
  // Links of the same key in another role and of another target with the same key.
  ASSERT_TRUE(WriteContactLinks(db_, {c}, 7, kLinkAnimal, kContactOwner));
  ASSERT_TRUE(WriteContactLinks(db_, {c}, 7, kLinkEvent, kContactBreeder));
  const QStringList before = Links(7, kLinkAnimal, kContactBreeder);
  ASSERT_EQ(before.size(), 2);
  EXPECT_EQ(TypeOf(a), "0");

  ASSERT_TRUE(WriteContactLinks(db_, {a, b}, 7, kLinkAnimal, kContactBreeder));
  const QStringList after = Links(7, kLinkAnimal, kContactBreeder);
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0], before[0]);  // B's row, untouched
  // Rows are sorted by link key, so A's newly drawn key puts it behind B's older row.
  EXPECT_TRUE(after[1].endsWith(QStringLiteral("|%1").arg(a)));
  EXPECT_EQ(TypeOf(a), QString::number(kContactBreeder));
  // C lost its breeder link in the write just above, yet the breeder bit stays. Links add role
  // bits to a contact's type, and removing a link does not take them back.
  EXPECT_EQ(TypeOf(c), QString::number(kContactMilker | kContactBreeder | kContactOwner));

  // The empty set removes this role's links only.
  ASSERT_TRUE(WriteContactLinks(db_, {}, 7, kLinkAnimal, kContactBreeder));
  EXPECT_TRUE(Links(7, kLinkAnimal, kContactBreeder).isEmpty());
  EXPECT_EQ(Links(7, kLinkAnimal, kContactOwner).size(), 1);
  EXPECT_EQ(Links(7, kLinkEvent, kContactBreeder).size(), 1);
  EXPECT_TRUE(GetLinkedContactIds(db_, 7, kLinkAnimal, kContactBreeder).empty());
}

TEST_F(ContactLinks, AFailedStepLeavesEveryLinkAsItWasAndAnswersTheFailure) {
  const RecordId a = AddContact(u"Ann"), c = AddContact(u"Cid");
  ASSERT_TRUE(WriteContactLinks(db_, {c}, 3, kLinkMilking, kContactMilker));
  const QStringList before = Links(3, kLinkMilking, kContactMilker);
  // The trigger refuses only contact 99, so deleting C's link and linking A can succeed before the
  // failure. That gives the rollback something to undo.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbContactXref WHEN NEW.AFID_CON = 99 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");

  const DbResult failed = WriteContactLinks(db_, {a, 99}, 3, kLinkMilking, kContactMilker);
  EXPECT_FALSE(failed);
  // The result has to carry both the database's own message and the statement that failed.
  EXPECT_NE(failed.message.find(u"refused"), std::u16string::npos) << QString::fromStdU16String(failed.message).toStdString();
  EXPECT_NE(failed.statement.find(u"INSERT INTO dbContactXref"), std::u16string::npos);
  EXPECT_EQ(Links(3, kLinkMilking, kContactMilker), before);  // C's delete rolled back, A not linked
  // A's role bit belongs to the same transaction as the links, so it must be gone as well.
  EXPECT_EQ(TypeOf(a), "0");
}

TEST_F(ContactLinks, NamesAreAppendedOnePerLineAfterAnEmptyLine) {
  const RecordId a = AddContact(u"Ann"), b = AddContact(u"Bob");
  char16_t text[64] = {};
  // The buffer is empty at first, so no empty line goes in front. The unknown contact is skipped
  // without leaving a line of its own.
  FormatContactNames(db_, {a, 4242, b}, text, 64);  // 4242: no such contact
  EXPECT_EQ(QString::fromUtf16(text), "Ann\nBob");

  // The function appends to what the buffer holds, so the text is set afresh before a call.
  // Existing text is followed by an empty line and then the names.
  CopyToField(text, u"Owners");
  FormatContactNames(db_, {a, b}, text, 64);
  EXPECT_EQ(QString::fromUtf16(text), "Owners\n\nAnn\nBob");

  CopyToField(text, u"Owners");
  // Without names the separating empty line is left out too.
  FormatContactNames(db_, {}, text, 64);
  EXPECT_EQ(QString::fromUtf16(text), "Owners");

  char16_t small[8] = u"Own";
  FormatContactNames(db_, {a, b}, small, 8);
  // 3 characters, 2 line breaks and 2 letters make 7, and the terminating zero fills the eighth
  // place. A name that does not fit is cut, not dropped.
  EXPECT_EQ(QString::fromUtf16(small), "Own\n\nAn");
}

}  // namespace

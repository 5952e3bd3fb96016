// Edit Animal's Born button reaches the event editor through the main program.
#include "app/events/EventsFixture.h"

#include "events/EditEventDlg.h"
#include "events/EventGeneralPage.h"
#include "main/EventCommands.h"

#include "core/dates/StoredDate.h"
#include "db/events/EventTypes.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class AnimalLifeEventTest : public EventsTest {};

TEST_F(AnimalLifeEventTest, TheBornButtonAddsTheBornEventThenEditsItAndAnswersItsDateKey) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId paddock = AddLocation(u"Paddock");
  AddEventType(u"Born", kEventClassBorn, kEventWeight, paddock);

  // The picker of born types, then the editor with the date typed as the user sees it.
  ui.planDialog([](QDialog& d) {
    auto& picker = static_cast<ListManagerDlg&>(d);
    Settle();
    SelectListRow(picker.list(), 0);
    Press(picker, ListManagerDlg::kOkButton);
  });
  ui.planDialog([](QDialog& d) {
    auto& editor = static_cast<EditEventDlg&>(d);
    Settle();
    auto* page = DialogLayout::Of(editor.page(kEventGeneralPage));
    page->control<QLineEdit>(EventGeneralPage::kDate)->setText(FormatStoredDate(u"a20240301"_s, 0));
    auto* location = page->control<QComboBox>(EventGeneralPage::kLocation);
    location->setCurrentIndex(location->findText(u"Paddock"_s));
    Press(editor, EditEventDlg::kOk);
  });
  const int32_t born = StoredDateSortKey(u"a20240301", 0);
  EXPECT_EQ(EditAnimalLifeEvent(nullptr, db_, ewe, kEventClassBorn), born);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEventXref WHERE AFID_ANI = %1"_s.arg(ewe)), u"1"_s);

  // Again: the stored event opens in the editor; Cancel changes nothing.
  ui.planDialog([](QDialog& d) {
    Settle();
    Press(d, EditEventDlg::kCancel);
  });
  EXPECT_EQ(EditAnimalLifeEvent(nullptr, db_, ewe, kEventClassBorn), -1);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"1"_s);
}

}  // namespace

/*
 * Drives a tab widget through a table of pages: AddTabPage creates a row's page and tab, and
 * ShowTabPage switches between them and tells the pages by posted messages. The pages here record
 * those messages, so the tests can check their order and count as well as what is visible. Posted
 * messages arrive only once processEvents() runs, so that call has to come before messages are
 * examined. Each test works on its own copy of the table, since creating a page stores its pointer
 * in the row.
 */
#include "core/AppMessage.h"
#include "ui/editors/TabPages.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PageMessage {
  int number;
  intptr_t wParam;
  intptr_t lParam;
};

class RecordingPage : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<PageMessage> messages;

 protected:
  // Stores the numbers rather than the event, which Qt deletes after delivery. Other events must
  // reach QWidget, or showing and painting would stop working.
  bool event(QEvent* event) override {
    if (event->type() == AppMessageEvent::Type()) {
      const auto* message = static_cast<AppMessageEvent*>(event);
      messages.push_back({message->number(), message->wParam(), message->lParam()});
      return true;
    }
    return QWidget::event(event);
  }
};

QWidget* CreateRecordingPage(QWidget* parent) { return new RecordingPage(parent); }

const TabPageEntry kEventPages[] = {
    {0, 1, nullptr, 0, u"General", 1359, CreateRecordingPage},
    {0, 2, nullptr, 0, u"Characteristics", 1375, CreateRecordingPage},
    {0, 3, nullptr, 0, u"Medication", 1360, CreateRecordingPage},
    {kTabTableEnd, 0, nullptr, 0, u"", 0, nullptr},
};

// The cast holds only for rows whose page came from CreateRecordingPage.
RecordingPage* Page(const TabPageEntry& entry) { return static_cast<RecordingPage*>(entry.page); }

}  // namespace

TEST(TabPages, PagesNotCreatedHaveNoTabAndTheShownPageIsTold) {
  TabPageEntry pages[4];
  std::copy(std::begin(kEventPages), std::end(kEventPages), pages);
  QTabWidget tabs;
  AddTabPage(pages[1], &tabs);  // the record needs no General page
  AddTabPage(pages[2], &tabs);
  tabs.show();
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.tabText(0), "Characteristics");

  // The page number counts the tabs present, from 1: with no General tab, 1 means pages[1] at tab
  // index 0. The last two arguments arrive swapped in name order, 7 as lParam and 9 as wParam.
  EXPECT_EQ(ShowTabPage(pages, &tabs, 1, 7, 9), pages[1].page);
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(ShowTabPage(pages, &tabs, 2, 7, 9), pages[2].page);
  EXPECT_EQ(tabs.currentIndex(), 1);
  EXPECT_TRUE(pages[2].page->isVisible());
  EXPECT_FALSE(pages[1].page->isVisible());
  EXPECT_TRUE(Page(pages[1])->messages.empty()) << "messages are posted";

  QCoreApplication::processEvents();
  // Two switches leave two messages on each created page: the first call tells pages[1] it is
  // shown and pages[2] it is hidden, the second the reverse.
  ASSERT_EQ(Page(pages[1])->messages.size(), 2u);
  EXPECT_EQ(Page(pages[1])->messages[0].number, kMsgPageShown);
  EXPECT_EQ(Page(pages[1])->messages[0].wParam, 9);
  EXPECT_EQ(Page(pages[1])->messages[0].lParam, 7);
  EXPECT_EQ(Page(pages[1])->messages[1].number, kMsgPageHidden);
  ASSERT_EQ(Page(pages[2])->messages.size(), 2u);
  EXPECT_EQ(Page(pages[2])->messages[0].number, kMsgPageHidden);
  EXPECT_EQ(Page(pages[2])->messages[1].number, kMsgPageShown);
}

TEST(TabPages, ABeyondTheLastPageHidesThemAll) {
  TabPageEntry pages[4];
  std::copy(std::begin(kEventPages), std::end(kEventPages), pages);
  QTabWidget tabs;
  for (int i = 0; i < 3; ++i) AddTabPage(pages[i], &tabs);
  tabs.show();
  ShowTabPage(pages, &tabs, 2, 0, 0);
  // With three tabs, 4 matches no page, so the result is null and the page shown before is hidden
  // and told so.
  EXPECT_EQ(ShowTabPage(pages, &tabs, 4, 0, 0), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pages[i].page->isVisible()) << i;
  QCoreApplication::processEvents();
  EXPECT_EQ(Page(pages[1])->messages.back().number, kMsgPageHidden);
  // Showing the same page again brings it back.
  EXPECT_EQ(ShowTabPage(pages, &tabs, 2, 0, 0), pages[1].page);
  EXPECT_TRUE(pages[1].page->isVisible());
}

TEST(TabPages, ATabChosenByTheUserSwitchesThroughTheTable) {
  TabPageEntry pages[4];
  std::copy(std::begin(kEventPages), std::end(kEventPages), pages);
  QTabWidget tabs;
  for (int i = 0; i < 3; ++i) AddTabPage(pages[i], &tabs);
  QObject::connect(&tabs, &QTabWidget::currentChanged,
                   [&](int index) { ShowTabPage(pages, &tabs, index + 1, 0, 0); });
  tabs.show();
  QCoreApplication::processEvents();
  // Drops the messages from the initial show so that counting starts at zero; the end row has no
  // page and is skipped.
  for (auto& page : pages) if (page.page) Page(page)->messages.clear();

  tabs.setCurrentIndex(2);
  // Going from tab index 2 to 0 changes the current tab, which the connected lambda answers with
  // another ShowTabPage call. If that nested call posted again, pages[2] would hold more than its
  // one shown and one hidden message.
  ShowTabPage(pages, &tabs, 1, 0, 0);
  QCoreApplication::processEvents();
  // One message per switch and page, none doubled by the programmatic switch.
  ASSERT_EQ(Page(pages[2])->messages.size(), 2u);
  EXPECT_EQ(Page(pages[2])->messages[0].number, kMsgPageShown);
  EXPECT_EQ(Page(pages[2])->messages[1].number, kMsgPageHidden);
  EXPECT_EQ(tabs.currentIndex(), 0);
}

/*
 * Checks that tip and progress calls are ignored before a hook table is installed, and afterwards
 * arrive with their texts resolved and percents clamped. The hooks and the lookup are plain
 * functions without captures, so they record into g_calls, which the test empties first and
 * compares last.
 */
#include "TWACMisc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Calls {
  std::vector<std::u16string> tips;
  std::vector<int> percents;
};
Calls g_calls;

void Lookup(const char16_t*, int number, const char16_t*, char16_t* buffer, int capacity) {
  const std::u16string text = u"text " + std::u16string(1, char16_t(u'0' + number % 10));
  buffer[text.copy(buffer, size_t(capacity - 1))] = 0;
}

}  // namespace

TEST(UiHooks, TipsAndProgressReachTheInstalledHooks) {
  g_calls = {};
  int dialog = 0, bar = 0;
  void* slot = nullptr;
  fnCreateTip(&dialog, nullptr, &slot, 1001, 0, nullptr, 0, u"before hooks", 0, u"");
  fnProgressMsg(&bar, 50);

  static const TWACMiscUiHooks hooks{
      [](void*, void** tipSlot, int controlId, const char16_t* tip, const char16_t* title) {
        g_calls.tips.push_back(std::u16string(tip) + u"|" + title + u"|" +
                               std::u16string(1, char16_t(u'0' + controlId % 10)));
        *tipSlot = &g_calls;
      },
      [](void*, int percent) { g_calls.percents.push_back(percent); }};
  fnSetUiHooks(&hooks);
  fnSetTextLookup(&Lookup);
  // The 0 before the tip keeps the given text. Title number 10207 goes through Lookup instead:
  // 10207 % 10 is 7, so "text 7" replaces u"Title".
  fnCreateTip(&dialog, nullptr, &slot, 1001, 0, nullptr, 0, u"Shown as given", 10207, u"Title");
  fnCreateTip(nullptr, nullptr, &slot, 1002, 0, nullptr, 0, u"no dialog", 0, u"");
  for (int percent : {-5, 0, 42, 100, 250}) fnProgressMsg(&bar, percent);
  fnProgressMsg(nullptr, 10);
  fnSetTextLookup(nullptr);
  fnSetUiHooks(nullptr);

  EXPECT_EQ(g_calls.tips, std::vector<std::u16string>{u"Shown as given|text 7|1"});
  EXPECT_EQ(slot, &g_calls);
  // -5 is raised to 0 and 250 cut to 100; the null bar's 10 is dropped.
  EXPECT_EQ(g_calls.percents, (std::vector<int>{0, 0, 42, 100, 100}));
}

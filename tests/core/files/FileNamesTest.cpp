#include "core/files/FileNames.h"

#include <gtest/gtest.h>

// A name from outside goes into the log and the status on one line, and shows what it
// holds: nothing that breaks the line, hides or turns the text around.
TEST(PrintableName, ControlAndInvisibleCharactersAreWrittenAsEscapes) {
  const struct {
    const char16_t* name;
    const char16_t* shown;
  } cases[] = {
      {u"20260329140509.que", u"20260329140509.que"},
      {u"K\u00fche \u2013 M\u00e4rz.que", u"K\u00fche \u2013 M\u00e4rz.que"},
      {u"a\nb\r\tc.que", u"a\\nb\\r\\tc.que"},
      {u"bell\a esc\x1b[31m del\x7f nel\u0085", u"bell\\x07 esc\\x1b[31m del\\x7f nel\\x85"},
      {u"line\u2028para\u2029", u"line\\u2028para\\u2029"},
      {u"invoice\u202egnp.que", u"invoice\\u202egnp.que"},
      {u"looks\\nescaped", u"looks\\\\nescaped"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintableName(QString::fromUtf16(c.name)), QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.name).toStdString();
}

/*
 * Tests finding an element's content by name, allocating zeroed blocks and copying text into a
 * bounded buffer. The extractor works as a cursor: the pointer it returns is passed to the next
 * call, and null ends the walk. The caller holds the content block and its capacity, starts them
 * at null and 0, and hands both back in so that the block can grow; fnTWACMisc_Free releases it at
 * the end.
 */
#include "TWACMisc.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

TEST(XmlExtract, WalksElementsOfOneNameAndGrowsTheContentBlock) {
  const char16_t* xml =
      u"<meta><value name=\"Make\">Camera</value><values>skip</values>"
      u"<value name=\"Model\">A much longer model text</value><value/></meta>";
  char16_t* content = nullptr;
  int capacity = 0;
  char16_t attributes[64];
  const char16_t* p = fnXMLExtractByKeyword(xml, u"value", &content, &capacity, attributes, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(content), u"Camera");
  EXPECT_EQ(std::u16string(attributes), u"name=\"Make\"");
  p = fnXMLExtractByKeyword(p, u"value", &content, &capacity, attributes, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(content), u"A much longer model text");
  // 24 characters and the terminator; the earlier "Camera" needed only 7.
  EXPECT_GE(capacity, 25);
  p = fnXMLExtractByKeyword(p, u"value", &content, &capacity, nullptr, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(content), u"");
  EXPECT_EQ(fnXMLExtractByKeyword(p, u"value", &content, &capacity, nullptr, 0), nullptr);
  fnTWACMisc_Free(content);
}

TEST(XmlExtract, UnclosedElementIsNotFound) {
  char16_t* content = nullptr;
  int capacity = 0;
  EXPECT_EQ(fnXMLExtractByKeyword(u"<a>open", u"a", &content, &capacity, nullptr, 0), nullptr);
  EXPECT_EQ(content, nullptr);
}

TEST(XmlExtract, FindsTheTitleOfAnHtmlErrorPageWrittenAnyWay) {
  struct Case {
    const char16_t* page;
    const char16_t* title;  // null: not found
  };
  // Names match in any letter case but only whole, so titlebar is passed over, and the closing tag
  // may have a space before its bracket. Line breaks in the content are kept, and a page cut off
  // before the closing tag counts as not found.
  const Case cases[] = {
      {u"<html><head><title>404 Not Found</title></head>", u"404 Not Found"},
      {u"<HTML><HEAD><TITLE>Service Unavailable</TITLE></HEAD>", u"Service Unavailable"},
      {u"<head>\r\n<title lang=\"en\">\r\n  Forbidden\r\n</title >", u"\r\n  Forbidden\r\n"},
      {u"<titlebar>no</titlebar><Title>yes</tItLe>", u"yes"},
      {u"<html><head><title>cut short by the 1024 bytes rea", nullptr},
      {u"[CONTROL]\r\nProgram=2.1\r\n", nullptr},
      {u"<title", nullptr},
  };
  for (const Case& c : cases) {
    char16_t* content = nullptr;
    int capacity = 0;
    const char16_t* p = fnXMLExtractByKeyword(c.page, u"title", &content, &capacity, nullptr, 0);
    if (c.title) {
      ASSERT_NE(p, nullptr) << utf16::ToUtf8(c.page);
      EXPECT_EQ(std::u16string(content), c.title);
    } else {
      EXPECT_EQ(p, nullptr) << utf16::ToUtf8(c.page);
    }
    fnTWACMisc_Free(content);
  }
}

TEST(Heap, BlocksAreZeroFilled) {
  auto* block = static_cast<unsigned char*>(fnTWACMisc_Alloc(4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0);
  fnTWACMisc_Free(block);
}

TEST(StoreText, CopiesCutToTheCapacityAndAlwaysEnded) {
  struct Case {
    const char16_t* source;
    int capacity;
    const char16_t* stored;
    int whole;
  };
  // The capacity includes the terminator: 7 holds all six letters of "Müller" and returns 1, while
  // 4 keeps "Mül" and returns 0. A null source is stored as an empty text and counts as whole.
  const Case cases[] = {
      {u"Müller", 7, u"Müller", 1},  {u"Müller", 4, u"Mül", 0}, {u"Müller", 1, u"", 0},
      {u"", 1, u"", 1},              {nullptr, 4, u"", 1},
  };
  for (const Case& c : cases) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(fnStoreText(c.source, buffer, c.capacity, 0), c.whole);
    EXPECT_EQ(std::u16string(buffer), c.stored);
    for (int i = c.capacity; i < 8; ++i) EXPECT_EQ(buffer[i], u'#') << "wrote past the capacity";
  }
  EXPECT_EQ(fnStoreText(u"x", nullptr, 4, 0), 0);
}

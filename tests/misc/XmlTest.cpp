#include "TWACMisc.h"

#include <gtest/gtest.h>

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

TEST(Heap, BlocksAreZeroFilledAndStoredTextsCopied) {
  auto* block = static_cast<unsigned char*>(fnTWACMisc_Alloc(4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0);
  fnTWACMisc_Free(block);
  char16_t* copy = fnStoreText(u"Müller");
  EXPECT_EQ(std::u16string(copy), u"Müller");
  fnTWACMisc_Free(copy);
}

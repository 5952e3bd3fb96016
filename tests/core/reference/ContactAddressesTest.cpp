/*
 * Checks how a typed contact address becomes something that can be opened. Web and mail addresses
 * are trimmed and given a missing prefix; what can't be taken as one plain address becomes an
 * empty text. A separate function strips control characters from text and keeps the rest.
 */
#include "core/reference/ContactAddresses.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
  const char* typed;
  const char* opened;  // "" when nothing may be opened
};

TEST(ContactAddresses, WebAddressesGetHttpInFrontAndOnlyWebPagesAreOpened) {
  const AddressCase cases[] = {
      {"example.org", "http://example.org"},
      {"  www.example.org/farm?x=1  ", "http://www.example.org/farm?x=1"},
      {"HTTPS://Example.org/", "HTTPS://Example.org/"},
      {"http://example.org", "http://example.org"},
      {"localhost:8080/hens", "http://localhost:8080/hens"},
      {"", ""},
      {"   ", ""},
      {"javascript:alert(1)", ""},
      {"JavaScript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"ftp://example.org/x", ""},
      {"mailto:ann@example.org", ""},
      {"my farm.example.org", ""},
      {"example.org/a\nb", ""},
      {"http:///no-host", ""},
      {"httpfoo", ""},  // begins with "http", so no prefix: not an address
  };
  for (const AddressCase& c : cases)
    EXPECT_EQ(ContactWebAddress(QString::fromUtf8(c.typed)), QString::fromUtf8(c.opened)) << c.typed;
  EXPECT_EQ(ContactWebAddress("example.org/" + QString(240, 'a')), QString());  // over 255 with the prefix
}

// The address ends at the first '?' or '#', so "mailto:?to=..." has nothing left and gives an
// empty text. A typed percent sign is encoded as %25, which keeps "%3F" as literal text instead of
// a question mark that would start the headers. A comma or semicolon makes the result empty.
TEST(ContactAddresses, MailAddressesGetMailtoInFrontAndMustBeOneAddress) {
  const AddressCase cases[] = {
      {"ann@example.org", "mailto:ann@example.org"},
      {" MAILTO:ann@example.org ", "MAILTO:ann@example.org"},
      {"", ""},
      {"ann", ""},
      {"ann @example.org", ""},
      {"ann@example.org\r\nBcc: all@example.org", ""},
      {"mailto:", ""},
      // Only the address: no headers, no attachments, no second recipient.
      {"ann@example.org?attach=/home/ann/.ssh/id_rsa", "mailto:ann@example.org"},
      {"mailto:ann@example.org?bcc=all@example.org&subject=Hi", "mailto:ann@example.org"},
      {"ann@example.org#x?attach=/etc/passwd", "mailto:ann@example.org"},
      {"mailto:?to=ann@example.org&attach=/etc/passwd", ""},
      {"ann%3Fattach=/etc/passwd@example.org", "mailto:ann%253Fattach=/etc/passwd@example.org"},
      {"ann@example.org,eve@example.org", ""},
      {"ann@example.org;eve@example.org", ""},
  };
  for (const AddressCase& c : cases)
    EXPECT_EQ(ContactMailAddress(QString::fromUtf8(c.typed)), QString::fromUtf8(c.opened)) << c.typed;
}

TEST(ContactAddresses, ControlCharactersLeaveJoinedAddresses) {
  // The characters are removed without a space in their place, so the parts around the line break
  // join. Ordinary spaces stay.
  EXPECT_EQ(WithoutControlCharacters(QStringLiteral("ann@ex.org\r\nBcc: x@y\t\x01")), "ann@ex.orgBcc: x@y");
  EXPECT_EQ(WithoutControlCharacters(QStringLiteral("Müller <m@ex.org>")), "Müller <m@ex.org>");
}

}  // namespace

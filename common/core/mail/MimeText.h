// The pieces of Internet message text the e-mail files are made of: header fields with
// encoded words for text that is not plain ASCII, base64 and quoted-printable content,
// media-type parameters and addresses. Texts are UTF-8; the readers are tolerant of
// what other mail programs write and never fail on broken input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mime {

// Longest encoded form of one line of base64 content.
inline constexpr size_t kBase64LineLength = 76;

// `text` as a header value that starts `used` characters into its line: unchanged
// (folded at blanks) when it is printable ASCII that reads back the same, else as
// UTF-8 encoded words, folded one word a line.
std::string EncodeHeaderText(std::string_view text, size_t used);
// A display name before an address: an atom run, a quoted string or encoded words.
std::string EncodeDisplayName(std::string_view name, size_t used);
// A media-type parameter value in double quotes, with encoded words when needed.
std::string EncodeParameter(std::string_view value, size_t used);
// Decodes the encoded words in an unfolded header value.
std::string DecodeHeaderText(std::string_view value);

// Base64 in lines of kBase64LineLength joined by CRLF, without a line break at the end.
std::string Base64Lines(std::string_view bytes);
// Base64 decoding that skips line breaks and anything else outside the alphabet.
std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text);

struct HeaderField {
  std::string name;
  std::string value;  // unfolded, blanks around it removed
};
// The fields of a header block (line breaks CRLF or LF); lines without a colon are skipped.
std::vector<HeaderField> ParseHeaderFields(std::string_view block);
// The value of the first field of that name (any letter case); empty when none.
std::string_view FieldValue(const std::vector<HeaderField>& fields, std::string_view name);

// "type/subtype" of a Content-Type value in lower case ("text/plain" when empty).
std::string MediaType(std::string_view contentType);
// A parameter of a Content-Type or Content-Disposition value, unquoted and decoded
// (RFC 2231 extended values and continuations, encoded words); empty when missing.
std::string Parameter(std::string_view value, std::string_view name);
// `bytes` in `charset` as UTF-8; unknown character sets are kept as they are.
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset);

// An address that can stand in a header field and an SMTP command as it is: local
// part "@" domain, no blanks, control characters or characters that delimit addresses.
bool IsUsableAddress(std::string_view address);
// The address of a mailbox written "Name <address>" or "address"; the text before the
// address, as it is written, goes into `name` when given.
std::string MailboxAddress(std::string_view mailbox, std::string* name = nullptr);
// A display name as a header field writes it: quotes removed, encoded words decoded.
std::string DisplayName(std::string_view written);
// The mailboxes of an address-list field, split at commas outside quotes and angle brackets.
std::vector<std::string> SplitAddressList(std::string_view value);

}  // namespace mime

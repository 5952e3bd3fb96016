/*
 * Builds an e-mail in memory, writes it as MIME text and reads such text back. The setters and
 * AddFileAttachment fill the fields, ToMime turns them into header lines and parts, and SaveEml
 * puts that text in a file. LoadEml and FromMime reset the object first, then split header from
 * body and walk the parts, sorting them into body text and attachments. Reading undoes what
 * writing adds, such as the line break after a part, so the two sides must be changed together.
 */
#include "core/mail/EmailMessage.h"

#include "core/dates/Clock.h"
#include "core/mail/MimeText.h"
#include "core/files/WholeFile.h"
#include "core/mail/QueueFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Deeper nesting of multipart bodies than this is not looked into.
constexpr int kMaxPartDepth = 8;
// SMTP limits a line to 998 characters before its line break.
constexpr size_t kMaxLineLength = 998;

QString PathOf(std::string_view path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A name from a message or a path, made safe to use as a file name in a folder: the
// last part of any path, no control characters, never empty, "." or "..". Only "/"
// separates folders here: a backslash is an ordinary character of a file's name, and
// the messages read are the program's own queued and sent files, whose names went out
// as the user's file was called.
std::string BareFileName(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Tested last, because the stripping above can produce these names: "dir/ .. " loses its folder,
  // then its blanks, and the ".." that is left becomes "attachment".
  if (out.empty() || out == "." || out == "..") return "attachment";
  return out;
}

// True when the body can go as it is: printable ASCII lines ended by CRLF pairs, none
// longer than SMTP allows. Anything else goes in base64, which keeps every byte.
bool IsPlainBody(std::string_view body) {
  // Counts the characters since the last CRLF. An empty body passes the loop untouched and counts
  // as plain.
  size_t line = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == '\r') {
      // A carriage return must be followed by a line feed. A line feed on its own does not get
      // here and is refused below as a control character, so such a body goes out in base64 with
      // its line ends intact.
      if (i + 1 >= body.size() || body[i + 1] != '\n') return false;
      ++i;
      line = 0;
      continue;
    }
    // The count is raised before it is compared, so a line of 998 characters passes and the 999th
    // character refuses the body.
    if ((c < 0x20 && c != '\t') || c > 0x7E || ++line > kMaxLineLength) return false;
  }
  return true;
}

// The type mail programs open an attachment by: a report is a web page, a list export
// a table or an XML file. Anything else is plain bytes.
std::string AttachmentType(const std::string& fileName, const std::string& data) {
  static const struct {
    const char* extension;
    const char* type;
  } kTypes[] = {{"html", "text/html"}, {"htm", "text/html"}, {"csv", "text/csv"},
                {"xml", "text/xml"},   {"txt", "text/plain"}};
  // The text after the last dot decides, in any case: "list.old.CSV" gives "csv". A name without a
  // dot gives an empty extension, which matches no entry and ends as plain bytes.
  const size_t dot = fileName.find_last_of('.');
  const std::string extension = dot == std::string::npos ? std::string() : Lower(fileName.substr(dot + 1));
  for (const auto& known : kTypes) {
    if (extension != known.extension) continue;
    std::string type = known.type;
    // The text's encoding when the bytes tell it (a byte order mark, or valid UTF-8);
    // other text is left for the reader to recognise.
    const QByteArrayView bytes(data.data(), qsizetype(data.size()));
    // The byte order mark is looked at before UTF-8 is tried, since UTF-16 text with a mark is not
    // valid UTF-8 and would otherwise go out without a charset.
    const auto marked = QStringConverter::encodingForData(bytes);
    if (marked == QStringConverter::Utf16LE || marked == QStringConverter::Utf16BE) return type + "; charset=utf-16";
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(bytes);  // decoding happens when a text is made
    // The error state means something only after the decoding above has run. Pure ASCII is valid
    // UTF-8 too, so it is also labelled utf-8.
    if (!utf8.hasError()) type += "; charset=utf-8";
    return type;
  }
  return "application/octet-stream";
}

// An identity as a message file may hold it: "<left@right>", nothing that could break
// the header line.
bool IsUsableMessageId(std::string_view id) {
  // Five characters are the shortest possible identity, "<a@b>".
  if (id.size() < 5 || id.size() > 250 || id.front() != '<' || id.back() != '>') return false;
  if (id.find('@') == std::string_view::npos) return false;
  for (char c : id)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Takes off one line break at most: "a\r\n\r\n" becomes "a\r\n", so blank lines that belong to the
// text survive.
std::string_view WithoutFinalLineBreak(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Header block and body of a message or part, split at the first empty line.
std::pair<std::string_view, std::string_view> SplitAtBlankLine(std::string_view text) {
  // A text that begins with an empty line has no header block at all; the searches below would
  // miss that line, as they look for two line breaks in a row.
  if (text.substr(0, 2) == "\r\n") return {{}, text.substr(2)};
  if (text.substr(0, 1) == "\n") return {{}, text.substr(1)};
  const size_t crlf = text.find("\r\n\r\n");
  const size_t lf = text.find("\n\n");
  // Whichever kind of empty line comes first wins, so a later one inside the body cannot move the
  // split. The header keeps its last line break: in "A: b\r\n\r\nHi" the match is at 4, the header
  // is the first 6 characters and the body starts at 8.
  if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf))
    return {text.substr(0, crlf + 2), text.substr(crlf + 4)};
  if (lf != std::string_view::npos) return {text.substr(0, lf + 1), text.substr(lf + 2)};
  // Without an empty line everything is header and the body is empty.
  return {text, {}};
}

// Where a delimiter line "--boundary" starts at or after `from`, or npos.
size_t FindDelimiter(std::string_view body, std::string_view delimiter, size_t from) {
  // A match counts only at the start of a line and when the boundary ends there, so "--x" is not
  // found in "--xy" or in the middle of a sentence. After a rejected match the search resumes one
  // character further on.
  for (size_t at = body.find(delimiter, from); at != std::string_view::npos; at = body.find(delimiter, at + 1)) {
    const size_t after = at + delimiter.size();
    const bool lineStart = at == 0 || body[at - 1] == '\n';
    const bool ends = after >= body.size() || body[after] == '-' || body[after] == '\r' || body[after] == '\n' ||
                      body[after] == ' ' || body[after] == '\t';
    if (lineStart && ends) return at;
  }
  return std::string_view::npos;
}

// The parts of a multipart body; a missing closing delimiter ends the last part at the end.
std::vector<std::string_view> SplitParts(std::string_view body, std::string_view boundary) {
  // The parts are views into the body, so the body must outlive them. Text before the first
  // delimiter line is skipped.
  std::vector<std::string_view> parts;
  const std::string delimiter = "--" + std::string(boundary);
  size_t at = FindDelimiter(body, delimiter, 0);
  while (at != std::string_view::npos) {
    // Two hyphens straight after the boundary mark the closing delimiter; what follows it is not
    // read.
    if (body.substr(at + delimiter.size(), 2) == "--") break;
    const size_t lineEnd = body.find('\n', at);
    if (lineEnd == std::string_view::npos) break;
    const size_t start = lineEnd + 1;
    const size_t next = FindDelimiter(body, delimiter, start);
    const std::string_view part = body.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    // The line break before a delimiter belongs to the delimiter, not to the part, so it is taken
    // off. A part that runs to the end of the body has no delimiter after it and is kept whole.
    parts.push_back(next == std::string_view::npos ? part : WithoutFinalLineBreak(part));
    at = next;
  }
  return parts;
}

// An encoding other than these two, such as 7bit, or none at all, leaves the content as it stands.
std::string DecodeContent(const std::vector<mime::HeaderField>& fields, std::string_view content) {
  const std::string encoding = Lower(mime::FieldValue(fields, "Content-Transfer-Encoding"));
  if (encoding == "base64") return mime::DecodeBase64(content);
  if (encoding == "quoted-printable") return mime::DecodeQuotedPrintable(content);
  return std::string(content);
}

}  // namespace

EmailMessage::EmailMessage() {
  const QDateTime now = ClockNow();
  // The milliseconds are dropped because the Date line holds whole seconds; the date thus stays
  // equal after being written and read back.
  date_ = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
  quint64 random[2];
  QRandomGenerator::system()->fillRange(random);
  // Two 64-bit random numbers are 16 bytes, which give 32 hex digits.
  uniquePart_ = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex().toStdString();
}

// The identity is put together on request, so it follows a sender set after construction: the
// domain is what stands after the last "@", or "localhost" while there is no sender. Changing the
// sender's domain therefore changes the identity of a new message, but not that of one loaded with
// its own.
std::string EmailMessage::get_MessageId() const {
  if (!loadedId_.empty()) return loadedId_;
  const size_t at = fromAddress_.rfind('@');
  const std::string domain = at == std::string::npos ? std::string("localhost") : fromAddress_.substr(at + 1);
  return "<" + uniquePart_ + "@" + domain + ">";
}

// Works on local copies and moves them in after the check, so a refused address leaves the old
// name and address together.
bool EmailMessage::put_From(std::string_view mailbox) {
  std::string name;
  std::string address = mime::MailboxAddress(mailbox, &name);
  if (!mime::IsUsableAddress(address)) return false;
  fromName_ = std::move(name);
  fromAddress_ = std::move(address);
  return true;
}

// The recipient's name is not kept; the To line holds bare addresses. The same address added twice
// is listed twice.
bool EmailMessage::AddTo(std::string_view, std::string_view address) {
  if (!mime::IsUsableAddress(address)) return false;
  to_.emplace_back(address);
  return true;
}

QueueFileFault EmailMessage::AddFileAttachment(std::string_view path, const WrittenFileProof& written) {
  QueueFile file(PathOf(path), kMaxAttachmentBytes, written);
  QByteArray data;
  if (!file.ReadAll(&data)) return file.fault();
  // Reached only after the whole file has been read, so a fault leaves the attachment list as it
  // was.
  attachments_.push_back({BareFileName(QFileInfo(file.path()).fileName().toStdString()), data.toStdString()});
  return QueueFileFault::None;
}

std::string EmailMessage::get_From() const {
  return fromName_.empty() ? fromAddress_ : fromName_ + " <" + fromAddress_ + ">";
}

std::string EmailMessage::GetToAddress(int index) const {
  return index >= 0 && index < int(to_.size()) ? to_[size_t(index)] : std::string();
}

SystemTime EmailMessage::get_LocalDate() const {
  if (!date_.isValid()) return {};
  const QDateTime local = date_.toLocalTime();
  return SystemTimeOf(local.date(), local.time());
}

std::string EmailMessage::GetAttachmentFilename(int index) const {
  return index >= 0 && index < NumAttachments() ? attachments_[size_t(index)].fileName : std::string();
}

std::string EmailMessage::GetAttachmentData(int index) const {
  return index >= 0 && index < NumAttachments() ? attachments_[size_t(index)].data : std::string();
}

// Data without a byte order mark is returned unchanged, on the assumption that it is UTF-8. A
// UTF-8 mark is cut off by hand, as those bytes are not run through the decoder.
std::string EmailMessage::GetAttachmentText(int index) const {
  const std::string data = GetAttachmentData(index);
  const QByteArrayView bytes(data.data(), qsizetype(data.size()));
  const auto encoding = QStringConverter::encodingForData(bytes);
  if (!encoding || *encoding == QStringConverter::Utf8)
    return data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? data.substr(3) : data;
  QStringDecoder decoder(*encoding);
  return QString(decoder.decode(bytes)).toStdString();
}

std::string EmailMessage::ToMime() const {
  std::string out;
  if (date_.isValid()) out += "Date: " + date_.toString(Qt::RFC2822Date).toStdString() + "\r\n";
  out += "Message-ID: " + get_MessageId() + "\r\n";
  if (!fromAddress_.empty()) {
    out += "From: ";
    // The 6 is the length of "From: ", the column at which the encoded name starts.
    if (!fromName_.empty()) out += mime::EncodeDisplayName(fromName_, 6) + " ";
    out += "<" + fromAddress_ + ">\r\n";
  }
  if (!to_.empty()) {
    out += "To: ";
    size_t column = 4;
    for (size_t i = 0; i < to_.size(); ++i) {
      if (i) {
        out += ",";
        // Breaks the line before an address that would carry it past 76 characters: at column 60
        // an address of 20 gives 82 and moves down. The blank written next then opens the new
        // line, which is what marks it as a continuation of the To field.
        if (column + to_[i].size() + 2 > 76) {
          out += "\r\n";
          column = 0;
        }
        out += " ";
        column += 2;
      }
      out += to_[i];
      column += to_[i].size();
    }
    out += "\r\n";
  }
  out += "Subject: " + mime::EncodeHeaderText(subject_, 9) + "\r\n";
  out += "MIME-Version: 1.0\r\n";

  const bool plainBody = IsPlainBody(body_);
  // The final CRLF is not part of the body. FromMime takes it off again, through SplitParts in a
  // multipart message and directly in a simple one.
  const std::string textPart = std::string("Content-Type: text/plain; charset=utf-8\r\n") +
                               "Content-Transfer-Encoding: " + (plainBody ? "7bit" : "base64") + "\r\n\r\n" +
                               (plainBody ? body_ : mime::Base64Lines(body_)) + "\r\n";
  // Without attachments the text part's own header lines complete the message header, so no
  // boundary is needed.
  if (attachments_.empty()) return out + textPart;

  // The boundary comes from the content, so that the same message always gives the
  // same bytes; "=_" can appear in no base64 line.
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(QByteArrayView(body_.data(), qsizetype(body_.size())));
  for (const Attachment& attachment : attachments_) {
    hash.addData(QByteArrayView(attachment.fileName.data(), qsizetype(attachment.fileName.size())));
    hash.addData(QByteArrayView(attachment.data.data(), qsizetype(attachment.data.size())));
  }
  // Seven characters and 24 hex digits make 31, well within the 70 that MIME allows a boundary.
  // Only a body sent as it stands could contain the boundary, so only that case is searched, and
  // an underscore is added until there is no match.
  std::string boundary = "=_acre_" + hash.result().toHex().left(24).toStdString();
  while (plainBody && body_.find(boundary) != std::string::npos) boundary += "_";

  // The quotes are required because the boundary contains "=".
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n" + textPart;
  for (const Attachment& attachment : attachments_) {
    out += "--" + boundary + "\r\n";
    const std::string type = AttachmentType(attachment.fileName, attachment.data);
    // The sum is the column at which the name starts: 14 for "Content-Type: ", the type, and 7 for
    // "; name=". For text/csv that is 29.
    out += "Content-Type: " + type + "; name=" +
           mime::EncodeParameter(attachment.fileName, 14 + type.size() + 7) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    // The name is written a second time here; FromMime takes this one first and falls back on the
    // one in Content-Type.
    out += "Content-Disposition: attachment; filename=" + mime::EncodeParameter(attachment.fileName, 43) + "\r\n\r\n";
    out += mime::Base64Lines(attachment.data) + "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

bool EmailMessage::SaveEml(std::string_view path, QString* error) const {
  WholeFile file(PathOf(path), FileAccess::Private);
  const std::string text = ToMime();
  if (file.OpenReached(error)) file.device().write(text.data(), qint64(text.size()));
  // When the open failed, IsOpen stops the commit from being tried.
  return file.IsOpen() && file.Commit(error);
}

bool EmailMessage::LoadEml(std::string_view path) {
  *this = EmailMessage();
  // The constructor dates a message now; clearing that keeps a file that cannot be read from
  // showing the current time.
  date_ = QDateTime();
  QueueFile file(PathOf(path));
  QByteArray data;
  if (!file.ReadAll(&data)) return false;
  return FromMime(std::string_view(data.constData(), size_t(data.size())));
}

// The text must not point into this message's own strings, since the reset comes before the first
// read.
bool EmailMessage::FromMime(std::string_view text) {
  *this = EmailMessage();
  date_ = QDateTime();
  const auto [header, body] = SplitAtBlankLine(text);
  const std::vector<mime::HeaderField> fields = mime::ParseHeaderFields(header);
  if (fields.empty()) return false;

  subject_ = mime::DecodeHeaderText(mime::FieldValue(fields, "Subject"));
  std::string name;
  std::string address = mime::MailboxAddress(mime::FieldValue(fields, "From"), &name);
  // An unusable sender leaves name and address empty, but the rest of the message is still read.
  if (mime::IsUsableAddress(address)) {
    fromName_ = mime::DisplayName(name);
    fromAddress_ = std::move(address);
  }
  // Walks all the fields, so several To lines add up. Unusable addresses are passed over, and Cc
  // lines are not read.
  for (const mime::HeaderField& field : fields) {
    if (Lower(field.name) != "to") continue;
    for (const std::string& mailbox : mime::SplitAddressList(field.value)) {
      const std::string recipient = mime::MailboxAddress(mailbox);
      if (mime::IsUsableAddress(recipient)) to_.push_back(recipient);
    }
  }
  const std::string_view messageId = mime::FieldValue(fields, "Message-ID");
  // When the identity is refused, get_MessageId falls back on the one made by the reset, which
  // differs at each load.
  if (IsUsableMessageId(messageId)) loadedId_ = messageId;
  const std::string_view date = mime::FieldValue(fields, "Date");
  // A date that does not parse is invalid: get_LocalDate then gives zeros and ToMime writes no
  // Date line.
  date_ = QDateTime::fromString(QString::fromUtf8(date.data(), qsizetype(date.size())), Qt::RFC2822Date);

  bool haveBody = false;
  // Handles one part and calls itself for nested ones; a lambda has no name for itself, so it is
  // passed in as its own first argument. The body flag is shared by the whole walk.
  const auto readPart = [&](auto& self, const std::vector<mime::HeaderField>& partFields, std::string_view content,
                            int depth) -> void {
    const std::string_view contentType = mime::FieldValue(partFields, "Content-Type");
    const std::string type = mime::MediaType(contentType);
    if (type.compare(0, 10, "multipart/") == 0) {
      const std::string boundary = mime::Parameter(contentType, "boundary");
      // The message itself has depth 0, so multiparts at depths 0 to 7 are opened and one at depth
      // 8 is dropped with its content.
      if (depth >= kMaxPartDepth || boundary.empty()) return;
      for (std::string_view part : SplitParts(content, boundary)) {
        const auto [partHeader, partBody] = SplitAtBlankLine(part);
        self(self, mime::ParseHeaderFields(partHeader), partBody, depth + 1);
      }
      return;
    }
    const std::string data = DecodeContent(partFields, content);
    const std::string_view disposition = mime::FieldValue(partFields, "Content-Disposition");
    const bool attached = mime::MediaType(disposition) == "attachment";
    std::string fileName = mime::Parameter(disposition, "filename");
    if (fileName.empty()) fileName = mime::Parameter(contentType, "name");
    // The first nameless plain text not marked as an attachment becomes the body. Later nameless
    // texts, such as an HTML version of the same message, are dropped by the condition below,
    // while a nameless image is kept under the name "attachment".
    if (!attached && fileName.empty() && type == "text/plain" && !haveBody) {
      body_ = mime::CharsetToUtf8(data, mime::Parameter(contentType, "charset"));
      haveBody = true;
    } else if (attached || !fileName.empty() || type.compare(0, 5, "text/") != 0) {
      attachments_.push_back({BareFileName(fileName), data});
    }
  };
  // A multipart body is passed on whole, because SplitParts removes the line breaks between parts;
  // a simple body loses the one ToMime added.
  readPart(readPart, fields, mime::MediaType(mime::FieldValue(fields, "Content-Type")).compare(0, 10, "multipart/") == 0
                                 ? body
                                 : WithoutFinalLineBreak(body),
           0);
  return true;
}

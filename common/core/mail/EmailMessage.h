// One e-mail: subject, plain-text body, sender, recipients, date and attached files,
// kept as a standard Internet message file (".eml", and the queue's ".que"). Texts in
// and out are UTF-8. A message writes the same bytes every time it is written, so a
// message loaded from a file is sent exactly as the file holds it.
#pragma once

#include "core/dates/SystemTime.h"
#include "core/mail/MimeText.h"
#include "core/mail/QueueFile.h"

#include <QDateTime>

#include <string>
#include <string_view>
#include <vector>

// Room in the largest message (kMaxQueueFileBytes) for all but the attached file's
// content: the header, the text (at most 4095 characters, in base64) and the
// attachment's part header take far less.
inline constexpr qint64 kMessageRoomBesideAttachment = 64 * 1024;
// The largest file a message carries. Base64 makes 3 bytes 4 characters, and each line
// of mime::kBase64LineLength characters ends in CRLF: 57 bytes take 78 in the message.
inline constexpr qint64 kMaxAttachmentBytes =
    (kMaxQueueFileBytes - kMessageRoomBesideAttachment) / qint64(mime::kBase64LineLength + 2) *
    qint64(mime::kBase64LineLength / 4 * 3);

class EmailMessage {
 public:
  // A new message, dated now.
  EmailMessage();

  void put_Subject(std::string_view subject) { subject_ = subject; }
  void put_Body(std::string_view body) { body_ = body; }
  // "Name <address>" or "address". False, and the sender unchanged, when the address
  // could not stand in a message (blanks, line breaks, no "@" ...).
  bool put_From(std::string_view mailbox);
  // Adds a recipient; false when the address is not usable (nothing is added then).
  bool AddTo(std::string_view name, std::string_view address);
  // Carries the file's content in the message. The file is opened as a QueueFile with
  // the limit kMaxAttachmentBytes (someone sharing the folder may have put a named pipe,
  // a link or a file of their own in its place); any fault but None attaches nothing. A
  // file the program wrote for the message is attached only while it is that very file
  // (`written`; else Replaced).
  [[nodiscard]] QueueFileFault AddFileAttachment(std::string_view path, const WrittenFileProof& written = {});

  // Writes the message file whole or not at all (never a half-written file), readable
  // by the user alone. False, with the system's reason in `error`, when it cannot be
  // written.
  bool SaveEml(std::string_view path, QString* error = nullptr) const;
  // Replaces this message by the one in the file, opened and checked as a QueueFile.
  // False when it is not the user's own plain file of at most kMaxQueueFileBytes, cannot
  // be read or holds no message header; the message is then empty.
  bool LoadEml(std::string_view path);

  const std::string& get_Subject() const { return subject_; }
  const std::string& get_Body() const { return body_; }
  // "Name <address>", or the address alone when the sender has no name.
  std::string get_From() const;
  // The sender's address alone.
  const std::string& FromAddress() const { return fromAddress_; }
  // The index-th recipient's address (from 0); empty past the last.
  std::string GetToAddress(int index) const;
  int NumTo() const { return int(to_.size()); }
  // The message's date in local time; all zero when the message has none.
  SystemTime get_LocalDate() const;
  // "<unique@domain>": made with the message (the domain is the sender's), or the one a
  // loaded message file holds, so a message sent again by its file keeps its identity.
  std::string get_MessageId() const;

  int NumAttachments() const { return int(attachments_.size()); }
  // The index-th attachment's file name (a bare name, never a path); empty past the last.
  std::string GetAttachmentFilename(int index) const;
  // The index-th attachment's content as UTF-8 text (a UTF-16 or UTF-8 file with a byte
  // order mark is converted); empty when there is none.
  std::string GetAttachmentText(int index) const;
  // The index-th attachment's bytes as they were attached.
  std::string GetAttachmentData(int index) const;

  // The whole message as it is written to a file and sent.
  std::string ToMime() const;
  // Reads a message from its text; false when the text has no header fields.
  bool FromMime(std::string_view text);

 private:
  struct Attachment {
    std::string fileName;
    std::string data;
  };

  std::string subject_;
  std::string body_;
  std::string fromName_;
  std::string fromAddress_;
  std::vector<std::string> to_;
  QDateTime date_;
  std::string uniquePart_;  // of the identity made for a new message
  std::string loadedId_;    // the identity a loaded message holds
  std::vector<Attachment> attachments_;
};

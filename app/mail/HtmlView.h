// A read-only HTML view for previews: it shows a text or a local file and nothing else.
// No scripts run, nothing is fetched (not even a picture the page names), and a link
// opens nothing. An "app:N" link (any case, blanks before N allowed) only announces N.
#pragma once

#include "core/mail/QueueFile.h"

#include <QTextBrowser>

#include <optional>

class HtmlView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HtmlView(QWidget* parent = nullptr);

  // Shows an HTML text.
  void showHtmlText(const QString& html);
  // Shows a local HTML file, decoded by its byte order mark (UTF-8 without one). The file
  // is opened as the file it previews is attached (EmailMessage::AddFileAttachment): a
  // named pipe or a link in its place is never waited on or followed. Any fault but None
  // leaves the view empty; so does a file other than the one the program wrote, when
  // `written` is known.
  QueueFileFault showHtmlFile(const QString& path, const WrittenFileProof& written = {});

  // The number of an "app:N" address: "app:" in any case, then spaces and tabs, then
  // decimal digits up to the first other character; none when the number is missing or
  // beyond a 32-bit integer.
  static std::optional<int> AppLinkNumber(const QString& address);

 Q_SIGNALS:
  // An "app:N" link was followed. The view is left blank, as a followed link leaves it.
  void appLinkClicked(int number);

 private:
  void onAnchorClicked(const QUrl& link);
};

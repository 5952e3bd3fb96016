#include "mail/HtmlView.h"

#include "core/mail/EmailMessage.h"

#include <QStringDecoder>
#include <QTextDocument>

#include <limits>

namespace {

// A document that fetches nothing the page names: no pictures, style sheets or frames,
// local or remote (the base document would read a local file by itself).
class NoFetchDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent) {
  setDocument(new NoFetchDocument(this));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  // The view offers no menu of its own.
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(this, &QTextBrowser::anchorClicked, this, &HtmlView::onAnchorClicked);
}

void HtmlView::showHtmlText(const QString& html) { setHtml(html); }

QueueFileFault HtmlView::showHtmlFile(const QString& path, const WrittenFileProof& written) {
  QueueFile file(path, kMaxAttachmentBytes, written);
  QByteArray data;
  if (!file.ReadAll(&data)) {
    clear();
    return file.fault();
  }
  const auto encoding = QStringConverter::encodingForData(data);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  setHtml(decoder.decode(data));
  return QueueFileFault::None;
}

std::optional<int> HtmlView::AppLinkNumber(const QString& address) {
  if (address.size() < 4 || !address.startsWith(QStringLiteral("app:"), Qt::CaseInsensitive)) return std::nullopt;
  qsizetype at = 4;
  while (at < address.size() && (address[at] == u' ' || address[at] == u'\t')) ++at;
  long long number = 0;
  qsizetype digits = 0;
  for (; at < address.size() && address[at] >= u'0' && address[at] <= u'9'; ++at, ++digits) {
    number = number * 10 + (address[at].unicode() - u'0');
    if (number > std::numeric_limits<int>::max()) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return int(number);
}

void HtmlView::onAnchorClicked(const QUrl& link) {
  // QUrl percent-encodes what a link may not hold as it stands (a tab becomes "%09");
  // the address as written counts, so it is decoded again as a whole.
  const std::optional<int> number = AppLinkNumber(QUrl::fromPercentEncoding(link.toEncoded()));
  if (!number) return;
  clear();
  Q_EMIT appLinkClicked(*number);
}

#include "internet/InternetJob.h"

#include "core/AppMessage.h"
#include "core/ProgressJob.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/WholeFile.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/internet/StoppableTransfers.h"
#include "core/texts/Texts.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr long kConnectSeconds = 30;
constexpr long kStalledSeconds = 60;  // a transfer that moves nothing this long fails

// Read whole: the certificate file's path may be as long as any path.
QString ReadDefaultsText(const char16_t* name) {
  std::u16string text;
  ReadRegistryText(0, ProductKeyPath, name, kDefaultsSubKey, &text);
  return QString::fromStdU16String(text).trimmed();
}

bool Is2xx(long status) { return status >= 200 && status <= 299; }

// One request to the server: an easy handle that speaks https only (redirects too),
// verifies the certificate, stops when the job is cancelled and keeps the reason
// phrase of the last status line.
class CurlRequest {
 public:
  CurlRequest(InternetJobParams& params, const QString& url) : params_(params), url_(url.toUtf8()) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    if (!curl_) return;
    caFile_ = params.caFile.toLocal8Bit();
    curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "ACRF");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.isEmpty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.constData());
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
  }
  ~CurlRequest() {
    if (curl_) curl_easy_cleanup(curl_);
  }
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  CURL* handle() const { return curl_; }

  CURLcode perform() {
    if (!curl_) return CURLE_FAILED_INIT;
    return transfers_.perform(curl_, [this] { return params_.cancelled(); });
  }
  long status() const {
    long code = 0;
    if (curl_) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
  // The announced length of the body, -1 when the reply has none.
  long long contentLength() const {
    curl_off_t length = -1;
    if (curl_) curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
  }
  // A reply outside 2xx as a result: its status and reason phrase.
  NetResult statusFailure() const { return {int(status()), reason_}; }
  // A transfer error as a result: the library's detailed text, else its text for the code.
  NetResult transferFailure(CURLcode code) const {
    QString text = QString::fromUtf8(error_).trimmed();
    if (text.isEmpty()) text = QString::fromUtf8(curl_easy_strerror(code));
    return {int(code), text};
  }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
      // "HTTP/1.1 404 Not Found": the reason is what follows the code.
      const QList<QByteArray> parts = line.split(' ');
      static_cast<CurlRequest*>(self)->reason_ =
          parts.size() > 2 ? QString::fromLatin1(line.mid(parts[0].size() + parts[1].size() + 2)).trimmed() : QString();
    }
    return bytes;
  }

  InternetJobParams& params_;
  StoppableTransfers transfers_;
  CURL* curl_ = nullptr;
  QByteArray url_;
  QByteArray caFile_;
  QString reason_;
  char error_[CURL_ERROR_SIZE] = {};
};

// The download's state while curl hands over blocks.
struct Download {
  InternetJobParams* params = nullptr;
  CurlRequest* request = nullptr;
  // Where the blocks go: a file, or (without one) memory.
  WholeFile* file = nullptr;
  QByteArray* memory = nullptr;
  bool showProgress = false;
  bool started = false;
  bool refused = false;     // the reply is not 2xx: nothing is written
  bool writeFailed = false;
  bool tooLarge = false;
  long long limit = 0;
  long long length = -1;
  long long total = 0;
  int lastPercent = -1;
  QString progressText;
};

void PostDownloadProgress(Download& d) {
  if (d.showProgress)
    PostJobStatus(*d.params, QStringLiteral("%1 (%2 / %3)").arg(d.progressText).arg(d.total).arg(std::max(d.length, 0LL)));
}

size_t OnDownloadBlock(char* data, size_t size, size_t count, void* user) {
  Download& d = *static_cast<Download*>(user);
  const size_t bytes = size * count;
  if (d.params->cancelled()) return 0;
  if (!d.started) {
    d.started = true;
    if (!Is2xx(d.request->status())) {
      d.refused = true;
      return 0;
    }
    d.length = d.request->contentLength();
    PostDownloadProgress(d);
  }
  d.total += static_cast<long long>(bytes);
  // Refused as soon as the announced length or what has come says it is too large.
  if (d.length > d.limit || d.total > d.limit) {
    d.tooLarge = true;
    return 0;
  }
  if (d.length > 0) {
    const int percent = int(std::min(d.total * 100 / d.length, 100LL));
    if (percent != d.lastPercent) {
      d.lastPercent = percent;
      PostJobPercent(*d.params, percent);
      PostDownloadProgress(d);
    }
  }
  if (d.memory) {
    d.memory->append(data, qsizetype(bytes));
    return bytes;
  }
  const qint64 written = d.file->device().write(data, qint64(bytes));
  if (written != qint64(bytes)) {
    d.writeFailed = true;
    return 0;
  }
  return bytes;
}

struct Reply {
  CurlRequest* request = nullptr;
  QByteArray* text = nullptr;
  int limit = 0;
  bool refused = false;
};

size_t OnReplyBlock(char* data, size_t size, size_t count, void* user) {
  Reply& r = *static_cast<Reply*>(user);
  const size_t bytes = size * count;
  if (!Is2xx(r.request->status())) {
    r.refused = true;
    return 0;
  }
  const qsizetype room = r.limit - r.text->size();
  if (room > 0) r.text->append(data, std::min<qsizetype>(room, qsizetype(bytes)));
  return bytes;
}

}  // namespace

WebServerSettings LoadWebServerSettings() {
  WebServerSettings settings;
  settings.address = ReadDefaultsText(kWebServerValue);
  if (settings.address.isEmpty()) settings.address = QString::fromUtf16(kDefaultWebServer);
  while (settings.address.endsWith(u'/')) settings.address.chop(1);
  settings.caFile = ReadDefaultsText(kWebServerCaFileValue);
  return settings;
}

void PostJobStatus(const InternetJobParams& params, const QString& text) {
  if (!params.dialog) return;
  if (char16_t* copy = PostedStatusText(text)) PostAppMessage(params.dialog, kMsgNetStatus, 0, reinterpret_cast<intptr_t>(copy));
}

void PostJobPercent(const InternetJobParams& params, int percent) {
  if (params.dialog) PostAppMessage(params.dialog, kMsgNetPercent, percent, 0);
}

InternetJobOutcome RunInternetJobSteps(InternetJobParams& params) {
  InternetJobOutcome outcome;
  PostJobPercent(params, 0);
  PostJobStatus(params, Text(kTextConnectingToTarnwickSoftwareWebsite));
  const QUrl url(params.url);
  if (params.cancelled()) return outcome;
  if (!url.isValid() || url.host().isEmpty() || url.scheme() != QStringLiteral("https")) {
    outcome.result = {int(CURLE_UNSUPPORTED_PROTOCOL), QString::fromUtf8(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL))};
    return outcome;
  }
  {
    // The server first: a refused connection or a certificate that does not verify
    // fails here, before the job says it downloads or submits.
    QUrl server;
    server.setScheme(url.scheme());
    server.setHost(url.host());
    server.setPort(url.port());
    server.setPath(QStringLiteral("/"));
    CurlRequest check(params, server.toString());
    curl_easy_setopt(check.handle(), CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = check.perform();
    if (code != CURLE_OK) {
      outcome.result = check.transferFailure(code);
      return outcome;
    }
  }
  if (params.cancelled() || !params.job) return outcome;
  outcome.result = params.job(params, outcome.status);
  PostJobPercent(params, 100);
  return outcome;
}

QString InternetErrorBoxText(int status, const NetResult& result) {
  QString format;
  if (status == kNetSubmitting || status == kNetDownloading)
    format = Text(kTextErrorDownloadingInformation);
  else if (status == kNetConnecting)
    format = Text(kTextErrorConnectingToTarnwickSoftwareWebsite);
  else
    return {};
  const QString message = result.message.trimmed();
  const QString detail = message.isEmpty() ? QStringLiteral("RC=%1").arg(result.code)
                                           : QStringLiteral("RC=%1, MSG=%2").arg(result.code).arg(message);
  return FillPlaceholders(format, {detail}).left(255);
}

namespace {

// The transfer of a download set up in `d` (its file or memory given), up to the end of
// the reply checked: succeeded when the body came whole.
NetResult RunDownload(InternetJobParams& params, const QString& url, Download& d) {
  CurlRequest request(params, url);
  d.params = &params;
  d.request = &request;
  d.progressText = Text(kTextDownloadingUpdate);
  curl_easy_setopt(request.handle(), CURLOPT_WRITEFUNCTION, &OnDownloadBlock);
  curl_easy_setopt(request.handle(), CURLOPT_WRITEDATA, &d);
  const CURLcode code = request.perform();
  if (params.cancelled()) return {-1, {}};
  if (d.refused || (code == CURLE_OK && !Is2xx(request.status()))) return request.statusFailure();
  if (d.writeFailed) return {112, d.file->device().errorString()};
  if (d.tooLarge)
    return {kNetTooLarge, Text(0, u"The file is larger than the %1 KB allowed").arg((d.limit + 1023) / 1024)};
  if (code == CURLE_PARTIAL_FILE) return {-1, {}};
  if (code != CURLE_OK) return request.transferFailure(code);
  const long long length = request.contentLength();
  if (length >= 0 && length != d.total) return {-1, {}};
  return {};
}

}  // namespace

NetResult HttpDownloadToFile(InternetJobParams& params, const QString& url, const QString& path, bool showProgress,
                             qint64 sizeLimit) {
  // Downloads that a crash ended left their scratch files beside the target.
  RemoveAbandonedScratchFiles(QFileInfo(path).absolutePath(), IsWholeFileScratchName);
  WholeFile file(path);
  QString reason;
  if (!file.OpenReached(&reason)) return {int(QFileDevice::OpenError), reason};
  Download d;
  d.file = &file;
  d.showProgress = showProgress;
  d.limit = sizeLimit;
  // Whatever ends early leaves the file as it was: WholeFile drops what was written.
  const NetResult result = RunDownload(params, url, d);
  if (!result.ok()) return result;
  if (!file.Commit(&reason)) return {int(QFileDevice::WriteError), reason};
  return {};
}

NetResult HttpDownloadToMemory(InternetJobParams& params, const QString& url, QByteArray* body, qint64 sizeLimit) {
  QByteArray received;
  Download d;
  d.memory = &received;
  d.limit = sizeLimit;
  const NetResult result = RunDownload(params, url, d);
  if (result.ok()) *body = std::move(received);
  return result;
}

NetResult HttpPostForm(InternetJobParams& params, const QString& url, const QByteArray& body, QByteArray* reply,
                       int replyLimit) {
  CurlRequest request(params, url);
  Reply r{&request, reply, replyLimit, false};
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
  curl_easy_setopt(request.handle(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(request.handle(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(request.handle(), CURLOPT_COPYPOSTFIELDS, body.constData());
  curl_easy_setopt(request.handle(), CURLOPT_WRITEFUNCTION, &OnReplyBlock);
  curl_easy_setopt(request.handle(), CURLOPT_WRITEDATA, &r);
  const CURLcode code = request.perform();
  curl_slist_free_all(headers);
  if (params.cancelled()) return {-1, {}};
  if (r.refused || (code == CURLE_OK && !Is2xx(request.status()))) return request.statusFailure();
  if (code != CURLE_OK) return request.transferFailure(code);
  return {};
}

// Exchanges with the maker's web server, run as Internet jobs: a worker reaches the
// server, then runs the job's own function, which reports its progress to the job's
// progress window by posted messages (kMsgNetStatus, kMsgNetPercent). Everything here
// is free of widgets; the progress dialog and its error box are in InternetProgressDlg.
// Only https is spoken and the server's certificate is always verified.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QObject;

// The web server: an https address (no trailing path) and, when the server's
// certificate is not signed by an authority the system trusts, the file of the
// certificates to trust for it.
struct WebServerSettings {
  QString address;
  QString caFile;
};
inline constexpr char16_t kWebServerValue[] = u"WebServer";
inline constexpr char16_t kWebServerCaFileValue[] = u"WebServerCAFile";
inline constexpr char16_t kDefaultWebServer[] = u"https://www.tarnwicksoftware.com";
// Read from WebServer and WebServerCAFile under Options\Defaults.
WebServerSettings LoadWebServerSettings();

// What a step answers: code 0 when it succeeded. Other codes: a transfer error of the
// HTTP library (1 to 99), the HTTP status of a reply outside 2xx (100 to 599), a file
// error, 112 for a short write, -1 when the size received differs from the announced
// length or the job failed for its own reason. `message` is the text for the code, or
// empty when there is none.
struct NetResult {
  int code = 0;
  QString message;
  bool ok() const { return code == 0; }
};

// How far a job got; chooses the error box when it fails.
enum InternetJobStatus : int { kNetConnecting = 0, kNetSubmitting = 1, kNetDownloading = 2, kNetChecking = 3, kNetDone = 4 };

struct InternetJobParams;
// The job: runs with the worker's parameters, keeps `status` up to date.
using InternetJob = std::function<NetResult(InternetJobParams& params, int& status)>;

struct InternetJobParams {
  std::atomic<int> cancel{0};  // set by Cancel and by a refused login; every step checks it
  QObject* dialog = nullptr;   // receives the progress messages (none: nothing is posted)
  int titleId = 0;
  QString title;               // the title's English default
  QString url;                 // the job's address; its host is the server checked first
  QString caFile;              // certificates to trust instead of the system's (empty: the system's)
  InternetJob job;

  bool cancelled() const { return cancel.load() != 0; }
};

// Progress messages to the job's dialog; safe from the worker.
void PostJobStatus(const InternetJobParams& params, const QString& text);
void PostJobPercent(const InternetJobParams& params, int percent);

// The worker's steps without the error box: reports that it connects, checks that the
// server of `params.url` answers (an https connection with a verified certificate),
// then runs the job. Answers the first failure and the status it happened in.
struct InternetJobOutcome {
  NetResult result;
  int status = kNetConnecting;
};
InternetJobOutcome RunInternetJobSteps(InternetJobParams& params);

// The text of the error box for a failure in `status`, cut to 255 characters; empty
// when that status shows none (the job showed its own).
QString InternetErrorBoxText(int status, const NetResult& result);

// The code of a download refused for its size; its message says the limit.
inline constexpr int kNetTooLarge = -2;

// Downloads `url` into `path`. Only a complete 2xx reply becomes the file, replacing it
// as a whole; otherwise the file is left as it was. When the reply announced its
// length, the size received must match it. A reply larger than `sizeLimit` bytes (as
// announced, or as it arrives) is refused with kNetTooLarge. With `showProgress` the
// status line shows "Downloading Update (received / length)". Stops between blocks
// when the job is cancelled (answering -1).
NetResult HttpDownloadToFile(InternetJobParams& params, const QString& url, const QString& path, bool showProgress,
                             qint64 sizeLimit);

// Downloads `url` into `body`, as HttpDownloadToFile does into a file: for what is read
// once and never kept, so that no file of a fixed name is written for it. `body` is
// changed only by a download that succeeded.
NetResult HttpDownloadToMemory(InternetJobParams& params, const QString& url, QByteArray* body, qint64 sizeLimit);

// Posts `body` (application/x-www-form-urlencoded, UTF-8) to `url`; the start of the
// reply (up to `replyLimit` bytes) goes to `reply`. A reply outside 2xx is a failure.
NetResult HttpPostForm(InternetJobParams& params, const QString& url, const QByteArray& body, QByteArray* reply,
                       int replyLimit);

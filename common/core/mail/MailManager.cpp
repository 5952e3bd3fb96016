#include "core/mail/MailManager.h"

#include "core/mail/MimeText.h"
#include "core/internet/StoppableTransfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The server's answers kept for an error text are cut to this length.
constexpr size_t kMaxReplyLength = 300;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t DiscardOutput(char*, size_t size, size_t count, void*) { return size * count; }

MailResult ResultOf(CURLcode code, long responseCode) {
  switch (code) {
    case CURLE_OK:
      return MailResult::Ok;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return MailResult::LoginRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
      return MailResult::UnknownHost;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return MailResult::ConnectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
      return MailResult::TlsFailed;
    case CURLE_USE_SSL_FAILED:
      return MailResult::EncryptionNotOffered;
    case CURLE_URL_MALFORMAT:
      return MailResult::InvalidSettings;
    case CURLE_ABORTED_BY_CALLBACK:
      return MailResult::Cancelled;
    default:
      return responseCode >= 400 ? MailResult::MessageRefused : MailResult::Failed;
  }
}

const char* Sentence(MailResult result) {
  switch (result) {
    case MailResult::Ok: return "";
    case MailResult::LoginRefused: return "The SMTP server refused the login";
    case MailResult::UnknownHost: return "The SMTP server's name is not known";
    case MailResult::ConnectFailed: return "The SMTP server could not be reached (connection refused or timed out)";
    case MailResult::TlsFailed: return "No secure connection to the SMTP server could be made";
    case MailResult::EncryptionNotOffered: return "The SMTP server offers no encryption (STARTTLS)";
    case MailResult::LoginNeedsEncryption: return "The login is not sent over an unencrypted connection";
    case MailResult::MessageRefused: return "The SMTP server refused the message";
    case MailResult::Unconfirmed: return "The message was sent, but the SMTP server did not confirm it";
    case MailResult::InvalidSettings: return "The SMTP settings are not usable";
    case MailResult::Cancelled: return "Cancelled";
    case MailResult::Failed: break;
  }
  return "The e-mail could not be sent";
}

// The sending connection's socket is followed from its opening to its closing, so that
// only a socket still ours is ever cut.
int NoteSocketOpened(void* socket, curl_socket_t descriptor, curlsocktype) {
  *static_cast<int*>(socket) = descriptor;
  return CURL_SOCKOPT_OK;
}

int NoteSocketClosed(void* socket, curl_socket_t descriptor) {
  int& open = *static_cast<int*>(socket);
  if (open == descriptor) open = -1;
  return ::close(descriptor);
}

}  // namespace

// One request to the server: the handle it runs on, what it uploads and what it hears.
struct MailManager::Transfer {
  explicit Transfer(CURL* h) : handle(h) { error[0] = 0; }
  ~Transfer() {
    curl_slist_free_all(recipients);
    curl_url_cleanup(url);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  static size_t Read(char* buffer, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = std::min(size * count, t->upload.size() - t->sent);
    std::memcpy(buffer, t->upload.data() + t->sent, n);
    t->sent += n;
    if (t->sent == t->upload.size()) t->dataSent = true;
    return n;
  }

  // Keeps the server's last answer line before the goodbye. A failed command makes the
  // library say goodbye at once, and the server's answer to that ("221 Bye") must not
  // hide its answer to the command that failed. Of what we send only the goodbye is
  // looked for: nothing we send (the login among it) is ever kept.
  static int Heard(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* t = static_cast<Transfer*>(self);
    if (type == CURLINFO_HEADER_OUT && std::string_view(data, size).substr(0, 4) == "QUIT") t->saidGoodbye = true;
    if (type != CURLINFO_HEADER_IN || t->saidGoodbye) return 0;
    std::string_view text(data, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const size_t lineStart = text.find_last_of('\n');
    if (lineStart != std::string_view::npos) text.remove_prefix(lineStart + 1);
    if (!text.empty()) t->lastReply = std::string(text.substr(0, kMaxReplyLength));
    if (t->dataSent) t->answeredData = true;
    return 0;
  }

  CURL* handle;
  CURLU* url = nullptr;
  curl_slist* recipients = nullptr;
  std::string upload;
  size_t sent = 0;
  bool dataSent = false;     // the whole message was handed over
  bool answeredData = false;  // the server answered after it
  bool saidGoodbye = false;   // QUIT went out: later answers are not the ones that count
  std::string lastReply;
  char error[CURL_ERROR_SIZE];
};

MailManager::MailManager() { InitCurlOnce(); }

MailManager::~MailManager() { CloseSmtpConnection(); }

bool MailManager::Fail(MailResult result, std::string text) {
  lastResult_ = result;
  lastErrorText_ = std::move(text);
  return false;
}

bool MailManager::Run(StoppableTransfers& transfers, Transfer& t, bool login) {
  CURL* h = t.handle;
  if (host_.empty()) return Fail(MailResult::InvalidSettings, "No SMTP server is set");
  if (port_ < 1 || port_ > 65535) return Fail(MailResult::InvalidSettings, "The SMTP port is not valid");
  const bool credentials = login && !user_.empty();
  if (credentials && encryption_ == MailEncryption::None && !allowPlainLogin_)
    return Fail(MailResult::LoginNeedsEncryption, Sentence(MailResult::LoginNeedsEncryption));

  if (abort_ && abort_->load()) return Fail(MailResult::Cancelled, Sentence(MailResult::Cancelled));

  // The URL is built part by part, so a server name can never add a path, a login or
  // another port to it.
  t.url = curl_url();
  if (!t.url) return Fail(MailResult::Failed, "Out of memory");
  const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  const std::string port = std::to_string(port_);
  if (curl_url_set(t.url, CURLUPART_SCHEME, encryption_ == MailEncryption::Tls ? "smtps" : "smtp", 0) != CURLUE_OK ||
      curl_url_set(t.url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(t.url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK)
    return Fail(MailResult::InvalidSettings, "The SMTP server's name is not valid: " + host_);

  curl_easy_setopt(h, CURLOPT_CURLU, t.url);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(h, CURLOPT_USE_SSL, long(encryption_ == MailEncryption::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
  if (!caFile_.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile_.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_));
  curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(connectTimeout_));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardOutput);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Transfer::Heard);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  if (credentials) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user_.c_str());
    if (!password_.empty()) curl_easy_setopt(h, CURLOPT_PASSWORD, password_.c_str());
  }

  // A stop before the data are out cuts the transfer at once: the message was not sent.
  // After them the server's answer is awaited a little longer, since it says whether
  // the message went.
  const std::atomic<bool>* abort = abort_;
  std::chrono::steady_clock::time_point stopSeen{};
  const auto stopped = [abort, &t, &stopSeen] {
    if (!abort || !abort->load()) return false;
    if (!t.dataSent) return true;
    const auto now = std::chrono::steady_clock::now();
    if (stopSeen == std::chrono::steady_clock::time_point{}) stopSeen = now;
    return now - stopSeen >= std::chrono::seconds(kAnswerGraceSeconds);
  };
  const CURLcode code = transfers.perform(h, stopped);
  long responseCode = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &responseCode);
  // The handle must not point at this transfer's buffers once it is gone.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, nullptr);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_CURLU, nullptr);
  MailResult result = ResultOf(code, responseCode);
  // Cut off, timed out or dropped with the whole message out and no answer to it: the
  // server may have taken it.
  if (result != MailResult::Ok && t.dataSent && !t.answeredData) result = MailResult::Unconfirmed;
  if (result == MailResult::Ok) {
    lastResult_ = MailResult::Ok;
    lastErrorText_.clear();
    return true;
  }
  std::string text = Sentence(result);
  text += ": ";
  text += t.error[0] ? t.error : curl_easy_strerror(code);
  if (!t.lastReply.empty()) text += " (server: " + t.lastReply + ")";
  return Fail(result, std::move(text));
}

bool MailManager::SendEmail(const EmailMessage& message) {
  if (message.FromAddress().empty()) return Fail(MailResult::InvalidSettings, "The e-mail has no sender");
  if (message.NumTo() == 0) return Fail(MailResult::InvalidSettings, "The e-mail has no recipient");
  if (!connection_) {
    connection_ = curl_easy_init();
    sending_ = std::make_unique<StoppableTransfers>();
  }
  if (!connection_) return Fail(MailResult::Failed, "Out of memory");
  CURL* h = static_cast<CURL*>(connection_);
  // A reset keeps the open connection; every option is set again below.
  curl_easy_reset(h);

  Transfer t(h);
  t.upload = message.ToMime();
  const std::string from = "<" + message.FromAddress() + ">";
  for (int i = 0; i < message.NumTo(); ++i) {
    curl_slist* more = curl_slist_append(t.recipients, ("<" + message.GetToAddress(i) + ">").c_str());
    if (!more) return Fail(MailResult::Failed, "Out of memory");
    t.recipients = more;
  }
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, t.recipients);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &Transfer::Read);
  curl_easy_setopt(h, CURLOPT_READDATA, &t);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.upload.size()));
  curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &NoteSocketOpened);
  curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &socket_);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &NoteSocketClosed);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &socket_);
  const bool sent = Run(*sending_, t, true);
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
  if (!sent && (lastResult_ == MailResult::Unconfirmed || lastResult_ == MailResult::Cancelled)) DropConnection();
  return sent;
}

bool MailManager::CloseSmtpConnection() {
  if (connection_) curl_easy_cleanup(static_cast<CURL*>(connection_));
  connection_ = nullptr;
  sending_.reset();
  return true;
}

void MailManager::DropConnection() {
  // What the server still says is never read: the goodbye on closing fails at once.
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  CloseSmtpConnection();
}

bool MailManager::Verify(bool login, MailEncryption encryption) {
  // A connection of its own, so the one kept for sending is left as it is.
  CURL* h = curl_easy_init();
  if (!h) return Fail(MailResult::Failed, "Out of memory");
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
  bool ok = false;
  {
    StoppableTransfers transfers;
    Transfer t(h);
    const MailEncryption kept = encryption_;
    encryption_ = encryption;
    ok = Run(transfers, t, login);
    encryption_ = kept;
  }
  curl_easy_cleanup(h);
  return ok;
}

bool MailManager::VerifySmtpConnection() { return Verify(false, encryption_); }

bool MailManager::VerifySmtpLogin() { return Verify(true, encryption_); }

bool MailManager::OffersStartTls() { return Verify(false, MailEncryption::StartTls); }

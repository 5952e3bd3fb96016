#include "core/internet/StoppableTransfers.h"

namespace {

// How long the library may wait for its sockets before it runs the transfer again, and
// with it the progress callback that asks whether to stop.
constexpr int kStopCheckMilliseconds = 10;

// The stop goes through the library's own progress callback: a transfer it ends there
// is dropped at once, where one taken away from outside may first say goodbye to a
// server that answers nothing.
int AskStopped(void* stopped, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& function = *static_cast<const std::function<bool()>*>(stopped);
  return function && function() ? 1 : 0;
}

}  // namespace

StoppableTransfers::StoppableTransfers() = default;

StoppableTransfers::~StoppableTransfers() {
  if (multi_) curl_multi_cleanup(multi_);
}

CURLcode StoppableTransfers::perform(CURL* easy, const std::function<bool()>& stopped) {
  // Made on first use, after the caller's set-up of the library.
  if (!multi_) multi_ = curl_multi_init();
  if (!multi_ || !easy) return CURLE_FAILED_INIT;
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &AskStopped);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stopped);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  CURLcode result = CURLE_FAILED_INIT;
  if (curl_multi_add_handle(multi_, easy) == CURLM_OK) {
    for (bool done = false; !done;) {
      int running = 0;
      if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
      int queued = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
          result = message->data.result;
          done = true;
        }
      }
      if (!done && (running == 0 || curl_multi_poll(multi_, nullptr, 0, kStopCheckMilliseconds, nullptr) != CURLM_OK))
        break;
    }
    curl_multi_remove_handle(multi_, easy);
  }
  // The handle outlives `stopped`.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, nullptr);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
  return result;
}

#pragma once

#include <curl/curl.h>

#include <functional>

// Runs the network library's transfers one at a time so that a stop is seen within a
// few milliseconds. The library's progress callback comes only about once a second while
// a server stays silent, so a close that cut off a mail transfer waited up to a second
// for it. Connections the transfers open are kept between them, until this is gone.
class StoppableTransfers {
 public:
  StoppableTransfers();
  ~StoppableTransfers();
  StoppableTransfers(const StoppableTransfers&) = delete;
  StoppableTransfers& operator=(const StoppableTransfers&) = delete;

  // The transfer `easy` is set up for, to its end, or until `stopped` answers true:
  // then CURLE_ABORTED_BY_CALLBACK. It sets the handle's progress callback for that.
  CURLcode perform(CURL* easy, const std::function<bool()>& stopped);

 private:
  CURLM* multi_ = nullptr;
};

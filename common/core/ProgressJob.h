// What a worker behind progress dialog 1329 shares with the dialog: the one cancel flag
// and the posted messages that carry its status line, percent and end.
#pragma once

#include "core/AppMessage.h"

#include <QString>

#include <atomic>
#include <cstdint>

// Cleared when a progress dialog opens, set by its Cancel button; workers poll it. One
// progress job runs at a time.
extern std::atomic<int32_t> ProgressCancelled;

// Results a worker ends with (wParam of its end message).
enum : int { kJobSucceeded = 1, kJobFailed = 2, kJobZipFailed = 3 };

// A status line as it travels in a posted message: at most 255 characters, copied into a
// block from the utility heap that the receiver frees; null when no memory was left.
char16_t* PostedStatusText(const QString& text);

// The worker's side of the dialog; every call is safe from the worker's thread and does
// nothing without a window.
class JobProgress {
 public:
  explicit JobProgress(QObject* window = nullptr) : window_(window) {}

  // The message line (WM_APP+400; the text travels as a copy from the utility heap).
  void Status(const QString& text) const;
  // The bar (WM_APP+401), posted only when the percent changed.
  void Percent(int percent);
  bool Cancelled() const { return ProgressCancelled.load() != 0; }
  QObject* window() const { return window_; }

 private:
  QObject* window_;
  int lastPercent_ = -1;
};

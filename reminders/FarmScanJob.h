// The scan over the farm databases on a thread of its own, so that the reminders window
// goes on answering while many reminders, or a slow farm, are read and put in order.
#pragma once

#include "db/reminders/FarmReminders.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// What one scan found, with the first read failure's message (already logged).
struct FarmScanOutcome {
  FarmReminderScan scan;
  QString firstError;
};

class FarmScanJob : public QObject {
  Q_OBJECT

 public:
  using Finished = std::function<void(FarmScanOutcome& outcome)>;

  explicit FarmScanJob(QObject* parent = nullptr);
  // Stops a scan still running and waits for it.
  ~FarmScanJob() override;

  bool running() const { return worker_.joinable(); }

  // Starts ScanFarmReminders; `finished` is called on this object's thread once it is over.
  // Only one scan runs at a time: starting while one runs does nothing and answers false.
  bool start(const QString& databasesFolder, int filter, const FarmScanLimits& limits, const QStringList& onlyFarms,
             Finished finished);

 private:
  std::atomic<bool> stop_ = false;
  std::thread worker_;
};

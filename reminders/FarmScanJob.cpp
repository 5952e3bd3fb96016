#include "reminders/FarmScanJob.h"

#include "db/DbError.h"

FarmScanJob::FarmScanJob(QObject* parent) : QObject(parent) {}

FarmScanJob::~FarmScanJob() {
  // A program that ends does not wait for a slow farm's limits.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

bool FarmScanJob::start(const QString& databasesFolder, int filter, const FarmScanLimits& limits,
                        const QStringList& onlyFarms, Finished finished) {
  if (worker_.joinable()) return false;
  stop_ = false;
  FarmScanLimits stoppable = limits;
  stoppable.stop = &stop_;
  worker_ = std::thread([this, databasesFolder, filter, limits = stoppable, onlyFarms,
                         finished = std::move(finished)]() mutable {
    auto outcome = std::make_shared<FarmScanOutcome>();
    outcome->scan = ScanFarmReminders(
        databasesFolder, filter,
        [&outcome](DbHandle database) {
          const DbResult failure = DbFailure(database, u"AFReminders", __LINE__);
          if (outcome->firstError.isEmpty()) outcome->firstError = QString::fromStdU16String(failure.message);
        },
        limits, onlyFarms);
    // Handed to this object's thread; dropped unread when the object is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, outcome, finished = std::move(finished)] {
          if (worker_.joinable()) worker_.join();
          finished(*outcome);
        },
        Qt::QueuedConnection);
  });
  return true;
}

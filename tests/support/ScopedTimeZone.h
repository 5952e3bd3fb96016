// The process's local time zone changed for one scope (TZ, read again by the C library):
// local times made meanwhile are that zone's; the old zone is back afterwards.
#pragma once

#include "support/ScopedEnv.h"

#include <QString>

#include <ctime>

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const QString& zone) : zone_(zone), env_("TZ", &zone_) { ::tzset(); }

 private:
  // Destroyed after the variable is back, so the old zone is read again.
  struct ReadZoneAgain {
    ~ReadZoneAgain() { ::tzset(); }
  };

  QString zone_;
  ReadZoneAgain readAgain_;
  ScopedEnv env_;
};

// Runs a test in a time zone with daylight saving (Europe/Berlin), giving the process
// its own zone back afterwards.
#pragma once

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <optional>

class InBerlin : public testing::Test {
 protected:
  void SetUp() override { zone_.emplace(QStringLiteral("Europe/Berlin")); }
  void TearDown() override { zone_.reset(); }
  std::optional<ScopedTimeZone> zone_;
};

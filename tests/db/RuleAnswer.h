// What a rules-table case expects of a save's rules, and the check of their answer.
#pragma once

#include "db/FieldRefusal.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

// Nothing refused, or the field with the box's title and message.
struct RuleAnswer {
  int32_t field = -1;  // -1: accepted
  QString title;
  QString message;
};

inline void ExpectRuleAnswer(const FieldCheck& answer, const RuleAnswer& expected, const char* what) {
  SCOPED_TRACE(what);
  if (expected.field < 0) {
    EXPECT_FALSE(answer.has_value()) << answer->message.toStdString();
    return;
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->field, expected.field);
  EXPECT_EQ(answer->title, expected.title);
  EXPECT_EQ(answer->message, expected.message);
}

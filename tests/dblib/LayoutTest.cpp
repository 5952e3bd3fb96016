#include "TWACODBC.h"

#include <gtest/gtest.h>

#include <cstddef>

// The descriptor types are shared static data of the programs: their field order is
// part of the interface.
static_assert(offsetof(ColumnDescriptor, name) == 66);
static_assert(offsetof(ColumnDescriptor, ordinal) == 132);
static_assert(offsetof(TableDescriptor, kind) == 4);
static_assert(offsetof(TableDescriptor, displayName) == 12);
static_assert(offsetof(TableDescriptor, owner) == 72);
static_assert(offsetof(TableDescriptor, sqlName) == 82);
static_assert(sizeof(WhereCondition::value) == 8);
static_assert(sizeof(ColumnBinding::value) == sizeof(void*));
static_assert(sizeof(ColumnBinding::indicator) == sizeof(void*));

TEST(DbLayout, DescriptorListEndsAtMinusOne) {
  static TableDescriptor list[2] = {};
  list[0].id = 2;
  list[1].id = kDescriptorListEnd;
  EXPECT_EQ(list[1].id, -1);
  EXPECT_EQ(sizeof(list[0].columns) / sizeof(ColumnDescriptor), 113u);
}

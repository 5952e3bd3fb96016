// The Clipboards menu's breeding, incubation, milking and eggs items and their
// category context-menu items are the main window's commands, no longer greyed.
#include "main/MainCommands.h"
#include "main/RecordClipboardCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordClipboardCommands, MenuAndContextItemsAreAvailable) {
  for (int command : {32954, 32956, 33012, 33014, 32955, 32949, 32993, 32995}) {
    EXPECT_TRUE(IsRecordClipboardCommand(command)) << command;
    EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
  }
  EXPECT_FALSE(IsRecordClipboardCommand(33033)) << "the animals clipboard is not one of them";
}

}  // namespace

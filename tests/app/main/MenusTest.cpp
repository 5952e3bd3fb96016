#include "main/MainMenuBar.h"

#include <QMenuBar>

#include <gtest/gtest.h>

TEST(MainMenu, ItemsWithTheEllipsisFlagShowOneEllipsis) {
  QMenuBar bar;
  BuildMainMenu(&bar);
  // Reports > Open... (its default text already ends in "...") and Tools' export folder.
  for (int command : {32889, 32967}) {
    QAction* action = FindMenuCommand(&bar, command);
    ASSERT_NE(action, nullptr) << command;
    EXPECT_TRUE(action->text().endsWith("...")) << action->text().toStdString();
    EXPECT_FALSE(action->text().endsWith("....")) << action->text().toStdString();
  }
}

#include "media/PictureBox.h"
#include "PictureTestUtil.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureBoxTest, FitsPicturesIntoTheirBox) {
  struct Case {
    QSize picture;
    QRect box;
    QRect expected;
  };
  const Case cases[] = {
      {{400, 300}, {0, 0, 200, 100}, {33, 0, 133, 100}},   // same orientation, narrower: fit the height
      {{400, 100}, {0, 0, 200, 100}, {0, 25, 200, 50}},    // wider: fit the width
      {{300, 400}, {0, 0, 200, 100}, {62, 0, 75, 100}},    // portrait in a landscape box: the height
      {{400, 300}, {0, 0, 100, 200}, {0, 62, 100, 75}},    // landscape in a portrait box: the width
      {{50, 40}, {10, 10, 200, 100}, {85, 40, 50, 40}},    // smaller: own size, centred both ways
  };
  for (const Case& c : cases) EXPECT_EQ(FittedPictureRect(c.picture, c.box), c.expected) << c.picture.width();
}

TEST(PictureBoxTest, ShowsAThumbnailAndKeepsTheOldPictureWhenANewOneFails) {
  ASSERT_TRUE(WriteTestPicture(TestHome() + QStringLiteral("/cow.png"), 800, 600));
  PictureBox box;
  box.resize(208, 208);
  box.setPicturePath(TestHome() + QStringLiteral("/cow.png"));
  ASSERT_TRUE(box.loadThumbnail());
  EXPECT_EQ(box.pixmap().size(), QSize(200, 150));

  // Another picture shows the new picture.
  ASSERT_TRUE(WriteTestPicture(TestHome() + QStringLiteral("/red.png"), 800, 600, 96, Qt::red));
  box.setPicturePath(TestHome() + QStringLiteral("/red.png"));
  ASSERT_TRUE(box.loadThumbnail());
  EXPECT_EQ(QColor(box.pixmap().toImage().pixel(10, 100)).red(), 255);

  box.setPicturePath(TestHome() + QStringLiteral("/none.png"));
  EXPECT_FALSE(box.loadThumbnail());
  EXPECT_EQ(box.pixmap().size(), QSize(200, 150));
}

}  // namespace

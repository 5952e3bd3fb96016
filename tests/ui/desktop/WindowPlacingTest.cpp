// The rules that place a window, on their own: when the window system is asked for a
// window's saved pixel, where a frame that reaches past the screen goes, which places are
// kept and which sizes are a maximized window's.
#include "ui/desktop/DevicePlacement.h"
#include "ui/desktop/WindowPlacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window given the saved pixel 301,203 at the program's point the toolkit puts on
// 300,202 (at a fractional scale the saved pixel lies between two of the program's), at
// the size 560x350.
constexpr QPoint kSaved(301, 203);
constexpr QPoint kConverted(300, 202);
constexpr QPoint kDropped(520, 340);
constexpr QSize kSize(560, 350);

DevicePlace RestoredPlace(QPoint converted = kConverted) {
  DevicePlace place;
  place.Restored(kSaved, QPoint(172, 116), converted, kSize);
  return place;
}

QRect At(QPoint corner, QSize size = kSize) { return {corner, size}; }

}  // namespace

// The window system is asked for the saved pixel while it shows the window where the
// program's point put it, a few times at most; once it shows the window on the saved
// pixel, or at its size anywhere the program did not ask for (the user moved it), the
// asking is over for good, whatever it reports then. A report at another size (a window
// manager restoring the window from maximized shows it at the maximized size a step in
// first) neither asks nor ends the asking.
TEST(DevicePlace, AsksForTheSavedPixelOnlyUntilTheWindowIsThereOrTheUserMovedIt) {
  const QRect maximizedStepIn(QPoint(1, 18), QSize(2560, 1421));
  const struct {
    const char* what;
    std::vector<QRect> reports;
    std::vector<PlaceStep> steps;
    bool askingAfter;
  } cases[] = {
      {"shown where the toolkit put it, then on the saved pixel",
       {At(kConverted), At(kSaved), At(kConverted)},
       {PlaceStep::kAsk, PlaceStep::kNone, PlaceStep::kNone},
       false},
      {"put back where the toolkit put it by a window manager restoring it",
       {At(kConverted), At(kConverted)},
       {PlaceStep::kAsk, PlaceStep::kAsk},
       true},
      {"never where it was asked to be", {At(kConverted), At(kConverted), At(kConverted), At(kConverted), At(kConverted)},
       {PlaceStep::kAsk, PlaceStep::kAsk, PlaceStep::kAsk, PlaceStep::kNone, PlaceStep::kNone},
       false},
      {"moved by the user before the program looked",
       {At(kDropped), At(kConverted)},
       {PlaceStep::kElsewhere, PlaceStep::kNone},
       false},
      {"moved by the user after the program asked",
       {At(kConverted), At(kDropped), At(kConverted)},
       {PlaceStep::kAsk, PlaceStep::kElsewhere, PlaceStep::kNone},
       false},
      {"moved a pixel off by the user", {At(kConverted + QPoint(1, 0))}, {PlaceStep::kElsewhere}, false},
      {"restored from maximized: the maximized size a step in, then where the toolkit put it",
       {maximizedStepIn, At(kConverted), At(kSaved)},
       {PlaceStep::kNone, PlaceStep::kAsk, PlaceStep::kNone},
       false},
      {"still at the maximized size a step in after the program asked",
       {At(kConverted), maximizedStepIn, At(kConverted)},
       {PlaceStep::kAsk, PlaceStep::kNone, PlaceStep::kAsk},
       true},
      {"rounded a pixel smaller where the toolkit put it",
       {At(kConverted, kSize - QSize(1, 1)), At(kSaved, kSize - QSize(1, 1))},
       {PlaceStep::kAsk, PlaceStep::kNone},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DevicePlace place = RestoredPlace();
    ASSERT_TRUE(place.Asking());
    for (size_t i = 0; i < c.reports.size(); ++i) EXPECT_EQ(place.Reported(c.reports[i]), c.steps[i]) << "report " << i;
    EXPECT_EQ(place.Asking(), c.askingAfter);
  }
}

// Where the toolkit puts the window on the saved pixel itself (a whole scale), and where
// the program placed the window elsewhere itself, nothing is asked.
TEST(DevicePlace, AsksNothingWhereTheToolkitReachesThePixelOrTheProgramMovedTheWindow) {
  DevicePlace exact = RestoredPlace(kSaved);
  EXPECT_EQ(exact.Reported(At(kSaved)), PlaceStep::kNone);
  EXPECT_FALSE(exact.Asking());
  DevicePlace dropped = RestoredPlace();
  dropped.Drop();
  EXPECT_FALSE(dropped.Asking());
  EXPECT_EQ(dropped.Reported(At(kConverted)), PlaceStep::kNone);
  EXPECT_FALSE(DevicePlace().Asking()) << "no place was restored";
}

// A request to bring a window somewhere is answered by where the window system then shows
// it: there (a pixel off at a fractional scale), where the request found it (passed over:
// asked again), or anywhere else (the user moved or resized it: never asked again).
TEST(WindowPlacing, ARequestIsRepeatedOnlyWhereTheWindowSystemPassedOverIt) {
  const QRect from(0, 0, 1280, 720);
  const QRect asked(1, 23, 1278, 693);
  const struct {
    const char* what;
    QRect shown;
    Answer answer;
  } cases[] = {
      {"where it was asked to be", asked, Answer::kThere},
      {"a pixel off where it was asked to be", {2, 24, 1277, 692}, Answer::kThere},
      {"still where the request found it", from, Answer::kPassedOver},
      {"dragged by the user", {161, 133, 1278, 693}, Answer::kElsewhere},
      {"dragged by the user before the request was heard", {160, 110, 1280, 720}, Answer::kElsewhere},
      {"resized by the user where the request found it", {0, 0, 1200, 700}, Answer::kElsewhere},
      {"a pixel off where the request found it", {1, 0, 1280, 720}, Answer::kElsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnswerTo(from, asked, c.shown), c.answer);
  }
}

// A frame that lies within the screen's area stays where it is; one that reaches past it
// comes onto it, title bar and all, shrunk only where the area is too small for it. At a
// fractional scale it comes a pixel further in, which the rounding to the screen's pixels
// cannot undo.
TEST(WindowPlacing, AFrameReachingPastTheAreaComesOntoIt) {
  const QRect area(0, 0, 1280, 720);
  const QMargins frame(1, 23, 1, 4);
  const QSize minimum(200, 150);
  const struct {
    const char* what;
    QRect inside;
    qreal ratio;
    QRect expected;
  } cases[] = {
      {"within the area", {100, 80, 400, 300}, 1.0, {100, 80, 400, 300}},
      {"framed at the area's very corner", {1, 23, 1278, 693}, 1.0, {1, 23, 1278, 693}},
      {"the inside filling the area, the title bar above it", {0, 0, 1280, 720}, 1.0, {1, 23, 1278, 693}},
      {"the same at 175 %", {0, 0, 1280, 720}, 1.75, {2, 24, 1276, 691}},
      {"past the right and bottom edges", {1100, 600, 400, 300}, 1.0, {879, 416, 400, 300}},
      {"past the left and top edges", {-50, -10, 400, 300}, 1.0, {1, 23, 400, 300}},
      {"larger than the area, far away", {1900, 1100, 2400, 1300}, 1.0, {1, 23, 1278, 693}},
      {"wider than the area", {300, 300, 1500, 300}, 1.0, {1, 300, 1278, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect placed = FrameWithin(c.inside, frame, area, c.ratio, minimum);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(area.contains(placed + frame));
  }
}

// A place is kept where the window manager placed the window: not pushed past the left
// or top edge, nor at the corner where a window not framed yet waits.
TEST(WindowPlacing, APlaceIsKeptOnlyWhereTheWindowWasPlaced) {
  const QMargins frame(1, 23, 1, 4);
  const struct {
    const char* what;
    QRect inside;
    bool framed;
    bool kept;
  } cases[] = {
      {"framed, within the screen", {100, 80, 400, 300}, true, true},
      {"framed at the screen's corner", {1, 23, 400, 300}, true, true},
      {"framed, past the left edge", {0, 80, 400, 300}, true, false},
      {"framed, past the top edge", {100, 10, 400, 300}, true, false},
      {"not framed yet, at the corner", {0, 0, 400, 300}, false, false},
      {"not framed, placed", {100, 80, 400, 300}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceIsKept(c.inside, c.framed ? c.inside + frame : c.inside), c.kept);
  }
}

// A maximized window's size is the inside within the area and the frame past it; a size
// the user gave keeps the frame within the area. At a fractional scale a pixel past the
// area is rounding.
TEST(WindowPlacing, AMaximizedSizeIsToldFromTheUsersOwn) {
  const QSize area(1280, 720);
  const QMargins normalFrame(1, 23, 1, 4);
  const struct {
    const char* what;
    QSize inside;
    qreal ratio;
    bool maximized;
  } cases[] = {
      {"the whole area", {1280, 697}, 1.0, true},
      {"the user's largest, framed within the area", {1278, 693}, 1.0, false},
      {"the whole area, a pixel over at 175 %", {1281, 698}, 1.75, true},
      {"the user's largest at 175 %", {1278, 693}, 1.75, false},
      {"wider than the area only", {1280, 400}, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FramedPastItsArea(c.inside, normalFrame, area, c.ratio), c.maximized);
  }
}

/*
 * Drives PlayMediaFile with files written into the test home and checks its result: 1 when a sound
 * plays to its end, 2 when Escape stops it, 0 when the file cannot be played. Each test plans its
 * dialog handler on a UiScript before the call, since the call returns only after playback is
 * over. The handler then watches or closes the player's dialog from inside.
 */
#include "media/MediaPlayback.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QDataStream>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A mono 16-bit WAV file of a short tone.
void WriteTone(const QString& path, int milliseconds) {
  const int rate = 8000;
  const int samples = rate * milliseconds / 1000;
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  QDataStream data(&out);
  data.setByteOrder(QDataStream::LittleEndian);
  data.writeRawData("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 36 header bytes follow it, then the samples. 300 ms
  // gives 2400 samples, so 4800 data bytes and a size of 4836.
  data << quint32(36 + samples * 2);
  data.writeRawData("WAVEfmt ", 8);
  data << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  data.writeRawData("data", 4);
  data << quint32(samples * 2);
  for (int i = 0; i < samples; ++i) data << qint16(8000 * std::sin(i * 440.0 * 2 * M_PI / rate));
}

TEST(PlayerTest, PlaysASoundToItsEndWhileTheInterfaceKeepsRunning) {
  const QString path = TestHome() + QStringLiteral("/moo.wav");
  WriteTone(path, 300);
  UiScript script;
  int ticks = 0;
  script.planDialog([&](QDialog& dialog) {
    // The event loop runs while the file plays: a timer keeps firing.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000));
  });
  EXPECT_EQ(PlayMediaFile(nullptr, path), 1);
  // A 300 ms tone leaves room for about 30 ticks; the low bound tolerates a slow machine.
  EXPECT_GT(ticks, 3);
  // Deferred deletions wait for an event loop, and none runs here any more.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PlayerTest, EndsAtOnceForAFileThatCannotBePlayed) {
  const QString path = TestHome() + QStringLiteral("/broken.mp4");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray(2000, 'x'));
  // Closing flushes the bytes to disk before the player opens the file.
  out.close();
  UiScript script;
  script.planDialog([&](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)); });
  EXPECT_EQ(PlayMediaFile(nullptr, path), 0);
  EXPECT_EQ(PlayMediaFile(nullptr, TestHome() + QStringLiteral("/none.avi")), 0);
}

TEST(PlayerTest, TheUserCanStopPlayback) {
  const QString path = TestHome() + QStringLiteral("/long.wav");
  // Long enough that the tone is still playing when Escape arrives after some 200 ms.
  WriteTone(path, 5000);
  UiScript script;
  script.planDialog([&](QDialog& dialog) {
    QTest::qWait(200);
    SaveScreenshot(dialog, "media-player");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(PlayMediaFile(nullptr, path), 2);
}

}  // namespace

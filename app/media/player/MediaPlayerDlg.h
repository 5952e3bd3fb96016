// Playback of video and sound files in a small modal window: the user-interface
// thread keeps running its event loop while the file plays.
#pragma once

#include <QDialog>
#include <QString>

#include "media/PlayerModule.h"

class QAudioOutput;
class QMediaPlayer;
class QGraphicsVideoItem;
class QGraphicsView;

// The playback window: plays its file once when shown and ends with 1 at the end of
// the file, 0 when the file cannot be played, 2 when the user closes it first.
class MediaPlayerDlg : public QDialog {
  Q_OBJECT
 public:
  MediaPlayerDlg(QWidget* parent, const QString& path, const QString& title, PlaybackFailureLog log);
  ~MediaPlayerDlg() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override { done(2); }

 private:
  void onStatus();
  void onError();
  void fitVideo();

  QString path_;
  PlaybackFailureLog log_;
  QMediaPlayer* player_;
  QAudioOutput* audio_;
  QGraphicsView* view_;
  QGraphicsVideoItem* video_;
  bool started_ = false;
};

/*
 * Plays one media file in a modal window with a Close button. PlayMediaFile checks the file and
 * runs the dialog, which starts playback when first shown. Player signals then end it through
 * done(), which stops the player. The answer is 1 when the media played to its end, 2 for the
 * Close button and 0 when it could not be played.
 */
#include "media/ACFMPlayer.h"

#include "TWACMisc.h"
#include "core/AppInfo.h"
#include "core/SettingsStore.h"
#include "ui/RunModal.h"

#include <QAudioOutput>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {


void LogPlaybackFailure(const QString& path, const QString& reason) {
  const QString line = QStringLiteral("Cannot play %1: %2").arg(path, reason);
  // The text is passed as an argument to "%s", so percent signs in a path are not taken as format
  // codes. The pointer refers to the buffer of `line`, which must live until the call returns.
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
}

}  // namespace

MediaPlayerDlg::MediaPlayerDlg(QWidget* parent, const QString& path)
    : QDialog(parent), path_(path), player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)),
      view_(new QGraphicsView(this)), video_(new QGraphicsVideoItem) {
  setWindowTitle(ProgramName() + QStringLiteral(" - ") + QFileInfo(path).fileName());
  setModal(true);
  // The video is painted by the view, so the window needs no native video surface.
  auto* scene = new QGraphicsScene(view_);
  // video_ was created without a parent; from here the scene owns it, and the view owns the scene.
  scene->addItem(video_);
  view_->setScene(scene);
  view_->setBackgroundBrush(Qt::black);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setMinimumSize(320, 240);
  connect(video_, &QGraphicsVideoItem::nativeSizeChanged, this, &MediaPlayerDlg::fitVideo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addWidget(buttons);
  resize(640, 480);

  player_->setAudioOutput(audio_);
  player_->setVideoOutput(video_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayerDlg::onStatus);
  connect(player_, &QMediaPlayer::errorOccurred, this, &MediaPlayerDlg::onError);
}

MediaPlayerDlg::~MediaPlayerDlg() { player_->stop(); }

void MediaPlayerDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive several show events; only the first sets the source and starts playback.
  if (started_) return;
  started_ = true;
  player_->setSource(QUrl::fromLocalFile(path_));
  player_->play();
}

// Stops the sound and picture before the dialog closes, whichever handler ended it.
void MediaPlayerDlg::done(int result) {
  player_->stop();
  QDialog::done(result);
}

void MediaPlayerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitVideo();
}

// Gives the video item and the scene the viewport's size, so one scene unit is one pixel and
// nothing scrolls. A 620 x 420 viewport gives a 620 x 420 item, inside which the picture keeps its
// proportions by Qt's default.
void MediaPlayerDlg::fitVideo() {
  const QSize area = view_->viewport()->size();
  video_->setSize(area);
  view_->setSceneRect(0, 0, area.width(), area.height());
}

void MediaPlayerDlg::onStatus() {
  switch (player_->mediaStatus()) {
    case QMediaPlayer::EndOfMedia:
      done(1);
      break;
    case QMediaPlayer::InvalidMedia:
      LogPlaybackFailure(path_, player_->errorString());
      done(0);
      break;
    default:
      break;
  }
}

void MediaPlayerDlg::onError() {
  // An error that arrives once the dialog is closed is dropped, so it neither logs again nor
  // replaces the result.
  if (!isVisible()) return;
  LogPlaybackFailure(path_, player_->errorString());
  done(0);
}

int PlayMediaFile(QWidget* window, const QString& path) {
  // Also turns away folders, since isFile() is false for them. The answer is 0, as for a failed
  // playback, and no window opens.
  if (!QFileInfo(path).isFile()) {
    LogPlaybackFailure(path, QStringLiteral("the file does not exist"));
    return 0;
  }
  MediaPlayerDlg dialog(window, path);
  return RunModal(dialog);
}

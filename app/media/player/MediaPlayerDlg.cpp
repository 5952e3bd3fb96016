/*
 * Plays one local file in a modal dialog and turns the player's signals into the dialog's result.
 * The first show sets the source and starts playback; after that the end of the file, a playback
 * failure or the user's closing each lead to done(), which stops the player before the window
 * closes. On a failure the path and the player's error text go to the log function the caller
 * gave.
 */
#include "MediaPlayerDlg.h"

#include <QAudioOutput>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <type_traits>

MediaPlayerDlg::MediaPlayerDlg(QWidget* parent, const QString& path, const QString& title, PlaybackFailureLog log)
    : QDialog(parent), path_(path), log_(log), player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)),
      view_(new QGraphicsView(this)), video_(new QGraphicsVideoItem) {
  setWindowTitle(title);
  setModal(true);
  // The video is painted by the view, so the window needs no native video surface.
  auto* scene = new QGraphicsScene(view_);
  // The scene takes ownership of the video item, which has no parent of its own, and goes with the
  // view.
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
  // A window minimised or hidden and shown again gets another show event; without the flag the
  // file would start over.
  if (started_) return;
  started_ = true;
  player_->setSource(QUrl::fromLocalFile(path_));
  player_->play();
}

void MediaPlayerDlg::done(int result) {
  player_->stop();
  QDialog::done(result);
}

void MediaPlayerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitVideo();
}

// The scene rectangle equals the viewport in size, so one scene unit is one pixel and nothing
// scrolls.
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
      log_(path_, player_->errorString());
      done(0);
      break;
    default:
      break;
  }
}

// An error that arrives once done() has hidden the window is dropped, so it neither logs nor
// changes the result.
void MediaPlayerDlg::onError() {
  if (!isVisible()) return;
  log_(path_, player_->errorString());
  done(0);
}

extern "C" Q_DECL_EXPORT QDialog* AcreCreatePlayerWindow(QWidget* parent, const QString& path, const QString& title,
                                                         PlaybackFailureLog log) {
  return new MediaPlayerDlg(parent, path, title, log);
}

// The type the program resolves the export as: a change of either breaks the build.
static_assert(std::is_same_v<decltype(&AcreCreatePlayerWindow), CreatePlayerWindowFunction>);

// How the reminders program draws the user's attention to due reminders: the window
// asks for attention, a desktop notification says so when the window cannot be seen,
// and a sound plays. One small service, so that tests can record what was signalled.
#pragma once

#include <QString>

#include <memory>

class QSystemTrayIcon;
class QWidget;

class ReminderAttention {
 public:
  virtual ~ReminderAttention() = default;
  // Marks the window as wanting attention (the taskbar entry flashes) until it is active.
  virtual void askAttention(QWidget* window) = 0;
  // A desktop notification with `title` and `text`.
  virtual void notify(const QString& title, const QString& text) = 0;
  virtual void playSound() = 0;
};

// The desktop's own: QApplication::alert, a freedesktop notification over the session
// bus (the tray icon's message where a tray exists), and the system beep.
class DesktopAttention : public ReminderAttention {
 public:
  DesktopAttention();
  ~DesktopAttention() override;
  void askAttention(QWidget* window) override;
  void notify(const QString& title, const QString& text) override;
  void playSound() override;

 private:
  // Made the first time a notification needs it.
  std::unique_ptr<QSystemTrayIcon> tray_;
};

// Signals due reminders on `window` through `attention`: attention always, the
// notification when the window is hidden or minimised, the sound when `withSound`.
void SignalDueReminders(ReminderAttention& attention, QWidget* window, int dueCount, bool withSound);

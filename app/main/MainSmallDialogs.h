// The small dialogs the main window opens itself: About (dialog 103), the Reports
// "Open..." file choice and the log viewer of the Logs button.
#pragma once

#include <QDialog>

class DialogLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The support addresses the About dialog shows (not translated).
inline constexpr char16_t kSupportEmailLink[] = u"mailto:support@acrefield-manager.example";
inline constexpr char16_t kSupportWebLink[] = u"https://acrefield-manager.example/";

class AboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 103;
  enum ControlId : int {
    kVersion = 1014,
    kNotice = 1309,
    kEmailLink = 1107,
    kWebLink = 1108,
    kEmailButton = 1243,
    kWebButton = 1244,
    kOkButton = 1,
  };

  explicit AboutDlg(QWidget* parent = nullptr);
  DialogLayout* layout() const { return layout_; }

 private:
  // Fills the texts in the language in effect.
  void setTexts();

  DialogLayout* layout_;
  QLabel* version_ = nullptr;
  QPlainTextEdit* notice_ = nullptr;
  QLabel* emailLink_ = nullptr;
  QLabel* webLink_ = nullptr;
  QPushButton* ok_ = nullptr;
};
// Runs dialog 103.
int RunAboutDialog(QWidget* parent);

// Reports, Open...: the newest report preselected in the Open dialog, the chosen file
// opened with the desktop. Nothing is shown while the Reports folder has no file.
void OpenReportFile(QWidget* window);
// The Logs button: the current log preselected, the chosen log opened with the desktop.
void ShowLogViewer(QWidget* window);

// The main window: the farm combo box, the four main lists, the picture of the selected
// animal, the log line, the button row and the menu bar. It starts the start-up worker
// and the mail sender, fills itself when the worker hands over the farm it opened, and
// ends through one exit sequence that closes the farm and joins both threads.
#pragma once

#include "details/FieldDetailsRows.h"
#include "main/MainPanes.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <mutex>
#include <cstdint>
#include <thread>

class AppMessageEvent;
class BusyCursorScope;
class DetailRecordReader;
struct AnimalRowsRead;
struct ListNode;
class DialogLayout;
class PictureBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QToolButton;
class RecordListView;
class RowFollower;
class SingleInstance;

class MainDlg : public QDialog {
  Q_OBJECT

 public:
  // Names the farm whose handle the next fill message hands over.
  void setHandedOverName(const QString& name) { handedOverName_ = name; }
  static constexpr int kDialogId = 119;
  enum ControlId : int {
    kHelp = 6,
    kUndo = 1244,
    kSave = 1243,
    kCancelEdits = 1242,
    kLogs = 1241,
    kCategories = 1247,
    kAnimals = 1248,
    kFarms = 1249,
    kDetails1 = 1250,
    kDetails2 = 1251,
    kPicture = 1259,
    kOwners = 1466,
    kEmail = 1467,
    kEmailStatus = 1756,
    kLogLine = 1048,
  };
  // Private messages besides the shared ones of AppMessage.h.
  enum Message : int { kMsgNewFarmCreated = 236, kMsgEditStateChanged = 240, kMsgFillSelectedAnimal = 241 };
  static constexpr int kExitCommand = 32794;

  explicit MainDlg(QWidget* parent = nullptr);
  ~MainDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list(int controlId) const;
  // What answers the row changes of a list (null for another control).
  RowFollower* follower(int controlId) const;
  QComboBox* farmCombo() const { return combo_; }
  QToolButton* ownersButton() const { return owners_; }
  PictureBox* picture() const { return picture_; }
  QMenuBar* menuBar() const { return menuBar_; }
  const MainPanes& panes() const { return panes_; }
  // Whether the opening ran to its end (not a second copy).
  bool opened() const { return opened_; }

  // Details-2 editing state, kept by the details code.
  DetailsEditState edits;
  // Reads what the Details-1 texts name; shared with the list's text function.
  std::shared_ptr<DetailRecordReader> detailsReader;

  // Enables (after a new farm was created) or disables (while it is created) the
  // controls that work on a farm.
  void enableMainControls(bool enable);
  // Brings the lists and the three edit buttons in line with the Details-2 editing state.
  void updateEditButtons();
  // The window title and the tool tips of the log and owners buttons.
  void setMainTitleAndTips();
  // The owners button's tool tip: its title and the names of the farm's owners.
  void setOwnersTip();
  // Asks (when `ask`) and runs the ready-made data wizard. Answers 1.
  int askRunDataWizard(bool ask);

 Q_SIGNALS:
  // A fill message was handled (the lists were refilled or the program is ending).
  void mainListsFilled();
  // The categories and animals of a farm's first fill are in their lists; the selected
  // animal's picture and details follow the paint that shows them.
  void animalListFilled();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Escape closes menus and pop-ups, never the program.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  // Watches the animal list's first paint after a farm's first fill.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void startLog();
  // The start-up worker (opens the last farm) and the mail sender.
  void startThreads();
  void prepareLists(int details2SubSet);
  void onAppMessage(const AppMessageEvent& message);
  void onFill(intptr_t wParam, intptr_t lParam);
  // Posts the fill of the selected animal's parts that a farm's first fill left, once.
  void postAnimalParts();
  // Answers true when the update check asked the program to end.
  bool runUpdateCheck(bool* skipRest);
  void onCloseRequest();
  void runExitSequence(int result);
  // Sets the exit flag, wakes the mail sender and joins both threads.
  void stopThreads();
  void onCommand(int commandId, int listId);
  // The lists to the right of `view`, the picture or the edit buttons, after its row moved.
  void followRow(RecordListView* view);
  // Answers the row changes still waiting, before a key or command acts on a row.
  void flushFollowers();
  // Until the start-up open has handed its farm over, waits for it; false when the
  // program ends meanwhile.
  bool waitForStartupFill();
  // Puts the start's wait cursor up or down: up while the start works, down while a
  // dialog over the window waits for the user.
  void showStartWork();

  DialogLayout* layout_ = nullptr;
  SingleInstance* instance_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLabel* emailStatus_ = nullptr;
  RecordListView* lists_[4] = {};
  RowFollower* followers_[4] = {};
  PictureBox* picture_ = nullptr;
  QToolButton* owners_ = nullptr;
  QToolButton* logs_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* save_ = nullptr;
  QToolButton* cancelEdits_ = nullptr;
  QLineEdit* logLine_ = nullptr;
  MainPanes panes_;

  bool opened_ = false;
  bool exiting_ = false;
  // A farm's first fill left the selected animal's parts for after its paint; mainListsFilled
  // waits for them.
  bool animalPartsPending_ = false;
  bool animalPartsPosted_ = false;
  bool filledAfterAnimalParts_ = false;
  bool panesRestored_ = false;
  std::thread startupWorker_;
  std::atomic<bool> startupDone_{true};
  // The farm the handle of the next fill message was opened for; the start-up worker
  // writes it before it posts its hand-over.
  QString handedOverName_;
  // The first animal list, read by the start-up worker before it posts its hand-over.
  std::shared_ptr<const AnimalRowsRead> startupAnimals_;
  std::mutex startupAnimalsLock_;
  bool startupFilled_ = false;
  // From the start of the start-up worker until the farm it opened is in the lists.
  bool startWorking_ = false;
  // A modal dialog (a question, a box, another's progress) is up over the window.
  bool blockedByDialog_ = false;
  std::unique_ptr<BusyCursorScope> startCursor_;
  std::thread mailSender_;
  std::atomic<bool> mailSenderDone_{true};
};

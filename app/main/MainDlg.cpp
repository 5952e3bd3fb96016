#include "main/MainDlg.h"

#include "main/MainCommands.h"
#include "main/FarmOpen.h"
#include "main/FarmFileCommands.h"
#include "main/AppContext.h"
#include "main/EmailStatus.h"
#include "main/MainLists.h"
#include "main/MenuState.h"
#include "main/MainMenuBar.h"
#include "main/MailSender.h"
#include "details/DetailCellEditors.h"
#include "main/MainDetailEditing.h"
#include "main/PendingEntries.h"
#include "internet/ProgramUpdatesDlg.h"
#include "media/PictureBox.h"
#include "reminders/MainReminders.h"
#include "wizard/DataWizardDlg.h"

#include "core/AppMessage.h"
#include "core/files/ApplicationFolder.h"
#include "core/dates/Clock.h"
#include "core/mail/MailQueue.h"
#include "core/prompts/PromptParams.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmFiles.h"
#include "db/reference/ContactLinks.h"
#include "db/farm/FarmLock.h"
#include "db/reminders/ReminderList.h"
#include "ui/DialogLayout.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListView.h"
#include "ui/lists/RowFollower.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/desktop/SingleInstance.h"

#include "TWACMisc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace {

// The longest the selected animal's parts wait for the paint that shows the farm's lists.
constexpr int kAnimalPartsLatestMs = 250;
constexpr char16_t kUpdateDefaults[] = u"UpdateDefaults";
constexpr char16_t kUpdateEveryDays[] = u"UpdateEveryDays";
constexpr char16_t kUpdateLastCheck[] = u"UpdateLastCheck";
constexpr char16_t kMenuFlagsValue[] = u"MenuFlags";
constexpr char16_t kLanguageLocaleValue[] = u"Locale";
constexpr int kLogKeepDays = 30;

QString ProgramTitle() {
  QString title = Text(kTextAcrefieldManagerVersion);
  const qsizetype at = title.indexOf(QStringLiteral("%s"));
  if (at >= 0) title.replace(at, 2, QString::fromUtf16(kProgramVersion));
  return title.left(49);
}

// The log line shows every logged line; lines logged by workers arrive through the
// event queue. Only the user-interface thread reads or changes the target.
QPointer<QLineEdit>& LogLineTarget() {
  static QPointer<QLineEdit> target;
  return target;
}

void MirrorLogLine(void*, const char16_t* line) {
  QMetaObject::invokeMethod(
      qApp,
      [text = QString::fromUtf16(line)] {
        if (QLineEdit* edit = LogLineTarget()) edit->setText(text);
      },
      Qt::QueuedConnection);
}

int32_t ReadDefaultsDword(const char16_t* name, int32_t fallback) {
  int32_t value = fallback;
  ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
  return value;
}

void WriteDefaultsDword(const char16_t* name, int32_t value) {
  WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
}

}  // namespace

MainDlg::MainDlg(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  instance_ = new SingleInstance(QStringLiteral("Acrefield"), this);
  const bool handedOver = instance_->handOverToRunningCopy();
  if (handedOver || !instance_->listening()) {
    // Another copy runs and was asked to come forward, or this copy cannot tell whether
    // one runs and must not run beside it unseen: this one ends at once.
    if (!handedOver) ShowCannotRunAlone(nullptr, *instance_);
    KeepStarting = 0;
    PostAppMessage(this, kMsgClose, 0);
    return;
  }
  connect(instance_, &SingleInstance::showRequested, this, [this] { BringWindowToFront(this); });

  layout_ = CreateDialogLayout(this);
  // The log is written from the start, by the start-up worker too. The threads start
  // before the first control is made: making it loads the style and the fonts.
  startLog();
  fnLogMsg(0, ProductKeyPath, kLogInfo, 0, u"");
  MenuFlags = 0;
  ReadRegistryDword(0, ProductKeyPath, &MenuFlags, kDefaultsSubKey, kMenuFlagsValue);
  // The farm opens and its first animal list is read while the window is built.
  startThreads();

  buildControls();
  layout_->restorePlacement(QStringLiteral("MainAF"));
  for (RecordListView* view : lists_) SubclassListKeys(view);
  // Installed after the list keys, so it sees Enter and Escape of Details 2 first.
  InstallDetailEditing(this);
  layout_->setTip(kUndo, kTextResetItemInListBackTo, kTextUndo);
  layout_->setTip(kSave, kTextSaveAllChanges, kTextSave);
  layout_->setTip(kCancelEdits, kTextCancelAllChanges, kTextCancel);
  layout_->setTip(kEmail, kTextEmailSentFromAcrefieldManager, kTextEmail);
  layout_->setHelpTopic(QStringLiteral("::/html/AFMain.htm"), kHelp);
  prepareLists(0);
  setMainTitleAndTips();
  TranslateMenu(menuBar_, kMainMenuId);
  ShowEmailStatus(this);
  layout_->ready = true;
  opened_ = true;
}

void MainDlg::startThreads() {
  // The worker reads the list as the first fill asks for it: the "All" row of the
  // categories selected, the view options of now.
  const AnimalListRequest firstAnimals = MainAnimalListRequest(MenuFlags, 0, MainSelection{});
  const QLocale locale = CurrentRegionalState().locale;
  startupDone_ = false;
  // Finishing what a killed program left, opening the farm (a busy farm, an upgrade, its
  // indexes, a large media folder) and reading its first list each can take long.
  startWorking_ = true;
  showStartWork();
  startupWorker_ = std::thread([this, firstAnimals, locale] {
    StartupThread(this, &handedOverName_,
                  [&](DbHandle farm) {
                    auto read = ReadAnimalRowsAhead(farm, firstAnimals, locale);
                    const std::lock_guard<std::mutex> hold(startupAnimalsLock_);
                    startupAnimals_ = std::move(read);
                  });
    startupDone_ = true;
  });
  mailSenderDone_ = false;
  mailSender_ = std::thread([this] {
    MailSenderThread(this);
    mailSenderDone_ = true;
  });
}

MainDlg::~MainDlg() {
  // Normally the exit sequence has ended both threads already.
  stopThreads();
  // The cell editing watches the second list: it goes while the list is still whole.
  if (lists_[3]) delete CellEditingOf(lists_[3]);
}

void MainDlg::buildControls() {
  resize(980, 620);
  menuBar_ = new QMenuBar(this);
  BuildMainMenu(menuBar_);
  for (QAction* action : menuBar_->findChildren<QAction*>()) {
    const int command = action->data().toInt();
    if (command == 0) continue;
    action->setEnabled(command == kExitCommand || IsMainCommandAvailable(command));
    connect(action, &QAction::triggered, this, [this, command] { onCommand(command, 0); });
  }
  // F10 opens the first menu, as in every desktop program; Alt+letter opens the menu of
  // that mnemonic.
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(menuKey, &QShortcut::activated, this, [this] {
    if (!menuBar_->actions().isEmpty()) menuBar_->setActiveAction(menuBar_->actions().first());
  });
  // Each pop-up of the menu bar brings its items' states up to date as it opens.
  const QList<QAction*> popups = menuBar_->actions();
  for (int index = 0; index < popups.size(); ++index) {
    if (QMenu* popup = popups[index]->menu()) {
      connect(popup, &QMenu::aboutToShow, this,
              [this, index] { UpdateMainMenuState(this, menuBar_, index, ReadMainMenuConditions(this)); });
    }
  }

  combo_ = new QComboBox(this);
  // As wide as the longest farm name (35 characters), at least 20 characters.
  combo_->setMinimumContentsLength(20);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  layout_->registerControl(kFarms, combo_);
  connect(combo_, &QComboBox::activated, this, [this] { SwitchAcrefield(this); });
  QToolButton* owners = layout_->addBitmapButton(kOwners, 342, 343, kAnchorNone);
  owners_ = owners;
  // Greyed, not hidden, while its command is not built: its tip still names the owners.
  owners->setEnabled(IsMainCommandAvailable(kOwners));
  emailStatus_ = new QLabel(this);
  // The status names queue files, which anyone sharing the folder may have named: never
  // read as markup.
  emailStatus_->setTextFormat(Qt::PlainText);
  layout_->registerControl(kEmailStatus, emailStatus_, kAnchorRight);
  QToolButton* email = layout_->addBitmapButton(kEmail, 336, 337, kAnchorRight);

  const int listIds[4] = {kCategories, kAnimals, kDetails1, kDetails2};
  const int anchors[4] = {kAnchorGrowHeight, kAnchorFixed, kAnchorGrowHeight, kAnchorGrow};
  for (int i = 0; i < 4; ++i) {
    lists_[i] = new RecordListView(this);
    lists_[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    lists_[i]->setEnabled(false);
    lists_[i]->setSorting(i + 1);
    lists_[i]->watchColumnChanges(listIds[i]);
    layout_->registerControl(listIds[i], lists_[i], anchors[i]);
    RecordListView* view = lists_[i];
    followers_[i] = new RowFollower(view, [this, view] { followRow(view); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, view] {
      flushFollowers();
      EditInFocusedList(this, view);
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    const int listId = listIds[i];
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, listId](const QPoint& at) {
      flushFollowers();
      ShowListContextMenu(this, listId, view->viewport()->mapToGlobal(at));
    });
  }
  picture_ = new PictureBox(this);
  picture_->setFrameShape(QFrame::Panel);
  picture_->setFrameShadow(QFrame::Sunken);
  layout_->registerControl(kPicture, picture_, kAnchorGrowWidth);
  connect(picture_, &PictureBox::clicked, this, [this] { onCommand(kPicture, 0); });
  // Registration sets size policies from the anchors; within the panes the splitters
  // decide who grows.
  for (QWidget* pane : {static_cast<QWidget*>(lists_[0]), static_cast<QWidget*>(lists_[1]),
                        static_cast<QWidget*>(picture_), static_cast<QWidget*>(lists_[2]),
                        static_cast<QWidget*>(lists_[3])})
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  panes_ = BuildMainPanes(this, lists_[0], lists_[1], picture_, lists_[2], lists_[3]);
  WatchMainPictureSize(this);
  // Wide enough at the first start for every column title of Details 1 and the animals'
  // first columns; the user's own sizes replace these once saved.
  panes_.columns->setSizes({200, 780});
  panes_.top->setSizes({420, 360});
  panes_.rows->setSizes({200, 300});
  panes_.bottom->setSizes({450, 330});

  QToolButton* help = layout_->addBitmapButton(kHelp, 153, 341, kAnchorBottom);
  QToolButton* logs = layout_->addBitmapButton(kLogs, 145, 146, kAnchorBottom);
  logs_ = logs;
  logLine_ = new QLineEdit(this);
  LogLineTarget() = logLine_;
  logLine_->setReadOnly(true);
  logLine_->setFocusPolicy(Qt::NoFocus);
  layout_->registerControl(kLogLine, logLine_, kAnchorBottomGrowWidth);
  QToolButton* edits[3] = {layout_->addBitmapButton(kUndo, 364, 365, kAnchorBottomRight),
                           layout_->addBitmapButton(kSave, 362, 363, kAnchorBottomRight),
                           layout_->addBitmapButton(kCancelEdits, 360, 361, kAnchorBottomRight)};
  undo_ = edits[0];
  save_ = edits[1];
  cancelEdits_ = edits[2];
  for (QToolButton* button : edits) {
    button->setVisible(false);
    button->setEnabled(false);
  }
  const std::pair<int, QToolButton*> commandButtons[] = {{kOwners, owners_}, {kEmail, email},   {kLogs, logs_},
                                                         {kUndo, undo_},     {kSave, save_},     {kCancelEdits, cancelEdits_}};
  for (const auto& [id, button] : commandButtons) {
    connect(button, &QToolButton::clicked, this, [this, id] { onCommand(id, 0); });
  }

  auto* top = new QHBoxLayout;
  top->addWidget(combo_);
  top->addWidget(owners);
  top->addStretch(1);
  top->addWidget(emailStatus_);
  top->addWidget(email);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(help);
  bottom->addWidget(logs);
  bottom->addWidget(logLine_, 1);
  for (QToolButton* button : edits) bottom->addWidget(button);
  auto* outer = new QVBoxLayout(this);
  outer->setMenuBar(menuBar_);
  outer->addLayout(top);
  outer->addWidget(panes_.columns, 1);
  outer->addLayout(bottom);
}

RecordListView* MainDlg::list(int controlId) const {
  return layout_ ? layout_->control<RecordListView>(controlId) : nullptr;
}

RowFollower* MainDlg::follower(int controlId) const {
  for (int i = 0; i < 4; ++i)
    if (lists_[i] && lists_[i] == list(controlId)) return followers_[i];
  return nullptr;
}

void MainDlg::followRow(RecordListView* view) {
  // Before the start's farm is in the lists nothing follows: the lists are empty.
  if (!opened_ || exiting_ || !startupFilled_) return;
  OnMainSelectionChanged(this, view);
}

void MainDlg::flushFollowers() {
  // From the left: a list's answer refills those to its right, which settles them.
  for (RowFollower* follower : followers_)
    if (follower) follower->flush();
}

void MainDlg::startLog() {
  const QString folder = ApplicationFolderPath() + QStringLiteral("Logs/");
  fnSetLogName(kProgramLog, Utf16Chars(folder), u"ACRF");
  // Lines reach the log line through the event loop, so lines written before it is made
  // show as well.
  fnSetMessageHandle(this, MirrorLogLine);
  fnLogMsg(0, ProductKeyPath, kLogDetail, 0, u"%s", Utf16Chars(QString(72, u'*')));
  fnLogMsg(0, ProductKeyPath, kLogDetail, kTextAcrefieldManagerVersion.number, kTextAcrefieldManagerVersion.text, kProgramVersion);
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextDeletingLogFilesOlderThanDays.number, kTextDeletingLogFilesOlderThanDays.text, kLogKeepDays,
           Utf16Chars(folder));
  fnCleanupFiles(Utf16Chars(folder), u"ACRF*.*", kLogKeepDays);
}

void MainDlg::prepareLists(int details2SubSet) {
  PrepareListView(lists_[0], 1015, 0);
  PrepareListView(lists_[1], 1040, 0);
  PrepareListView(lists_[2], 1020, 0);
  PrepareListView(lists_[3], 1025, details2SubSet);
}

void MainDlg::setMainTitleAndTips() {
  layout_->setTip(kLogs, kTextViewCurrentOrPreviousAcrefieldManager, kTextLogs);
  layout_->setTip(kOwners, kTextOwnerSOfThisAcrefield, kTextAcrefield);
  setWindowTitle(ProgramTitle());
}

void MainDlg::enableMainControls(bool enable) {
  owners_->setEnabled(enable && IsMainCommandAvailable(kOwners));
  combo_->setEnabled(enable);
  logs_->setEnabled(enable);
  if (!enable) {
    for (int i = 0; i < 3; ++i) lists_[i]->setEnabled(false);
    return;
  }
  // Each list only when the one to its left has a selection.
  for (int i = 0; i < 3; ++i) {
    const bool selected = i == 0 ? true : GetSelectedListItem(lists_[i - 1]) >= 0;
    if (!selected) break;
    lists_[i]->setEnabled(true);
  }
}

void MainDlg::updateEditButtons() {
  const bool idle = !edits.CellEditOpen && edits.PendingFieldBits == 0;
  for (int i = 0; i < 3; ++i) lists_[i]->setEnabled(idle);
  logs_->setEnabled(idle);
  combo_->setEnabled(idle);
  owners_->setEnabled(idle && IsMainCommandAvailable(kOwners));
  QWidget* undo = undo_;
  QWidget* save = save_;
  QWidget* cancel = cancelEdits_;
  const bool pending = !edits.CellEditOpen && edits.PendingFieldBits != 0;
  // Undo serves a selected row whose field is pending.
  const ListNode* selected = DetailNodeAt(lists_[3], GetSelectedListItem(lists_[3]));
  const bool undoable = pending && selected && IsDetailRowPending(edits, *selected);
  undo->setEnabled(undoable);
  undo->setVisible(undoable);
  // The log line takes the room the hidden buttons leave.
  save->setEnabled(pending);
  save->setVisible(pending);
  cancel->setEnabled(pending);
  cancel->setVisible(pending);
}

int MainDlg::askRunDataWizard(bool ask) {
  if (ask && MessageBox(this, Text(kTextDoYouWishToRunThe),
                        ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 1;
  if (!CurrentDatabase) return 1;
  // The wizard adds to the farm: one this user may only view is refused before its pages.
  if (const QString refusal = FarmChangeRefusal(OpenFarmName()); !refusal.isEmpty()) {
    MessageBox(this, refusal, ProductTitle(), MB_OK | MB_ICONERROR);
    return 1;
  }
  RunPredefinedDataWizard(this, CurrentDatabase, FarmDatabasePath(OpenFarmName()));
  return 1;
}

bool MainDlg::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    onAppMessage(static_cast<const AppMessageEvent&>(*event));
    return true;
  }
  if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
    blockedByDialog_ = event->type() == QEvent::WindowBlocked;
    showStartWork();
  }
  return QDialog::event(event);
}

void MainDlg::showStartWork() {
  // Over the whole program rather than through the window's layout, which would make the
  // window refuse to close: closing ends the start between its steps. A question the
  // start asks, or the progress of a backup it makes, shows the pointer as usual.
  const bool shown = startWorking_ && !blockedByDialog_;
  if (shown && !startCursor_) startCursor_ = std::make_unique<BusyCursorScope>(nullptr);
  if (!shown) startCursor_.reset();
}

void MainDlg::onAppMessage(const AppMessageEvent& message) {
  if (message.number() == kMsgClose) {
    runExitSequence(static_cast<int>(message.wParam() & 0xFFFF));
    return;
  }
  if (message.number() == kMsgRefill) {
    onFill(message.wParam(), message.lParam());
    return;
  }
  if (message.number() == kMsgFillSelectedAnimal) {
    if (!animalPartsPending_) return;
    animalPartsPending_ = false;
    if (opened_ && !exiting_) RefillSelectedAnimalParts(this, CurrentDatabase);
    if (std::exchange(filledAfterAnimalParts_, false)) Q_EMIT mainListsFilled();
    return;
  }
  if (!opened_ || exiting_) return;
  const int number = message.number();
  // The keys act on the row the panes show.
  if (number == kMsgInsertKey || number == kMsgEnterKey || number == kMsgDeleteKey) flushFollowers();
  QWidget* focused = nullptr;
  for (RecordListView* view : lists_) {
    if (view->hasFocus()) focused = view;
  }
  switch (number) {
    case kMsgInsertKey:
      if (focused) AddInFocusedList(this, focused);
      break;
    case kMsgEnterKey:
      if (focused) EditInFocusedList(this, focused);
      break;
    case kMsgDeleteKey:
      if (focused) DeleteInFocusedList(this, focused);
      break;
    case kMsgNewFarmCreated:
      OnNewAcrefieldCreated(this);
      break;
    case kMsgEditStateChanged:
      updateEditButtons();
      break;
    case kMsgListColumnsChanged:
      HandleListColumnsChanged(this, message);
      break;
    default:
      break;
  }
}

void MainDlg::onFill(intptr_t wParam, intptr_t lParam) {
  if (exiting_ || !opened_) {
    // Too late: the farm the worker opened is closed again.
    if (wParam == 0) {
      CloseAcrefieldHandle(static_cast<DbHandle>(lParam));
      AcrefieldMutex.Release();
      startWorking_ = false;
      showStartWork();
    }
    Q_EMIT mainListsFilled();
    return;
  }
  MainSelection selection;
  if (wParam != 0) {
    // The language or the regional settings changed.
    selection = GetMainSelection(this);
    uint32_t locale = 0;
    ReadRegistryDword(0, ProductKeyPath, &locale, kDefaultsSubKey, kLanguageLocaleValue);
    ApplyLocale(locale);
    for (RecordListView* view : lists_) view->setUpdatesEnabled(false);
    prepareLists(lists_[3]->columnSubId());
    for (RecordListView* view : lists_) view->setUpdatesEnabled(true);
    setMainTitleAndTips();
    TranslateMenu(menuBar_, kMainMenuId);
    CurrentDatabase = 0;
    const int chosen = combo_->currentIndex();
    for (const AcrefieldTableEntry& entry : AcrefieldTable) {
      if (chosen >= 0 && entry.comboIndex == chosen) CurrentDatabase = entry.handle;
    }
  } else {
    FillAcrefieldTable(combo_, static_cast<DbHandle>(lParam), handedOverName_);
    // From here on the farm table is the window's own: farm commands may change it.
    startupFilled_ = true;
  }

  // The start-up worker's list is for the farm it handed over, and for the first fill only.
  std::shared_ptr<const AnimalRowsRead> animalsReadAhead;
  if (wParam == 0) {
    const std::lock_guard<std::mutex> hold(startupAnimalsLock_);
    animalsReadAhead = std::move(startupAnimals_);
  }
  // A farm's first fill (at the start, after New or a rebuilt farm table) shows its lists
  // first; the selected animal's parts follow their paint.
  const bool firstFill = wParam == 0;
  const int filled = RefillMainLists(this, CurrentDatabase, kRefillAll, selection, 0, std::move(animalsReadAhead),
                                     firstFill);
  if (firstFill) {
    // The start's work ends with its farm's lists; what follows asks or shows its own.
    startWorking_ = false;
    showStartWork();
    // The window may not be exposed yet, so no paint need be queued: the fill waits for
    // the animal list's paint, or a moment when the window shows nothing.
    animalPartsPending_ = true;
    animalPartsPosted_ = false;
    list(kAnimals)->viewport()->installEventFilter(this);
    QTimer::singleShot(kAnimalPartsLatestMs, this, &MainDlg::postAnimalParts);
    Q_EMIT animalListFilled();
  }
  if (filled) {
    bool skipRest = false;
    runUpdateCheck(&skipRest);
    if (!skipRest) {
      if (wParam == 0) {
        if (CurrentDatabase) {
          if (CountDueReminders(CurrentDatabase) > 0)
            ShowRemindersList(this, CurrentDatabase, kRemindersAll, 0, kReminderTypeAllListGeneral,
                              kReminderFilterDue);
        } else if (AcrefieldTable.empty() || !AcrefieldTable.front().name[0]) {
          NewAcrefield(this);
        }
      }
      if (CurrentDatabase) setOwnersTip();
    }
  }
  if (animalPartsPending_) filledAfterAnimalParts_ = true;
  else Q_EMIT mainListsFilled();
}

void MainDlg::postAnimalParts() {
  if (!animalPartsPending_ || animalPartsPosted_) return;
  animalPartsPosted_ = true;
  list(kAnimals)->viewport()->removeEventFilter(this);
  // Low priority: behind the rest of the paint under way.
  QCoreApplication::postEvent(this, new AppMessageEvent(kMsgFillSelectedAnimal, 0, 0), Qt::LowEventPriority);
}

bool MainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched == list(kAnimals)->viewport()) postAnimalParts();
  return QDialog::eventFilter(watched, event);
}

bool MainDlg::runUpdateCheck(bool* skipRest) {
  *skipRest = false;
  const int32_t defaults = ReadDefaultsDword(kUpdateDefaults, -1);
  if (defaults == -1) {
    PromptParams params{};
    params.yesNo = 1;
    params.parts[0].number = 10564;
    params.parts[0].defaultText =
        u"Should Acrefield Manager check the Tarnwick Software website for program updates?";
    params.parts[1].number = 10565;
    params.parts[1].defaultText =
        u"You can set the 'Check for Update' defaults on the 'Options' dialog invoked from the 'Tools' "
        u"menu or manually check for an update using 'Tools', 'Check for Update'.";
    CopyToField(params.helpTopic, u"::/html/AFCheckUpdates.htm#Prompt");
    const int answer = RunPrompt(this, params);
    if (answer == kPromptFirst) {
      if (params.dontShowAgain) {
        RegistryWriteBatch batch;
        WriteDefaultsDword(kUpdateDefaults, 1);
        WriteDefaultsDword(kUpdateEveryDays, 30);
      }
      if (RunProgramUpdatesDialog(this)) {
        PostAppMessage(this, kMsgClose, 0);
        return true;
      }
    } else if (answer == kPromptSecond && params.dontShowAgain) {
      RegistryWriteBatch batch;
      WriteDefaultsDword(kUpdateDefaults, 0);
      WriteDefaultsDword(kUpdateEveryDays, 30);
    }
    return false;
  }
  if ((defaults & 0x1) == 0) return false;
  if (!UpdateCheckDue(ReadDefaultsDword(kUpdateEveryDays, 7), ReadDefaultsDword(kUpdateLastCheck, 0), ClockToday()))
    return false;
  if (!RunProgramUpdatesDialog(this)) return false;
  PostAppMessage(this, kMsgClose, 0);
  *skipRest = true;
  return true;
}

void MainDlg::setOwnersTip() {
  char16_t text[1024] = {};
  CopyToField(text, Text(kTextOwnerSOfThisAcrefield));
  FormatContactNames(CurrentDatabase, GetLinkedContactIds(CurrentDatabase, 0, kLinkFarm, kContactOwner), text, 1024);
  layout_->setTip(kOwners, TextId{0, text}, kTextAcrefield);
}

void MainDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!opened_ || panesRestored_) return;
  panesRestored_ = true;
  if (QLayout* outer = layout()) outer->activate();
  RestoreMainPaneLayout(this, panes_, QStringLiteral("MainAFSize"), QStringLiteral("MainAFPos"));
}

void MainDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  onCloseRequest();
}

void MainDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MainDlg::reject() { onCloseRequest(); }

void MainDlg::onCloseRequest() {
  if (exiting_) return;
  if (layout_ && layout_->waitCursorShown()) return;
  if (edits.CellEditOpen || edits.PendingFieldBits != 0) {
    const int answer = MessageBox(
        this,
        Text(kTextYouHaveUnsavedChangesInThe),
        ProductTitle(), MB_YESNO);
    if (answer != IDYES) return;
  }
  PostAppMessage(this, kMsgClose, 1);
}

void MainDlg::onCommand(int commandId, int listId) {
  if (exiting_) return;
  if (commandId == kExitCommand) {
    PostAppMessage(this, kMsgClose, 0);
    return;
  }
  if (!waitForStartupFill()) return;
  flushFollowers();
  RunMainCommand(this, commandId, listId);
}

bool MainDlg::waitForStartupFill() {
  if (startupFilled_) return true;
  // The start-up worker still opens the last farm: a farm command now would release its
  // lock or write into a farm the window no longer shows. The command waits, serving
  // the worker's questions, until the farm table is filled (or the program ends).
  QApplication::setOverrideCursor(Qt::WaitCursor);
  while (!startupFilled_ && !exiting_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  QApplication::restoreOverrideCursor();
  return startupFilled_ && !exiting_;
}

void MainDlg::stopThreads() {
  exiting_ = true;
  // A copy that handed over started nothing.
  if (!opened_) return;
  ExitingFlag = 1;
  // A transfer in progress is cut off: its message stays waiting for the next start.
  MailTransferAbort() = true;
  SignalMailEvent();
  // Either thread may be waiting for an answer shown on this thread: keep serving them.
  while (!startupDone_ || !mailSenderDone_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (mailSender_.joinable()) mailSender_.join();
  JoinNewAcrefieldWorker();
  if (startupWorker_.joinable()) startupWorker_.join();
  startWorking_ = false;
  showStartWork();
  // Its hand-over may still be queued; it closes the farm again now (exiting).
  QCoreApplication::sendPostedEvents(this, AppMessageEvent::Type());
}

void MainDlg::runExitSequence(int result) {
  if (exiting_) return;
  // A copy that only handed over has nothing to lose; the question is for the real one.
  if (opened_ && CountMailFiles(kMailWaiting) > 0 &&
      MessageBox(this, Text(kTextThereIsUnsentEmailDoYou), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  stopThreads();

  if (opened_) {
    // Whatever the end stores goes to the settings file in one durable write.
    RegistryWriteBatch batch;
    combo_->clear();
    ClearMainLists(this);
    CloseAcrefieldTable();
    fnSetMessageHandle(nullptr, nullptr);
    LogLineTarget() = nullptr;
    fnCloseLog(0);
    for (RecordListView* view : lists_) RestoreKeyHandling(view);
    layout_->flushPlacement();
    AcrefieldMutex.Release();
  }
  done(result);
}

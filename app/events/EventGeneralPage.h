// The General page of the event editor (template 1359): the event's type, date, end date,
// location, clipboard entry, reason, comment and second-party contacts. Which fields are
// enabled follows the event type's field bits; on OK it copies them into the editor's
// block, and once the event row is written it writes the second-party links.
#pragma once

#include "events/EventEditBlock.h"

#include "TWACODBC.h"

class DialogLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class RecordListView;

class EventGeneralPage : public EditorPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1359;
  enum ControlId : int {
    kTypeLabel = 1284,
    kType = 1293,
    kDateLabel = 1286,
    kDate = 1288,
    kDateCalendar = 1055,
    kDateCalculator = 1060,
    kEndDateLabel = 1287,
    kEndDate = 1312,
    kEndDateCalendar = 1056,
    kEndDateCalculator = 1061,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kClipboardLabel = 1285,
    kClipboard = 1294,
    kReasonLabel = 1289,
    kReason = 1290,
    kCommentLabel = 1291,
    kComment = 1292,
    kPartyLabel = 1371,
    kParties = 1364,
    kNewParty = 1365,
    kEditParty = 1366,
    kRemoveParty = 1367,
    kPickParty = 1368,
  };

  EventGeneralPage(EventEditParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  // Enables and shows the fields of the type's bits.
  void enableFields(int32_t flags);

 protected:
  void focusFirstField() override;
  void checkAndCopy(PageBlock& block) override;
  void rowsWritten(PageBlock& block) override;

 private:
  void build();
  // Fills the members below from the controls build() registered.
  void bindControls();
  void showStoredEvent();
  QString initialDate() const;
  void fillLocations(RecordId select);
  void pickDate(QLineEdit* edit, bool calculator);
  void onNewLocation();
  void onNewParty();
  void onEditParty();
  void onRemoveParty();
  void onPickParty();
  void updatePartyButtons();

  EventEditParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  QLineEdit* type_ = nullptr;
  QLineEdit* date_ = nullptr;
  QToolButton* dateCalendar_ = nullptr;
  QToolButton* dateCalculator_ = nullptr;
  QLabel* endDateLabel_ = nullptr;
  QLineEdit* endDate_ = nullptr;
  QToolButton* endDateCalendar_ = nullptr;
  QToolButton* endDateCalculator_ = nullptr;
  QComboBox* location_ = nullptr;
  QToolButton* newLocation_ = nullptr;
  QLineEdit* clipboard_ = nullptr;
  QLabel* reasonLabel_ = nullptr;
  QLineEdit* reason_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QLabel* partyLabel_ = nullptr;
  RecordListView* parties_ = nullptr;
  QToolButton* newParty_ = nullptr;
  QToolButton* editParty_ = nullptr;
  QToolButton* removeParty_ = nullptr;
  QToolButton* pickParty_ = nullptr;
  RecordId clipboardLocation_ = 0;
};

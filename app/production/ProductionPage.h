// What the milking and egg pages share: the date and time with their calendar and date
// calculator, the location with its New button, and reading them back on OK.
#pragma once

#include "db/records/RecordBasics.h"
#include "ui/editors/EditorPage.h"
#include "ui/dates/EntryDateTime.h"

#include "TWACODBC.h"

#include <cstdint>

class DialogLayout;
class QComboBox;
class QGridLayout;
class QLineEdit;

class ProductionPage : public EditorPage {
  Q_OBJECT

 public:
  enum SharedControlId : int {
    kDateLabel = kEntryDateLabel,
    kDate = kEntryDate,
    kTime = kEntryTime,
    kCalendar = kEntryCalendar,
    kCalculator = kEntryCalculator,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kCommentLabel = 1291,
    kComment = 1292,
  };

  DialogLayout* dialogLayout() const { return layout_; }

 protected:
  ProductionPage(DbHandle database, QWidget* parent);

  void addDateRow(QGridLayout* grid, int row);
  void addLocationRow(QGridLayout* grid, int row);
  void addCommentRow(QGridLayout* grid, int row);
  // A stored record's date and time; a new one's today (and now) when the settings say so.
  void showDateTime(bool stored, const char16_t* date, int32_t time, int32_t today, int32_t now);
  void fillLocations(RecordId select);
  void focusFirstField() override;

  // Reads the date (an exact complete date) and time into the record's fields; false
  // after recording the error in the block.
  bool readDateTime(PageBlock& block, char16_t* date, int32_t* time);
  // The key of the chosen location (0 for none); false after recording the error in the
  // block when the combo has no selection and `required`.
  bool readLocation(PageBlock& block, bool required, int32_t* location);
  // The comment as entered, without blanks at either end.
  QString enteredComment() const;

  DbHandle database_;
  DialogLayout* layout_;
  // The shared rows' controls, kept as the add...Row functions build them.
  EntryDateFields dateTime_ = {};
  QComboBox* location_ = nullptr;
  QLineEdit* comment_ = nullptr;

 private:
  void onNewLocation();
};

// "Language" (dialog 120): choosing the regional setting of the programs among the
// locales they know.
#pragma once

#include <QDialog>

#include <cstdint>

class DialogLayout;
class QCheckBox;
class QPushButton;
class RecordListView;

class RegionalSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 120;
  enum ControlId : int { kLabel = 1070, kShowAll = 1079, kList = 1147, kHelp = 6, kOk = 1, kCancel = 2 };
  // The primary language offered without "Show All": English.
  static constexpr uint16_t kOfferedLanguage = 9;

  // `locale`: the current locale identifier (0: the user's default) in, the chosen one
  // out on OK, which stores it first (a failed write is shown, and the dialog stays).
  RegionalSettingsDlg(uint32_t& locale, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void fillLocaleList();
  void accept() override;  // 1
  void reject() override;  // 2

 private:
  uint32_t& locale_;
  DialogLayout* layout_;
  RecordListView* list_;
  QCheckBox* showAll_;
  QPushButton* ok_;
};

// The row texts: the English language and country names; "Default" for 0.
QString LocaleRowText(uint32_t lcid, int column);

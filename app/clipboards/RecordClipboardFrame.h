// What the breeding and incubation clipboards share: a review of one kind of record of
// the animals of the main window's category, one species at a time. The species list,
// the "Show records marked as completed" box, the report list, Add, Edit and Delete,
// export to a file or an e-mail, the full-range and Always Show Year boxes and Exit.
// A clipboard supplies its rows (fill), their texts and order, and the three actions.
#pragma once

#include "animals/ClipboardAnimals.h"
#include "clipboards/ClipboardSpecies.h"
#include "core/texts/TextTable.h"
#include "db/records/SpeciesRecords.h"

#include "TWACODBC.h"

#include <QDialog>

#include <vector>

class DialogLayout;
class QCheckBox;
class QComboBox;
class RecordListView;

class RecordClipboardFrame : public QDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kSpeciesLabel = 1272,
    kSpecies = 1271,
    kShowCompleted = 1650,
    kList = 1147,
    kAdd = 1647,
    kEdit = 1648,
    kDelete = 1649,
    kExport = 1058,
    kEmail = 1351,
    kFullRange = 1679,
    kShowYear = 1661,
    kLine = 1260,
    kExit = 2,
  };

  struct Texts {
    TextId title;               // the clipboard's name: the window title's and the export's
    const char16_t* placement;  // "<placement>Size" / "<placement>Pos"
    TextId noAnimals;           // said when the category has no animal to offer
  };

  RecordClipboardFrame(DbHandle database, const Texts& texts, int fullRange, int showYear, QWidget* parent);

  // Takes the species and the animals the clipboard offers and shows the first species
  // that has animals; false after saying that there are none.
  bool open(SpeciesArray species, std::vector<ClipboardAnimal> animals);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list() const { return list_; }
  int fullRange() const { return fullRange_; }
  int showYear() const { return showYear_; }
  bool showCompleted() const;
  // The species the combo shows (looked up by its name), or null.
  const SpecieRecord* shownSpecies() const;
  const std::vector<ClipboardAnimal>& animals() const { return animals_; }
  const SpecieRecord* species() const { return species_.get(); }
  // Display flags of the dates in the list: short words, the regional order when set,
  // the year only for old dates unless Always Show Year.
  uint32_t dateFlags() const;

  // Rebuilds the list (`refresh` false) or brings its rows up to date in place.
  void fill(bool refresh);

 protected:
  virtual void fillRows(const SpecieRecord& species, bool refresh) = 0;
  virtual void addRecord() = 0;
  virtual void editRecord() = 0;
  virtual void deleteRecord() = 0;
  // After the buttons followed a new selection (titles that depend on the row).
  virtual void selectionChanged() {}
  // The animal picker over the clipboard's animals of the shown species, titled
  // (titleNumber, title); `select` checks the chosen row. The chosen key, or 0.
  RecordId pickAnimal(TextId title,
                      int32_t (*select)(QWidget* window, RecordListView* list));
  // Shows Edit and Delete for a selected row, Export and Email for a list with rows.
  void updateButtons(bool withSelection);

  DbHandle database_;
  DialogLayout* layout_;
  QCheckBox* showCompleted_ = nullptr;
  // False while the records cannot be added or edited here (Add and Edit stay hidden).
  bool editable_ = true;

 private:
  void build(const Texts& texts);
  void exportList(bool email);

  Texts texts_;
  RecordListView* list_ = nullptr;
  QComboBox* speciesCombo_ = nullptr;
  SpeciesArray species_;
  std::vector<ClipboardAnimal> animals_;
  int fullRange_;
  int showYear_;
};

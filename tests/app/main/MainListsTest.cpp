#include "MainProgramFixture.h"

#include "AnimalNameCell.h"

#include "app/media/HeldWorker.h"
#include "app/media/PictureTestUtil.h"
#include "support/TestEnv.h"

#include "details/DetailNodes.h"
#include "details/DetailCellEditors.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"
#include "main/MainMenuBar.h"
#include "main/FarmFileCommands.h"
#include "media/MediaItems.h"
#include "media/MediaListDlg.h"
#include "media/PictureBox.h"
#include "animals/EditAnimalDlg.h"

#include "core/texts/TextBuffer.h"
#include "ui/lists/ListedRow.h"
#include "db/FarmFixture.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "support/DialogDriving.h"
#include "ui/lists/RowFollower.h"
#include "support/Screenshot.h"
#include "support/WindowPaints.h"
#include "ui/DialogLayout.h"
#include "ui/reference/NameDescDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <map>

namespace {

class MainListsTest : public MainProgramTest {
 protected:
  // The rows the categories and animals fills would put in, with one of each selected.
  static void PutRows(MainDlg& main, RecordId category, RecordId animal, RecordId other = 11) {
    RecordListView* categories = main.list(MainDlg::kCategories);
    RecordListView* animals = main.list(MainDlg::kAnimals);
    InsertListItem(categories, 0, ListedRow{});
    for (RecordId key : {RecordId(5), RecordId(6)}) {
      ListedRow row;
      row.key = key;
      InsertListItem(categories, categories->records()->count(), row, key == category);
    }
    for (RecordId key : {other, animal}) {
      AnimalListRow row;
      if (CurrentDatabase) ReadAnimalListRow(CurrentDatabase, key, &row);
      row.animal.AFID_ANI = key;
      InsertListItem(animals, animals->records()->count(), row, key == animal);
    }
    // These rows stand for the category's fill.
    main.follower(MainDlg::kCategories)->settle();
  }
  static std::vector<bool> Enabled(MainDlg& main) {
    std::vector<bool> enabled;
    for (int id : {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2})
      enabled.push_back(main.list(id)->isEnabled());
    return enabled;
  }
  static std::vector<int> Counts(MainDlg& main) {
    std::vector<int> counts;
    for (int id : {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2})
      counts.push_back(main.list(id)->records()->count());
    return counts;
  }
  // An animal of the open farm.
  static RecordId AddAnimal(const QString& name, int32_t flags = 0) {
    auto animal = std::make_unique<AnimalRecord>();
    animal->AFID_ANI = NewRecordId(CurrentDatabase, kTableAnimals, 1);
    animal->MODIFIED = kNewRow;
    CopyToField(animal->NAME, name);
    animal->GENDER = 2;
    animal->FLAGS = flags;
    GetNowTimestamp(animal->TIMESTAMP);
    EXPECT_EQ(WriteAnimal(CurrentDatabase, *animal, false), 1);
    return animal->AFID_ANI;
  }
  // A link of the open farm: animal to category, or contact to a record as its owner.
  static void LinkCategory(RecordId animal, RecordId category) {
    CategoryXrefRecord link{};
    link.AFID_CIX = NewRecordId(CurrentDatabase, kTableCategoryXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_CAT = category;
    link.AFID_ANI = animal;
    GetNowTimestamp(link.TIMESTAMP);
    EXPECT_EQ(WriteCategoryXref(CurrentDatabase, link), 1);
  }
  static void LinkOwner(RecordId record, int16_t target, RecordId contact) {
    ContactXrefRecord link{};
    link.AFID_CNX = NewRecordId(CurrentDatabase, kTableContactXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_XXX = record;
    link.TARGET = target;
    link.TYPE = kContactRoleOwner;
    link.AFID_CON = contact;
    GetNowTimestamp(link.TIMESTAMP);
    EXPECT_EQ(WriteContactXref(CurrentDatabase, link, false), 1);
  }
  static RecordId AddCategory(const QString& name) {
    CategoryRecord category{};
    category.AFID_CAT = NewRecordId(CurrentDatabase, kTableCategories, 1);
    category.MODIFIED = kNewRow;
    CopyToField(category.NAME, name);
    GetNowTimestamp(category.TIMESTAMP);
    EXPECT_EQ(WriteCategory(CurrentDatabase, category), 1);
    return category.AFID_CAT;
  }
  static std::vector<QString> AnimalNames(MainDlg& main) {
    std::vector<QString> names;
    const RecordListModel* rows = main.list(MainDlg::kAnimals)->records();
    for (int row = 0; row < rows->count(); ++row) names.push_back(rows->cellText(row, 0));
    return names;
  }
  // The animal's default media item for the file `original`; the path of its copy in the
  // farm's media folder.
  static QString AddDefaultMedia(RecordId animal, const QString& original) {
    auto media = std::make_unique<MediaObjectRecord>();
    media->AFID_OBJ = NewRecordId(CurrentDatabase, kTableObjects, 1);
    media->MODIFIED = kNewRow;
    media->AFID_XXX = animal;
    media->TARGET = 1;
    media->FLAGS = 1;
    CopyToField(media->ORIGINAL, original);
    GetNowTimestamp(media->TIMESTAMP);
    EXPECT_EQ(WriteMediaObject(CurrentDatabase, *media, false), 1);
    return MediaItemCopyPath(OpenFarmName(), *media);
  }
  // The animal's default media item: a video.
  static void AddDefaultVideo(RecordId animal) { AddDefaultMedia(animal, QStringLiteral("/elsewhere/calving.mp4")); }
  // ... a picture with a sky in `color`.
  static void AddDefaultPicture(RecordId animal, const QColor& color) {
    const QString copy = AddDefaultMedia(animal, QStringLiteral("/elsewhere/%1.png").arg(animal));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(WriteTestPicture(copy, 800, 600, 96, color));
  }

  // The row of `list` whose first column reads `text`, or -1.
  static int RowOf(RecordListView* list, const QString& text) {
    for (int row = 0; row < list->records()->count(); ++row)
      if (list->records()->cellText(row, 0) == text) return row;
    return -1;
  }
  static QString SelectedText(RecordListView* list) {
    const int row = GetSelectedListItem(list);
    return row < 0 ? QStringLiteral("none") : list->records()->cellText(row, 0);
  }
  // The user's keys and clicks on a list.
  static void Click(RecordListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->records()->index(row, 0)).center());
  }
  // Pressed on one row, let go on another: no click, the row moved all the same.
  static void Drag(RecordListView* list, int from, int to) {
    QWidget* viewport = list->viewport();
    const QPoint start = list->visualRect(list->records()->index(from, 0)).center();
    const QPoint end = list->visualRect(list->records()->index(to, 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
  }
  // A key pressed as the keyboard repeats it while it is held down.
  static void RepeatKey(QWidget* widget, Qt::Key key) {
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(widget, &repeat);
  }
  // How often a list was filled again from now on.
  class Refills {
   public:
    explicit Refills(RecordListView* list) {
      connection_ = QObject::connect(list->records(), &QAbstractItemModel::modelReset, [this] { ++count_; });
    }
    ~Refills() { QObject::disconnect(connection_); }
    int count() const { return count_; }

   private:
    QMetaObject::Connection connection_;
    int count_ = 0;
  };
};

TEST_F(MainListsTest, RefillLevelsKeepTheListsToTheLeftAndTheirSelections) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId other = AddAnimal(QStringLiteral("Bramble"));
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"));
    AddDefaultVideo(daisy);
    PutRows(main, 5, daisy, other);
    const MainSelection selection = GetMainSelection(&main);
    EXPECT_EQ(selection.categoryKey, 5);
    EXPECT_EQ(selection.animalKey, daisy);
    EXPECT_EQ(selection.animalSecondKey, daisy);
    EXPECT_EQ(selection.animalRowKind, 4);

    // Level 3: the categories and the animals stay with their selections; Details 1 gets
    // the animal's records with the first selected, Details 2 its fields; the picture is
    // the animal's video.
    EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails1, MainSelection{}, 0), 1);
    const std::vector<int> filled = Counts(main);
    EXPECT_EQ(filled[0], 3);
    EXPECT_EQ(filled[1], 2);
    EXPECT_GE(filled[2], 1);
    EXPECT_GE(filled[3], 1);
    EXPECT_EQ(GetMainSelection(&main).animalKey, daisy);
    EXPECT_NE(GetMainSelection(&main).details1Kind, 0);
    EXPECT_EQ(main.edits.CurrentDetails1Row, DetailNodeAt(main.list(MainDlg::kDetails1), 0));
    EXPECT_EQ(Enabled(main), (std::vector<bool>{true, true, true, true}));

    // Level 4 keeps Details 1 and its selection.
    const int details1Row = GetSelectedListItem(main.list(MainDlg::kDetails1));
    EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails2, MainSelection{}, 0), 1);
    EXPECT_EQ(GetSelectedListItem(main.list(MainDlg::kDetails1)), details1Row);
    EXPECT_EQ(Counts(main), filled);
    EXPECT_TRUE(main.list(MainDlg::kDetails2)->isEnabled());
    auto* picture = main.findChild<PictureBox*>();
    EXPECT_TRUE(picture->picturePath().endsWith(QStringLiteral(".mp4")));
    EXPECT_FALSE(picture->pixmap().isNull());
    // The video's bitmap again at the new size; the same icon gives the same pixmap, so
    // another one is put in its place first.
    QPixmap marker(8, 8);
    marker.fill(Qt::red);
    picture->showIcon(QIcon(marker));
    const qint64 shown = picture->pixmap().cacheKey();
    main.resize(main.size() + QSize(120, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->pixmap().cacheKey() != shown; }, kStateWaitMs));
    EXPECT_TRUE(picture->picturePath().endsWith(QStringLiteral(".mp4")));

    // Another animal without media: the no-picture bitmap.
    SelectListRow(main.list(MainDlg::kAnimals), 0);
    OnMainSelectionChanged(&main, main.list(MainDlg::kAnimals));
    EXPECT_TRUE(picture->picturePath().isEmpty());
    EXPECT_EQ(GetMainSelection(&main).animalKey, other);

    // Level 2: the animals are filled again (neither is in category 5): the cascade stops
    // there, the category keeps its row.
    EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAnimals, GetMainSelection(&main), 1), 1);
    EXPECT_EQ(Counts(main), (std::vector<int>{3, 0, 0, 0}));
    EXPECT_EQ(GetMainSelection(&main).categoryKey, 5);
    EXPECT_EQ(main.edits.CurrentDetails1Row, nullptr);
    EXPECT_EQ(Enabled(main), (std::vector<bool>{true, true, false, false}));

    // The all row is a selection too; no selection stops the cascade at the categories.
    SelectListRow(main.list(MainDlg::kCategories), -1);
    EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAnimals, MainSelection{}, 1), 1);
    EXPECT_EQ(Enabled(main), (std::vector<bool>{true, false, false, false}));

    // No farm: every list empty and disabled.
    EXPECT_EQ(RefillMainLists(&main, 0, kRefillAll, MainSelection{}, 1), 1);
    EXPECT_EQ(Counts(main), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Enabled(main), (std::vector<bool>{false, false, false, false}));

    PutRows(main, 6, other, daisy);
    ClearMainLists(&main);
    EXPECT_EQ(Counts(main), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(main.findChild<PictureBox*>()->pixmap().isNull());
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainListsTest, TheAnimalsListShowsTheCategorysAnimalsAsTheViewOptionsAsk) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"));
    const RecordId bramble = AddAnimal(QStringLiteral("Bramble"));
    AddAnimal(QStringLiteral("Stray"));  // in no category
    const RecordId herd = AddCategory(QStringLiteral("Herd"));
    LinkCategory(daisy, herd);
    LinkCategory(bramble, herd);
    MainSelection selection;
    selection.categoryKey = herd;
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("\u2717Bramble"), QStringLiteral("\u2717Daisy")}));
    EXPECT_EQ(GetMainSelection(&main).animalKey, bramble);
    EXPECT_GE(main.list(MainDlg::kDetails1)->records()->count(), 1) << "the selected animal's details follow";
    SaveScreenshot(main, "main-window-animals");

    // Hiding animals not owned needs owners of the farm.
    for (int command : {32897, 32911, 32968, 32917, 32918, 32922}) EXPECT_TRUE(IsMainCommandAvailable(command));
    script.planAnswer(IDOK);
    RunMainCommand(&main, 32911, 0);
    EXPECT_EQ(MenuFlags & kMenuHideNotOwned, 0u);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Option not available until owners are assigned to this Acrefield"));
    LinkOwner(0, kContactTargetFarm, 12);
    LinkOwner(daisy, kContactTargetAnimal, 12);
    RunMainCommand(&main, 32911, 0);
    EXPECT_EQ(MenuFlags & kMenuHideNotOwned, uint32_t(kMenuHideNotOwned));
    uint32_t stored = 0;
    ReadRegistryDword(0, ProductKeyPath, &stored, kDefaultsSubKey, u"MenuFlags");
    EXPECT_EQ(stored, MenuFlags);

    // The refill keeps the category; the animal not owned by the farm is gone.
    EXPECT_EQ(GetMainSelection(&main).categoryKey, herd);
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("\u2717Daisy")}));
    EXPECT_EQ(GetMainSelection(&main).animalKey, daisy);
    RunMainCommand(&main, 32911, 0);
    EXPECT_EQ(MenuFlags & kMenuHideNotOwned, 0u);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  MenuFlags = 0;
}

TEST_F(MainListsTest, AClickOnThePictureOpensTheAnimalsMultimediaAndShowsItsPictureAfterwards) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    auto* picture = main.findChild<PictureBox*>();
    // Without an animal selected the click opens nothing (an unplanned dialog would fail).
    QTest::mouseClick(picture, Qt::LeftButton);

    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"));
    AddDefaultVideo(daisy);
    PutRows(main, 5, daisy);
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails1, MainSelection{}, 0), 1);
    ASSERT_TRUE(picture->picturePath().endsWith(QStringLiteral(".mp4")));
    main.dialogLayout()->changed = false;

    int shownItems = -1;
    script.planDialog([&](QDialog& dialog) {
      auto& list = static_cast<MultimediaListDlg&>(dialog);
      shownItems = list.itemList()->records()->count();
      EXPECT_EQ(list.itemAt(0)->row.AFID_XXX, daisy);
      SelectListRow(list.itemList(), 0);
      script.planAnswer(IDYES);  // delete the video
      list.deleteItem();
      list.closeList();
    });
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(shownItems, 1);
    EXPECT_TRUE(main.dialogLayout()->changed);
    EXPECT_TRUE(picture->picturePath().isEmpty()) << "the deleted video is no longer shown";
    EXPECT_FALSE(picture->pixmap().isNull()) << "the no-picture bitmap";
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

// The user moves through animals with pictures: each thumbnail is rendered off the
// window's thread, the box empty under a busy cursor of its own meanwhile, and the animal
// selected last shows its own picture. Edit Animal shows it the same way, and the window
// may close while a picture is rendered.
TEST_F(MainListsTest, MovingThroughAnimalsShowsEachOnesPictureRenderedOffTheWindowThread) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  HeldWorker held("PictureBox");
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId ruby = AddAnimal(QStringLiteral("Ruby"));
    const RecordId bluebell = AddAnimal(QStringLiteral("Bluebell"));
    ASSERT_NO_FATAL_FAILURE(AddDefaultPicture(ruby, Qt::red));
    ASSERT_NO_FATAL_FAILURE(AddDefaultPicture(bluebell, Qt::blue));
    auto* picture = main.findChild<PictureBox*>();
    RecordListView* animals = main.list(MainDlg::kAnimals);
    const auto select = [&](RecordId animal) {
      SelectListRow(animals, animal == bluebell ? 0 : 1);
      OnMainSelectionChanged(&main, animals);
      EXPECT_EQ(GetMainSelection(&main).animalKey, animal);
    };

    // The box may be laid out again while a thumbnail is on its way, which asks for it
    // again at the new size: the pieces are counted from the one a step began with, and
    // a step ends once every piece asked for is let go.
    const auto nextPiece = [&](int after) {
      return QTest::qWaitFor([&] { return held.holding() && held.pieces() > after; }, kStateWaitMs);
    };
    const auto finish = [&](PictureBox* box) {
      for (;;) {
        if (!QTest::qWaitFor([&] { return !box->rendering() || held.holding(); }, kStateWaitMs)) return false;
        if (!held.holding()) return true;
        const int piece = held.pieces();
        held.release();
        if (!QTest::qWaitFor([&] { return !held.holdingPiece(piece); }, kStateWaitMs)) return false;
      }
    };

    PutRows(main, 5, ruby, bluebell);
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails1, MainSelection{}, 0), 1);
    ASSERT_TRUE(nextPiece(0));
    EXPECT_TRUE(picture->pixmap().isNull());
    EXPECT_TRUE(BusyCursorOver(*picture));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is over the picture alone";
    ExpectTheWindowPaints(main);

    // Moved on before Ruby's picture is rendered: its render is asked to stop, it never
    // shows, and Bluebell's is rendered once it has ended.
    int before = held.pieces();
    select(bluebell);
    ASSERT_TRUE(nextPiece(before));
    EXPECT_TRUE(picture->pixmap().isNull()) << "the picture of the animal left showed";
    EXPECT_TRUE(BusyCursorOver(*picture));
    ASSERT_TRUE(finish(picture));
    EXPECT_EQ(SkyOf(picture->pixmap()), 'b');
    EXPECT_FALSE(BusyCursorOver(*picture));

    before = held.pieces();
    select(ruby);
    ASSERT_TRUE(nextPiece(before));
    EXPECT_TRUE(picture->pixmap().isNull()) << "Bluebell's picture stayed";
    ASSERT_TRUE(finish(picture));
    EXPECT_EQ(SkyOf(picture->pixmap()), 'r');

    before = held.pieces();
    script.planDialog([&](QDialog& dialog) {
      auto* box = dialog.findChild<PictureBox*>();
      ASSERT_TRUE(nextPiece(before));
      EXPECT_TRUE(box->pixmap().isNull());
      EXPECT_TRUE(BusyCursorOver(*box));
      ExpectTheWindowPaints(dialog);
      ASSERT_TRUE(finish(box));
      EXPECT_EQ(SkyOf(box->pixmap()), 'r');
      Press(dialog, EditAnimalDlg::kCancel);
    });
    RunMainCommand(&main, kCommandEdit, MainDlg::kAnimals);

    select(bluebell);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainListsTest, TheCategoriesListFillsWithItsAllRowAndAddsEditsAndDeletes) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    RecordListView* categories = main.list(MainDlg::kCategories);
    const auto names = [categories] {
      QStringList texts;
      for (int row = 0; row < categories->records()->count(); ++row) texts << categories->records()->cellText(row, 0);
      return texts;
    };
    script.planDialog([](QDialog& dialog) {
      Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral("Milkers"));
      Press(dialog, NameDescDlg::kOkButton);
    });
    RunMainCommand(&main, kCommandAdd, MainDlg::kCategories);
    EXPECT_EQ(names(), (QStringList{"<< All >>", "Milkers"}));
    EXPECT_EQ(categories->records()->cellText(GetSelectedListItem(categories), 0), QStringLiteral("Milkers"));

    script.planDialog([](QDialog& dialog) {
      Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral("Dry cows"));
      Press(dialog, NameDescDlg::kOkButton);
    });
    RunMainCommand(&main, kCommandEdit, MainDlg::kCategories);
    EXPECT_EQ(names(), (QStringList{"<< All >>", "Dry cows"}));

    script.planAnswer(IDYES);
    RunMainCommand(&main, kCommandDelete, MainDlg::kCategories);
    EXPECT_EQ(categories->records()->count(), 0) << "no category left: no all row either";
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainListsTest, AFieldEditedInPlaceWaitsForSaveAndUndoOrCancelDropIt) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"));
    const RecordId herd = AddCategory(QStringLiteral("Herd"));
    LinkCategory(daisy, herd);
    RecordListView* details2 = ShowAnimalFields(main, herd, daisy);
    DialogLayout* layout = main.dialogLayout();
    const auto rename = [&](const QString& name) {
      QLineEdit* edit = ClickAnimalNameCell(details2);
      ASSERT_NE(edit, nullptr);
      EXPECT_TRUE(main.edits.CellEditOpen);
      EXPECT_FALSE(main.list(MainDlg::kAnimals)->isEnabled()) << "the other lists wait while a cell is edited";
      edit->setText(name);
      SaveScreenshot(main, "main-window-cell-editor");
      QTest::keyClick(edit, Qt::Key_Return);
      QApplication::processEvents();
    };
    const auto storedName = [&] {
      auto animal = std::make_unique<AnimalRecord>();
      AnimalRecord* slot = animal.get();
      EXPECT_EQ(ReadAnimal(CurrentDatabase, daisy, &slot), 1);
      return QString::fromUtf16(animal->NAME);
    };

    rename(QStringLiteral("Dot"));
    EXPECT_EQ(main.edits.PendingFieldBits, 0x4u);
    EXPECT_TRUE(layout->control(MainDlg::kSave)->isVisible());
    EXPECT_TRUE(layout->control(MainDlg::kUndo)->isVisible()) << "the edited row is selected";
    RunMainCommand(&main, MainDlg::kUndo, 0);
    EXPECT_EQ(main.edits.PendingFieldBits, 0u);
    EXPECT_EQ(QString::fromUtf16(DetailNodeAt(details2, FindDetailRow(details2, kRowAnimal, 0x4))->recordAs<AnimalRecord>()->NAME),
              QStringLiteral("Daisy"));

    rename(QStringLiteral("Dot"));
    RunMainCommand(&main, MainDlg::kCancelEdits, 0);
    EXPECT_EQ(main.edits.PendingFieldBits, 0u);
    EXPECT_EQ(storedName(), QStringLiteral("Daisy"));

    rename(QStringLiteral("Dot"));
    EXPECT_FALSE(main.edits.CellEditOpen);
    EXPECT_EQ(main.edits.PendingFieldBits, 0x4u);
    EXPECT_TRUE(layout->control(MainDlg::kSave)->isEnabled());
    RunMainCommand(&main, MainDlg::kSave, 0);
    EXPECT_EQ(main.edits.PendingFieldBits, 0u);
    EXPECT_FALSE(layout->control(MainDlg::kSave)->isVisible());
    EXPECT_EQ(storedName(), QStringLiteral("Dot"));
    EXPECT_TRUE(main.list(MainDlg::kAnimals)->isEnabled());
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainListsTest, TheAnimalListsAddEditAndDeleteGoThroughEditAnimal) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    SpecieRecord cattle{};
    cattle.AFID_SPE = NewRecordId(CurrentDatabase, kTableSpecies, 1);
    cattle.MODIFIED = kNewRow;
    CopyToField(cattle.NAME, QStringLiteral("Cattle"));
    GetNowTimestamp(cattle.TIMESTAMP);
    ASSERT_EQ(WriteSpecie(CurrentDatabase, cattle, false), 1);
    MainSelection selection;
    selection.categoryKey = AddCategory(QStringLiteral("Herd"));
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);

    script.planDialog([](QDialog& dialog) {
      Control<QLineEdit>(dialog, EditAnimalDlg::kName)->setText(QStringLiteral("Daisy"));
      auto* species = Control<QComboBox>(dialog, EditAnimalDlg::kSpecie);
      species->setCurrentIndex(species->findText(QStringLiteral("Cattle")));
      Q_EMIT species->activated(species->currentIndex());
      Control<QAbstractButton>(dialog, EditAnimalDlg::kFemale)->click();
      Press(dialog, EditAnimalDlg::kOk);  // in the selected category
    });
    RunMainCommand(&main, kCommandAdd, MainDlg::kAnimals);
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("Daisy")}));
    EXPECT_NE(GetMainSelection(&main).animalKey, 0);

    script.planDialog([](QDialog& dialog) {
      Control<QLineEdit>(dialog, EditAnimalDlg::kName)->setText(QStringLiteral("Daisy May"));
      Press(dialog, EditAnimalDlg::kOk);
    });
    RunMainCommand(&main, kCommandEdit, MainDlg::kAnimals);
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("Daisy May")}));

    script.planAnswer(IDYES);
    RunMainCommand(&main, kCommandDelete, MainDlg::kAnimals);
    EXPECT_TRUE(AnimalNames(main).empty());
    EXPECT_EQ(main.list(MainDlg::kDetails1)->records()->count(), 0) << "its details went with it";
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}


// The picture and both details lists show the animal the animal list has selected, and
// Enter opens that one, whatever moved the row: the list's type-ahead, Home, End, Page
// Down, a click, a drag from one row to another, the program's own choice after a
// delete. Each move fills them once; a key held down fills them once it is let go.
TEST_F(MainListsTest, ThePanesShowTheAnimalThatEnterOpensWhateverMovedTheRow) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId herd = AddCategory(QStringLiteral("Herd"));
    std::map<QString, QString> animalOfPicture;
    for (const char* name : {"Bramble", "Daisy", "Poppy", "Rosie"}) {
      const RecordId animal = AddAnimal(QString::fromLatin1(name), kAnimalActive);
      LinkCategory(animal, herd);
      const QString picture = AddDefaultMedia(animal, QStringLiteral("/elsewhere/%1.mp4").arg(name));
      animalOfPicture[picture] = QString::fromLatin1(name);
    }
    MainSelection selection;
    selection.categoryKey = herd;
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
    RecordListView* animals = main.list(MainDlg::kAnimals);
    RecordListView* details1 = main.list(MainDlg::kDetails1);
    RecordListView* details2 = main.list(MainDlg::kDetails2);
    ASSERT_EQ(animals->records()->count(), 4);

    // Which animal each pane shows: the picture's, the one whose own row Details 1 lists,
    // and the one whose name Details 2 lists (the animal's own row is the one selected).
    const auto shown = [&] {
      const auto nameOf = [](const ListNode* node) {
        const AnimalRecord* animal = node ? node->recordAs<AnimalRecord>() : nullptr;
        return animal ? QString::fromUtf16(animal->NAME) : QStringLiteral("none");
      };
      const auto found = animalOfPicture.find(main.picture()->picturePath());
      return QStringLiteral("picture %1, details 1 %2, details 2 %3")
          .arg(found == animalOfPicture.end() ? QStringLiteral("none") : found->second,
               nameOf(DetailNodeAt(details1, FindDetailRow(details1, kRowAnimal, 0))),
               nameOf(DetailNodeAt(details2, FindDetailRow(details2, kRowAnimal, kAnimalBits.NAME))));
    };
    const auto showing = [](const QString& name) {
      return QStringLiteral("picture %1, details 1 %1, details 2 %1").arg(name);
    };
    // Back on Daisy, as the program puts the user there, in the animal list.
    const auto startOnDaisy = [&] {
      SelectListRow(animals, RowOf(animals, QStringLiteral("Daisy")));
      ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails1, MainSelection{}, 1), 1);
      main.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
      animals->setFocus();
      Settle();
      ASSERT_EQ(shown(), showing(QStringLiteral("Daisy")));
    };
    ASSERT_NO_FATAL_FAILURE(startOnDaisy());
    int fillsPerMove = 0;
    {
      const Refills refills(details1);
      ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails1, MainSelection{}, 1), 1);
      fillsPerMove = refills.count();
    }

    // Held down, Down is answered when it is let go: not at each of its repeats.
    {
      ASSERT_NO_FATAL_FAILURE(startOnDaisy());
      const Refills refills(details1);
      QTest::keyPress(animals, Qt::Key_Down);
      Settle();
      EXPECT_EQ(shown(), showing(QStringLiteral("Poppy")));
      RepeatKey(animals, Qt::Key_Down);
      Settle();
      EXPECT_EQ(SelectedText(animals), QStringLiteral("Rosie"));
      EXPECT_EQ(shown(), showing(QStringLiteral("Poppy"))) << "a repeat of a key held down filled the panes";
      QTest::keyRelease(animals, Qt::Key_Down);
      Settle();
      EXPECT_EQ(shown(), showing(QStringLiteral("Rosie")));
      EXPECT_EQ(refills.count(), 2 * fillsPerMove);
    }

    const struct {
      const char* way;
      std::function<void()> move;
      const char* lands;  // null: where the program puts it
    } ways[] = {
        {"type-ahead", [&] { QTest::keyClick(animals, Qt::Key_P); }, "Poppy"},
        {"Home", [&] { QTest::keyClick(animals, Qt::Key_Home); }, "Bramble"},
        {"End", [&] { QTest::keyClick(animals, Qt::Key_End); }, "Rosie"},
        {"Page Down", [&] { QTest::keyClick(animals, Qt::Key_PageDown); }, "Rosie"},
        {"Down", [&] { QTest::keyClick(animals, Qt::Key_Down); }, "Poppy"},
        {"a click", [&] { Click(animals, RowOf(animals, QStringLiteral("Bramble"))); }, "Bramble"},
        {"a drag",
         [&] { Drag(animals, RowOf(animals, QStringLiteral("Daisy")), RowOf(animals, QStringLiteral("Rosie"))); },
         "Rosie"},
        {"a delete",
         [&] {
           script.planAnswer(IDYES);
           QTest::keyClick(animals, Qt::Key_Delete);
         },
         nullptr},
    };
    for (const auto& [way, move, lands] : ways) {
      SCOPED_TRACE(way);
      ASSERT_NO_FATAL_FAILURE(startOnDaisy());
      const Refills refills(details1);
      move();
      Settle();
      const QString selected = SelectedText(animals);
      if (lands) {
        EXPECT_EQ(selected, QString::fromLatin1(lands));
      }
      EXPECT_EQ(shown(), showing(selected));
      EXPECT_EQ(refills.count(), fillsPerMove) << "the panes were filled more or less than once";

      QString opened = QStringLiteral("nothing");
      script.planDialog([&](QDialog& dialog) {
        opened = Control<QLineEdit>(dialog, EditAnimalDlg::kName)->text();
        Press(dialog, EditAnimalDlg::kCancel);
      });
      animals->setFocus();  // a whole refill leaves it in the category list
      QTest::keyClick(animals, Qt::Key_Return);
      Settle();
      EXPECT_EQ(opened, selected) << "Enter opened another animal than the panes show";
    }

    EXPECT_EQ(script.boxes().size(), 1u) << "the delete's question alone";
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

// The lists to the right follow the category list and Details 1 the same way: a category
// reached by type-ahead shows its animals, and Details 2 shows the fields of the Details-1
// row that Home, End, type-ahead or the program's own delete of an event left selected.
TEST_F(MainListsTest, TheListsToTheRightFollowTheCategoryAndTheDetailsRow) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const RecordId herd = AddCategory(QStringLiteral("Herd"));
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"), kAnimalActive);
    LinkCategory(daisy, herd);
    LinkCategory(AddAnimal(QStringLiteral("Shaun"), kAnimalActive), AddCategory(QStringLiteral("Sheep")));
    for (const char* type : {"Check-up", "Vaccination"}) {
      const auto typeOf = [&](EventTypeRecord& t) {
        CopyToField(t.NAME, QString::fromLatin1(type));
        t.TYPE = 1;
      };
      const RecordId eventType = StoreNewRow<EventTypeRecord>(CurrentDatabase, kTableEventTypes, typeOf, 1);
      const RecordId event = StoreNewRow<EventRecord>(CurrentDatabase, kTableEvents, [&](EventRecord& e) {
        e.AFID_ETY = eventType;
        CopyToField(e.DATE, QStringLiteral("a20240301"));
      }, 1);
      StoreNewRow<EventXrefRecord>(CurrentDatabase, kTableEventXref, [&](EventXrefRecord& x) {
        x.AFID_EVT = event;
        x.AFID_ANI = daisy;
      }, 1);
    }
    MainSelection selection;
    selection.categoryKey = herd;
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    RecordListView* categories = main.list(MainDlg::kCategories);
    RecordListView* details1 = main.list(MainDlg::kDetails1);
    RecordListView* details2 = main.list(MainDlg::kDetails2);

    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_S);
    Settle();
    EXPECT_EQ(SelectedText(categories), QStringLiteral("Sheep"));
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("Shaun")}));
    Click(categories, RowOf(categories, QStringLiteral("Herd")));
    Settle();
    EXPECT_EQ(AnimalNames(main), (std::vector<QString>{QStringLiteral("Daisy")}));

    // The Details-1 row selected, and the one whose fields Details 2 lists, by the record
    // they hold: the animal's own row, an event's link; the pedigree by its kind alone.
    const auto identity = [](const ListNode* node) {
      if (node->kind == kRowAnimal || node->kind == kRowEventLink)
        return QStringLiteral("%1 %2").arg(node->kind).arg(node->recordKey());
      return QString::number(node->kind);
    };
    const auto selectedRow = [&] {
      const ListNode* row = DetailNodeAt(details1, GetSelectedListItem(details1));
      return row ? identity(row) : QStringLiteral("none");
    };
    const auto fieldsOf = [&] {
      for (int row = 0; row < details2->records()->count(); ++row)
        if (const ListNode* node = DetailNodeAt(details2, row); node->kind == kRowAnimal || node->kind == kRowEventLink)
          return identity(node);
      return details2->records()->count() > 0 ? identity(DetailNodeAt(details2, 0)) : QStringLiteral("none");
    };
    ASSERT_GE(details1->records()->count(), 3);
    details1->setFocus();
    // Its rows start with the animal's own (AN), the pedigree (PD) and the events (LC).
    for (const auto& [way, key] : {std::pair{"End", Qt::Key_End}, std::pair{"Home", Qt::Key_Home},
                                   std::pair{"type-ahead", Qt::Key_L}}) {
      SCOPED_TRACE(way);
      const QString before = selectedRow();
      QTest::keyClick(details1, key);
      Settle();
      EXPECT_NE(selectedRow(), before);
      EXPECT_EQ(fieldsOf(), selectedRow());
    }

    // An event deleted: its row goes, and its fields with it.
    SelectListRow(details1, FindDetailRow(details1, kRowEventLink, 0));
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails2, MainSelection{}, 1), 1);
    const QString deleted = selectedRow();
    ASSERT_EQ(fieldsOf(), deleted);
    script.planAnswer(IDYES);
    QTest::keyClick(details1, Qt::Key_Delete);
    Settle();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_NE(fieldsOf(), deleted) << "Details 2 still lists the deleted event's fields";
    EXPECT_EQ(fieldsOf(), selectedRow());
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

}  // namespace

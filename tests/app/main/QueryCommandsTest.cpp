// The main window's Query menu: each item is offered with a farm open and opens the query
// dialog of its kind over the open farm.
#include "MainProgramFixture.h"

#include "main/MainCommands.h"
#include "main/QueryCommands.h"
#include "queries/QueryDlg.h"

#include "support/DialogDriving.h"

namespace {

// Runs the main program on a fresh farm, triggers query commands from its main window, and checks
// the dialog each one opens by title and database handle.
class QueryCommandsTest : public MainProgramTest {};

TEST_F(QueryCommandsTest, EachQueryItemOpensTheQueryOfItsKind) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    // A nonzero handle here gives the later comparison meaning: database starts at 0, so a command
    // that opens no dialog fails it.
    ASSERT_NE(CurrentDatabase, 0);
    struct Case {
      int command;
      const char* title;
    } const cases[] = {{kCmdQueryEvents, "(Events)"}, {kCmdQueryFinancial, "(Financial)"}};
    for (const Case& c : cases) {
      EXPECT_TRUE(IsMainCommandAvailable(c.command)) << c.command;
      QString title;
      DbHandle database = 0;
      // Planned before the command runs, because the dialog is answered while RunMainCommand is
      // still executing; title and handle are copied out for the checks afterwards.
      script.planDialog([&](QDialog& dialog) {
        auto& query = static_cast<QueryDlg&>(dialog);
        title = query.windowTitle();
        database = query.params().Db;
        query.reject();
      });
      RunMainCommand(&main, c.command, 0);
      EXPECT_TRUE(title.endsWith(QString::fromLatin1(c.title))) << title.toStdString();
      EXPECT_EQ(database, CurrentDatabase);
    }
    // These two are checked for availability only; their dialogs are not opened here.
    for (int command : {int(kCmdQueryMilking), int(kCmdQueryEggs)}) EXPECT_TRUE(IsMainCommandAvailable(command));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

}  // namespace

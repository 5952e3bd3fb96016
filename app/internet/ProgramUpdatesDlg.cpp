/*
 * Shows which program versions are newer than the running one and sends the user to a web page for
 * the update. RunProgramUpdatesDialog constructs the list dialog and calls load() before showing
 * it; load() runs DownloadUpdateInfoJob on a worker behind a progress dialog and moves the answer
 * into info_. From then on info_ feeds the rest: fill() puts it into the controls, download()
 * opens its address and a double click opens the details of the selected row. A false answer from
 * load() means the dialog is never shown.
 */
#include "internet/ProgramUpdatesDlg.h"

#include "internet/InternetProgressDlg.h"

#include "core/dates/Clock.h"
#include "core/files/IniFile.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "ui/desktop/ShellOpen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr char16_t kGenericLanguage[] = u"0000";

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }
QString Mark(bool marked) { return marked ? QStringLiteral("X") : QString(); }

// Column numbers are the list's own, 0 to 5. The flags appear as X or blank here, while the
// details dialog spells them out as Yes or No.
QString UpdateRowText(const UpdateRow& row, int column) {
  switch (column) {
    case 0: return row.version;
    case 1: return Mark(row.basic);
    case 2: return Mark(row.advanced);
    case 3: return Mark(row.desktop);
    case 4: return Mark(row.device);
    case 5: return row.description;
    default: return {};
  }
}

// A reply that says the file is not there (or not for us) is no download failure: the
// generic file may still be there.
bool IsHttpStatus(const NetResult& result) { return result.code >= 100 && result.code <= 599; }

// Only a web page is opened from the update information, never a local file or program.
bool IsWebPage(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

QPushButton* Button(DialogLayout* layout, QWidget* parent, int id, TextId text, int anchor) {
  auto* button = new QPushButton(Text(text), parent);
  layout->registerControl(id, button, anchor);
  return button;
}

QLabel* Label(DialogLayout* layout, QWidget* parent, int id, TextId text, int anchor) {
  auto* label = new QLabel(Text(text), parent);
  // The same helper makes the labels that later show downloaded values; plain text keeps Qt from
  // rendering markup found in them.
  label->setTextFormat(Qt::PlainText);
  layout->registerControl(id, label, anchor);
  return label;
}

}  // namespace

// `status` must be right at every failing return, because InternetErrorBoxText picks the box by
// it: kNetDownloading gives the worker's error box, kNetChecking and kNetDone give none.
NetResult DownloadUpdateInfoJob(InternetJobParams& params, int& status, const QString& server,
                                const QString& languageCode, UpdateInfo* info) {
  // Read here, on the worker: the window stays responsive whatever the file holds.
  const auto taken = [&](const IniFile& file) -> NetResult {
    status = kNetDone;
    *info = ReadUpdateInfo(file, CurrentProgramVersion());
    return {};
  };
  status = kNetDownloading;
  PostJobPercent(params, 33);
  PostJobStatus(params, Text(kTextDownloadingUpdateInformation));
  QByteArray bytes;
  NetResult got = HttpDownloadToMemory(params, UpdateInfoAddress(server, languageCode), &bytes, kUpdateFileLimit);
  // Only an HTTP status lets the job go on to the generic file: 404 passes, while a curl error
  // such as 28 (timeout) or kNetTooLarge ends it here, with the worker showing the error. A
  // download into a file could also answer 112 for a short write, which lies in the same range;
  // one into memory does not.
  if (!got.ok() && !IsHttpStatus(got)) return got;
  PostJobPercent(params, 45);
  status = kNetChecking;
  QString reason;
  // A cancelled job answers success with `info` untouched, so the caller has to test
  // params.cancelled() as well as the result.
  if (params.cancelled()) return {};
  if (got.ok()) {
    if (const std::optional<IniFile> file = CheckUpdateFile(bytes, &reason)) return taken(*file);
  }
  const QString generic = QString::fromUtf16(kGenericLanguage);
  // When the language is already the generic one, a second request would only fetch the same file
  // again.
  if (languageCode != generic) {
    status = kNetDownloading;
    bytes.clear();
    got = HttpDownloadToMemory(params, UpdateInfoAddress(server, generic), &bytes, kUpdateFileLimit);
    // There is nothing left to fall back on, so here an HTTP status such as 404 is a failure too.
    if (!got.ok()) return got;
    PostJobPercent(params, 66);
    status = kNetChecking;
    if (const std::optional<IniFile> file = CheckUpdateFile(bytes, &reason)) return taken(*file);
  } else if (!got.ok()) {
    // The status has been kNetChecking since the download ended, and that would show no box at
    // all.
    status = kNetDownloading;  // the generic file itself was refused: the worker shows the reply
    return got;
  }
  // Reached only when a file arrived and CheckUpdateFile refused it. The status is still
  // kNetChecking, so this box is the only one shown, and the -1 makes the worker report the job as
  // failed.
  const QString text = FillPlaceholders(Text(kTextErrorDownloadingInformation), {reason}).left(255);
  MessageBox(qobject_cast<QWidget*>(params.dialog), text, ProductTitle(), MB_OK | MB_ICONERROR);
  return {-1, reason};
}

ProgramUpdatesDlg::ProgramUpdatesDlg(QWidget* parent) : QDialog(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ProgramUpdatesDlg"));
  setWindowTitle(Text(kTextProgramUpdates));
  QLabel* current = Label(layout_, this, kCurrentVersion, TextId{0, u""}, kAnchorGrowWidth);
  list_ = new RecordListView(this);
  layout_->registerControl(kList, list_, kAnchorGrow);
  QLabel* changesLabel = Label(layout_, this, kDatabaseChangesLabel, kTextDatabaseChanges, kAnchorBottom);
  QLabel* changes = Label(layout_, this, kDatabaseChanges, kTextUnknown, kAnchorBottom);
  QLabel* costLabel = Label(layout_, this, kUpdateCostLabel, kTextUpdateCost, kAnchorBottom);
  QLabel* cost = Label(layout_, this, kUpdateCost, kTextUnknown, kAnchorBottom);
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  QPushButton* downloadButton = Button(layout_, this, kDownload, kTextDownload, kAnchorBottomRight);
  QPushButton* close = Button(layout_, this, kClose, kTextClose, kAnchorBottomRight);
  currentVersion_ = current;
  databaseChanges_ = changes;
  updateCost_ = cost;
  download_ = downloadButton;
  close_ = close;
  // Both buttons wait for fill(), since info_ holds nothing before load() succeeds.
  downloadButton->setEnabled(false);
  close->setEnabled(false);
  close->setDefault(true);

  auto* facts = new QGridLayout;
  facts->addWidget(changesLabel, 0, 0);
  facts->addWidget(changes, 0, 1);
  facts->addWidget(costLabel, 1, 0);
  facts->addWidget(cost, 1, 1);
  // The empty third column takes the spare width, which keeps each value next to its label.
  facts->setColumnStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addLayout(facts, 1);
  buttons->addWidget(help, 0, Qt::AlignBottom);
  buttons->addWidget(downloadButton, 0, Qt::AlignBottom);
  buttons->addWidget(close, 0, Qt::AlignBottom);
  auto* column = new QVBoxLayout(this);
  column->addWidget(current);
  column->addWidget(list_, 1);
  column->addLayout(buttons);

  // Records come back untyped. The cast relies on fill() inserting nothing but UpdateRow rows, as
  // does SelectedRecord in openDetails().
  list_->records()->setTextFunction(
      [](const void* record, int column) { return UpdateRowText(*static_cast<const UpdateRow*>(record), column); });
  PrepareListView(list_, 1120, 0);
  list_->setSorting(1);
  list_->watchColumnChanges(1120);
  connect(list_, &QAbstractItemView::doubleClicked, this, &ProgramUpdatesDlg::openDetails);
  connect(close, &QPushButton::clicked, this, [this] { done(0); });
  connect(downloadButton, &QPushButton::clicked, this, &ProgramUpdatesDlg::download);
  layout_->setHelpTopic(QStringLiteral("::/html/AFCheckUpdates.htm#List"), kHelp);
  layout_->restorePlacement(QStringLiteral("ChkUpdt"));
  layout_->ready = true;
}

bool ProgramUpdatesDlg::load() {
  const WebServerSettings server = LoadWebServerSettings();
  const QString language = QString::fromUtf16(LanguageCode);
  InternetJobParams params;
  params.titleId = kTextProgramUpdates.number;
  params.title = QStringLiteral("Program Updates");
  params.url = server.address;
  params.caFile = server.caFile;
  UpdateInfo info;
  // The job captures locals by reference and uses them on the worker; they stay alive because
  // RunInternetJob returns only after the worker has finished.
  params.job = [&](InternetJobParams& p, int& status) {
    return DownloadUpdateInfoJob(p, status, server.address, language, &info);
  };
  // The result is 1 for a cancelled job as well, hence the second test.
  if (RunInternetJob(parentWidget(), params) != 1 || params.cancelled()) return false;
  // Only a check that got its answer counts: a failed one is tried again at the next start.
  const int32_t today = UpdateCheckDate(ClockToday());
  // Written before the versions are looked at, so an answer without newer versions counts as a
  // check too.
  WriteRegistryDword(0, ProductKeyPath, &today, kDefaultsSubKey, u"UpdateLastCheck");
  info_ = std::move(info);
  if (info_.newerVersions.isEmpty()) {
    MessageBox(parentWidget(), Text(kTextNoNewUpdatesAreAvailable), ProductTitle(), MB_OK);
    return false;
  }
  setWindowTitle(Text(kTextProgramUpdates) + QStringLiteral(" - ") + info_.program);
  fill();
  return true;
}

void ProgramUpdatesDlg::fill() {
  close_->setEnabled(true);
  // Clearing first keeps a repeated call from doubling the rows.
  list_->records()->clear();
  list_->records()->insertRecords(0, info_.rows);
  currentVersion_
      ->setText(FillPlaceholders(Text(kTextCurrentVersionIs), {CurrentProgramVersion()}));
  databaseChanges_->setText(YesNo(info_.databaseChanges));
  updateCost_->setText(YesNo(info_.updateCost));
  download_->setEnabled(IsWebPage(info_.downloadUrl));
}

void ProgramUpdatesDlg::download() {
  if (!IsWebPage(info_.downloadUrl)) return;
  // The named copy owns the buffer that utf16() points into, and it is trimmed because IsWebPage
  // judged the trimmed address.
  const QString address = info_.downloadUrl.trimmed();
  OpenWithShell(reinterpret_cast<const char16_t*>(address.utf16()));
}

void ProgramUpdatesDlg::openDetails() {
  const UpdateRow* row = SelectedRecord<UpdateRow>(list_);
  if (!row) return;
  UpdateDetailsDlg details(*row, this);
  RunModal(details);
}

int RunProgramUpdatesDialog(QWidget* window) {
  ProgramUpdatesDlg dialog(window);
  // The progress dialog and the message boxes of load() belong to the parent window, as this
  // dialog is not on screen yet.
  if (!dialog.load()) return 0;
  RunModal(dialog);
  return 0;
}

UpdateDetailsDlg::UpdateDetailsDlg(const UpdateRow& row, QWidget* parent)
    : QDialog(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("UpdateDetailsDlg"));
  setWindowTitle(Text(kTextProgramUpdates));
  // The values are copied, so `row` is not needed after construction. Ids 1247 and 1248 also occur
  // in ProgramUpdatesDlg, but each dialog registers its controls with its own layout.
  const struct {
    int labelId;
    TextId label;
    int valueId;
    QString value;
  } fields[] = {{1247, kTextVersion, kVersion, row.version},
                {1248, kTextBasic, kBasic, YesNo(row.basic)},
                {1250, kTextAdvanced, kAdvanced, YesNo(row.advanced)},
                {1252, kTextDesktop, kDesktop, YesNo(row.desktop)},
                {1254, kTextDevice, kDevice, YesNo(row.device)}};
  auto* grid = new QGridLayout;
  int line = 0;
  for (const auto& f : fields) {
    grid->addWidget(Label(layout_, this, f.labelId, f.label, kAnchorNone), line, 0);
    QLabel* value = Label(layout_, this, f.valueId, TextId{0, u""}, kAnchorGrowWidth);
    value->setText(f.value);
    // The line advances only here, after the label has taken the same row.
    grid->addWidget(value, line++, 1);
  }
  grid->setColumnStretch(1, 1);
  auto* description = new QPlainTextEdit(row.description, this);
  // Tab moves on to the next control instead of being taken as input by the text box.
  description->setTabChangesFocus(true);
  description->setReadOnly(true);
  layout_->registerControl(kDescription, description, kAnchorGrow);
  QPushButton* close = Button(layout_, this, kClose, kTextClose, kAnchorBottomRight);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { done(0); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addWidget(description, 1);
  column->addLayout(buttons);
  layout_->restorePlacement(QStringLiteral("ChkUpdtDetail"));
  layout_->ready = true;
}

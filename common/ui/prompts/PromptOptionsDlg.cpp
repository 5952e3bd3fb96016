/*
 * Lists the prompt settings and lets the user change the answer of the selected one. The buttons
 * change only the setting in memory and redraw its row. OK compares the settings with their saved
 * values and writes those that differ in one batch, while Cancel loads the saved values again. The
 * list records are setting ids, from which the text function looks up what a row shows.
 */
#include "ui/prompts/PromptOptionsDlg.h"

#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/settings/SettingsNotSavedBox.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// PrepareListView and watchColumnChanges must get the same number, so that the columns set up are
// the ones watched.
constexpr int kPromptColumnSet = 1050;

// A value that is neither Yes nor No reads as Prompt.
QString ValueText(int value) {
  if (value == kPromptYes) return Text(kTextYes);
  if (value == kPromptNo) return Text(kTextNo);
  return Text(kTextPrompt);
}

// Registers the button under its control id; the caller still has to add it to a row.
QPushButton* AddButton(DialogLayout* layout, QWidget* parent, int id, int anchor, const QString& text) {
  auto* button = new QPushButton(text, parent);
  layout->registerControl(id, button, anchor);
  return button;
}

}  // namespace

PromptOptionsDlg::PromptOptionsDlg(QWidget* parent)
    : QDialog(parent), layout_(new DialogLayout(this)), list_(new RecordListView(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOptions) + QStringLiteral(" (") +
                 Text(kTextPrompts) + QStringLiteral(")"));
  layout_->registerControl(kList, list_, kAnchorGrow);
  auto* yes = yes_ = AddButton(layout_, this, kYes, kAnchorBottom, Text(kTextYes));
  auto* no = no_ = AddButton(layout_, this, kNo, kAnchorBottom, Text(kTextNo));
  auto* prompt = prompt_ = AddButton(layout_, this, kPrompt, kAnchorBottom, Text(kTextPrompt));
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto* ok = AddButton(layout_, this, kOk, kAnchorBottomRight, Text(kTextOK));
  auto* cancel = AddButton(layout_, this, kCancel, kAnchorBottomRight, Text(kTextCancel));
  ok->setDefault(true);
  // Nothing is selected yet; onSelectionChanged enables the buttons that fit the chosen setting.
  for (QPushButton* button : {yes, no, prompt}) button->setEnabled(false);

  auto* column = new QVBoxLayout(this);
  column->addWidget(list_, 1);
  auto* choices = new QHBoxLayout;
  choices->addWidget(yes);
  choices->addWidget(no);
  choices->addWidget(prompt);
  choices->addStretch(1);
  column->addLayout(choices);
  auto* ending = new QHBoxLayout;
  ending->addWidget(help);
  ending->addStretch(1);
  ending->addWidget(ok);
  ending->addWidget(cancel);
  column->addLayout(ending);

  // A setting's id is also the text number of its description. The value is looked up at each
  // call, so after a change the row only needs a refresh. An id that is not in the table gives
  // empty cells.
  list_->records()->setTextFunction([](const void* record, int column) {
    const int id = *static_cast<const int*>(record);
    const PromptSetting* setting = FindPromptSetting(id);
    if (!setting) return QString();
    return column == 0 ? Text(id, setting->description) : ValueText(GetPromptSetting(id));
  });
  PrepareListView(list_, kPromptColumnSet, 0);
  list_->setSorting(1);
  list_->watchColumnChanges(kPromptColumnSet);
  fillList();

  // This connects to the selection model the list has now; setting another model on the view later
  // would bring a new one without this handler.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PromptOptionsDlg::onSelectionChanged);
  connect(yes, &QPushButton::clicked, this, [this] { setSelectedValue(kPromptYes); });
  connect(no, &QPushButton::clicked, this, [this] { setSelectedValue(kPromptNo); });
  connect(prompt, &QPushButton::clicked, this, [this] { setSelectedValue(kPromptAsk); });
  connect(ok, &QPushButton::clicked, this, &PromptOptionsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &PromptOptionsDlg::reject);
  layout_->setHelpTopic(QStringLiteral("::/html/AFOptions.htm#OptionsPrompts"), kHelp);

  layout_->restorePlacement(QStringLiteral("Options"));
  // Set last, because onSelectionChanged does nothing until then.
  layout_->ready = true;
}

// The table ends at the entry with id 0, so a real setting can't have that id.
void PromptOptionsDlg::fillList() {
  list_->records()->clear();
  for (const PromptSetting* setting = PromptSettingTable; setting->id != 0; ++setting)
    InsertListItem(list_, list_->records()->count(), setting->id);
}

void PromptOptionsDlg::onSelectionChanged() {
  if (!layout_->ready) return;
  const int* id = SelectedRecord<int>(list_);
  const PromptSetting* setting = id ? FindPromptSetting(*id) : nullptr;
  yes_->setEnabled(setting != nullptr);
  no_->setEnabled(setting != nullptr);
  // Only settings of kind 1 can be set to Prompt; the others offer just Yes and No.
  prompt_->setEnabled(setting && setting->kind == 1);
}

void PromptOptionsDlg::setSelectedValue(int value) {
  const void* record = nullptr;
  const int row = GetSelectedListItem(list_, &record);
  if (row < 0) return;
  // The last argument 0 leaves the saved value alone, which is how accept later finds the
  // difference.
  SetPromptSetting(*static_cast<const int*>(record), value, 0);
  list_->records()->refreshRow(row);
}

void PromptOptionsDlg::accept() {
  bool askColumnReset = false;
  int32_t status = ERROR_SUCCESS;
  {
    // One durable write for every changed setting; the question comes after it, so the
    // settings file is not kept locked while the user reads it.
    RegistryWriteBatch batch;
    for (const PromptSetting* setting = PromptSettingTable; setting->id != 0 && status == ERROR_SUCCESS; ++setting) {
      const int value = GetPromptSetting(setting->id);
      // A setting changed and then changed back equals its saved value and is not written.
      if (value == ReadSavedPromptSetting(setting->id)) continue;
      status = SetPromptSetting(setting->id, value, 1);
      // Reached only for a changed setting, so an unchanged No does not bring up the question at
      // each OK.
      if (setting->id == kPromptSaveColumnLayout && (value == kPromptAsk || value == kPromptNo)) askColumnReset = true;
    }
    // End runs even when a write failed, but its own status counts only if none did, so the first
    // error is the one reported.
    if (const int32_t written = batch.End(); status == ERROR_SUCCESS) status = written;
  }
  // The choices stay on show for another OK; Cancel goes back to the saved ones.
  if (status != ERROR_SUCCESS) return ShowSettingsNotSaved(this, status);
  if (askColumnReset) {
    const int answer = MessageBox(this, Text(kTextResetColumnSizeAndPositionValues),
                                  ProductTitle(), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) DeleteListSettings(ProductKeyPath);
  }
  done(IDOK);
}

// Escape and the window's close button also arrive here in a QDialog, so they drop the changes
// just as Cancel does.
void PromptOptionsDlg::reject() {
  LoadPromptSettings();
  done(IDCANCEL);
}

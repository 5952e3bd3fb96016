/*
 * Shows three long texts of an event, each driven by one row of a table that ties the label, the
 * edit, the flag bit and the record column together. The constructor fills the edits from the
 * event in params_, and checkAndCopy writes them into the block that the editor saves. The flags
 * of the event type decide both which edits are open and which columns are copied.
 */
#include "events/EventTreatmentPage.h"

#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/events/EventTypes.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr int kTreatmentCapacity = 1001;

struct TreatmentField {
  int labelId;
  int editId;
  TextId text;
  int32_t bit;
  // The array size is part of the pointer type, so a column of another length does not compile
  // here.
  char16_t (EventRecord::*column)[kTreatmentCapacity];
};
constexpr TreatmentField kFields[] = {
    {EventTreatmentPage::kSymptomsLabel, EventTreatmentPage::kSymptoms, kTextSymptoms, kEventSymptoms,
     &EventRecord::SYMPTOMS},
    {EventTreatmentPage::kDiagnosisLabel, EventTreatmentPage::kDiagnosis, kTextDiagnosis, kEventDiagnosis,
     &EventRecord::DIAGNOSIS},
    {EventTreatmentPage::kTreatmentLabel, EventTreatmentPage::kTreatment, kTextTreatment, kEventTreatment,
     &EventRecord::TREATMENT}};

}  // namespace

EventTreatmentPage::EventTreatmentPage(EventEditParams& params, QWidget* parent)
    : EditorPage(parent), params_(params), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventTreatmentPage"));
  // labels_ and edits_ are sized by kTreatmentFields and share their index with kFields, so the
  // table and that constant must grow together.
  static_assert(std::size(kFields) == kTreatmentFields);
  auto* column = new QVBoxLayout(this);
  for (size_t i = 0; i < kTreatmentFields; ++i) {
    const TreatmentField& field = kFields[i];
    auto* label = new QLabel(Text(field.text), this);
    layout_->registerControl(field.labelId, label);
    auto* edit = new QPlainTextEdit(this);
    edit->setTabChangesFocus(true);
    LimitPlainText(edit, kTreatmentCapacity - 1);
    edit->setPlainText(QString::fromUtf16(params_.event.*field.column));
    layout_->registerControl(field.editId, edit, kAnchorGrowWidth);
    column->addWidget(label);
    column->addWidget(edit, 1);
    labels_[i] = label;
    edits_[i] = edit;
  }
  enableFields(params_.eventType.FLAGS);
  layout_->ready = true;
}

// Changes the widgets only. checkAndCopy reads params_.eventType.FLAGS, so the flags passed here
// must match those for open fields to be the copied ones.
void EventTreatmentPage::enableFields(int32_t flags) {
  for (size_t i = 0; i < kTreatmentFields; ++i) {
    labels_[i]->setEnabled((flags & kFields[i].bit) != 0);
    edits_[i]->setEnabled((flags & kFields[i].bit) != 0);
  }
}

void EventTreatmentPage::focusFirstField() { edits_[0]->setFocus(); }

void EventTreatmentPage::checkAndCopy(PageBlock& pageBlock) {
  EventRecord& event = static_cast<EventPageBlock&>(pageBlock).event;
  for (size_t i = 0; i < kTreatmentFields; ++i) {
    const TreatmentField& field = kFields[i];
    if ((params_.eventType.FLAGS & field.bit) == 0) continue;
    // The cut to 1000 characters comes before the trim, so blanks that the trim removes still use
    // up part of the limit.
    const QString text = LeftWhole(edits_[i]->toPlainText(), kTreatmentCapacity - 1);
    CopyToField(event.*field.column, TrimmedText(u'B', text));
  }
}

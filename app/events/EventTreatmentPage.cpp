#include "events/EventTreatmentPage.h"

#include "core/StoredDate.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/EventTypes.h"
#include "ui/DialogLayout.h"
#include "ui/EditorFields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kTreatmentCapacity = 1001;

struct TreatmentField {
  int labelId;
  int editId;
  TextId text;
  int32_t bit;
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
  auto* column = new QVBoxLayout(this);
  for (const TreatmentField& field : kFields) {
    auto* label = new QLabel(Text(field.text), this);
    layout_->registerControl(field.labelId, label);
    auto* edit = new QPlainTextEdit(this);
    edit->setTabChangesFocus(true);
    LimitPlainText(edit, kTreatmentCapacity - 1);
    edit->setPlainText(QString::fromUtf16(params_.event.*field.column));
    layout_->registerControl(field.editId, edit, kAnchorGrowWidth);
    column->addWidget(label);
    column->addWidget(edit, 1);
  }
  enableFields(params_.eventType.FLAGS);
  layout_->ready = true;
}

void EventTreatmentPage::enableFields(int32_t flags) {
  for (const TreatmentField& field : kFields) {
    layout_->control(field.labelId)->setEnabled((flags & field.bit) != 0);
    layout_->control(field.editId)->setEnabled((flags & field.bit) != 0);
  }
}

void EventTreatmentPage::focusFirstField() { layout_->control(kSymptoms)->setFocus(); }

void EventTreatmentPage::checkAndCopy(PageBlock& pageBlock) {
  EventRecord& event = static_cast<EventPageBlock&>(pageBlock).event;
  for (const TreatmentField& field : kFields) {
    if ((params_.eventType.FLAGS & field.bit) == 0) continue;
    const QString text = layout_->control<QPlainTextEdit>(field.editId)->toPlainText().left(kTreatmentCapacity - 1);
    CopyToBuffer(TrimmedText(u'B', text), event.*field.column, kTreatmentCapacity);
  }
}

// The Treatment page of the event editor (template 1361): symptoms, diagnosis and
// treatment, each enabled by its bit of the event type.
#pragma once

#include "events/EventEditBlock.h"

class DialogLayout;
class QLabel;
class QPlainTextEdit;

class EventTreatmentPage : public EditorPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1361;
  enum ControlId : int {
    kSymptomsLabel = 1312,
    kSymptoms = 1313,
    kDiagnosisLabel = 1308,
    kDiagnosis = 1309,
    kTreatmentLabel = 1311,
    kTreatment = 1310,
  };

  EventTreatmentPage(EventEditParams& params, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  void enableFields(int32_t flags);

 protected:
  void focusFirstField() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  // Symptoms, diagnosis and treatment, in that order.
  static constexpr size_t kTreatmentFields = 3;

  EventEditParams& params_;
  DialogLayout* layout_;
  QLabel* labels_[kTreatmentFields] = {};
  QPlainTextEdit* edits_[kTreatmentFields] = {};
};

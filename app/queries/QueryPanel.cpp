/*
 * Ties each panel to one off switch in the shared query block through the member pointer skip_.
 * The dialog's switch message writes 1 or 0 there and runs enableControls again, while the shown
 * message carries the stored state back to the dialog's box. A subclass builds its controls in its
 * own constructor and ends it with finishSetup.
 */
#include "queries/QueryPanel.h"

#include "core/AppMessage.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"

#include <QCheckBox>
#include <QPalette>

QueryPanel::QueryPanel(QueryParams& params, int32_t QueryParams::*skip, TextId title, QWidget* parent)
    : EditorPage(parent),
      params_(params),
      layout_(new DialogLayout(this)),
      skip_(skip),
      title_(title) {
  // The pages are white.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

QString QueryPanel::criterionTitle() const { return Text(title_); }

// enableControls is virtual and works on the subclass's controls, so this may run only once they
// all exist. Until ready is set, focusFirstField does nothing.
void QueryPanel::finishSetup() {
  enableControls();
  layout_->ready = true;
}

void QueryPanel::focusFirstField() {
  if (layout_->ready && firstControl_) firstControl_->setFocus();
}

bool QueryPanel::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    const auto* message = static_cast<const AppMessageEvent*>(event);
    if (message->number() == kMsgCriterionSwitched) {
      params_.*skip_ = message->wParam() ? 1 : 0;
      enableControls();
      return true;
    }
    // Unlike the switch message, this one still goes on to EditorPage::event.
    if (message->number() == kMsgPageShown) {
      // lParam: the query dialog; wParam: its box's id.
      auto* dialog = reinterpret_cast<QWidget*>(message->lParam());
      const DialogLayout* dialogLayout = dialog ? DialogLayout::Of(dialog) : nullptr;
      if (auto* box = dialogLayout ? dialogLayout->control<QCheckBox>(int(message->wParam())) : nullptr) {
        box->setChecked(criterionOff());
        box->setText(DoNotFilterText(criterionTitle()));
      }
    }
  }
  return EditorPage::event(event);
}

QString DoNotFilterText(const QString& title) {
  return FillPlaceholders(Text(kTextDoNotFilterUsingAboveCriteria), {title.left(50)});
}

/*
 * Builds a small entry dialog from a parameter block and passes what was entered to the block's
 * save function. The block is held by reference, so it must outlive the dialog, and the dialog
 * itself never writes to it; storing results there is left to the save function. The constructor
 * fills the fields, accept reads and compares them with the block, and done() carries IDOK or
 * IDCANCEL back through RunNameDescDialog.
 */
#include "ui/reference/NameDescDlg.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kReadCapacity = 256;

// The text of an edit as the dialog reads it: cut to the buffer and trimmed of blanks.
void ReadTrimmed(const QLineEdit* edit, char16_t (&buffer)[kReadCapacity]) {
  // The cut comes first, so blanks at the start of the edit use up room in the buffer before they
  // are trimmed.
  CopyToField(buffer, edit->text());
  TrimText(u'B', buffer);
}

// A limit that never cuts the text the dialog opens with; the user cannot add beyond it.
int EditLimit(int limit, const QString& text) { return std::max<int>(limit, static_cast<int>(text.size())); }

}  // namespace

NameDescDlg::NameDescDlg(NameDescParams& params, QWidget* parent)
    : QDialog(parent), params_(params), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("NameDescDlg"));
  QString title = ProductTitle();
  // The title gains its suffix when the block has both a title id and a non-empty title text.
  if (params.titleId != 0 && params.title[0] != 0) title += QStringLiteral(" - ") + Text(params.titleId, params.title);
  setWindowTitle(title);

  auto* nameLabel = new QLabel(Text(params.nameLabelId, params.nameLabel), this);
  nameEdit_ = new QLineEdit(this);
  const QString name = Str(params.name);
  nameEdit_->setText(name);
  if (params.nameLimit == 0)
    nameEdit_->setReadOnly(true);
  else
    nameEdit_->setMaxLength(EditLimit(params.nameLimit, name));

  auto* descriptionLabel = new QLabel(this);
  descriptionEdit_ = new QLineEdit(this);
  if (params.descriptionLabelId != 0) {
    descriptionLabel->setText(Text(params.descriptionLabelId, params.descriptionLabel));
    const QString description = Str(params.description);
    descriptionEdit_->setText(description);
    // QLineEdit shortens its present text when the maximum length is smaller. With a limit of 30
    // and a stored text of 40 characters, EditLimit gives 40 and the text stays whole.
    descriptionEdit_->setMaxLength(EditLimit(params.descriptionLimit, description));
  } else {
    descriptionLabel->hide();
    descriptionEdit_->hide();
    // The hidden edit stays empty, so accept passes an empty description to the save function.
    descriptionEdit_->setEnabled(false);
  }

  checkBox_ = new QCheckBox(this);
  if (params.checkTextId != 0) {
    checkBox_->setText(Text(params.checkTextId, params.checkText));
    checkBox_->setChecked(params.checked != 0);
  } else {
    checkBox_->hide();
    checkBox_->setEnabled(false);
  }

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOkButton, kCancelButton, kAnchorBottomRight);
  connect(ok, &QPushButton::clicked, this, &NameDescDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &NameDescDlg::reject);

  layout_->registerControl(kNameLabel, nameLabel, kAnchorFixed);
  layout_->registerControl(kNameEdit, nameEdit_, kAnchorGrowWidth);
  layout_->registerControl(kDescriptionLabel, descriptionLabel, kAnchorFixed);
  layout_->registerControl(kDescriptionEdit, descriptionEdit_, kAnchorGrowWidth);
  layout_->registerControl(kCheckBox, checkBox_, kAnchorFixed);
  QToolButton* help = layout_->addBitmapButton(kHelpButton, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(Str(params.helpTopic), kHelpButton);

  auto* fields = new QGridLayout;
  fields->addWidget(nameLabel, 0, 0);
  fields->addWidget(nameEdit_, 0, 1);
  fields->addWidget(descriptionLabel, 1, 0);
  fields->addWidget(descriptionEdit_, 1, 1);
  fields->addWidget(checkBox_, 2, 1);
  fields->setColumnStretch(1, 1);
  // Index 0 puts the help button ahead of what the row already holds.
  buttons->insertWidget(0, help);
  auto* main = new QVBoxLayout(this);
  main->addLayout(fields);
  main->addStretch(1);
  main->addLayout(buttons);
  ResizeToWidth(this, 420);

  nameEdit_->setFocus();
  layout_->ready = true;
}

void NameDescDlg::accept() {
  char16_t name[kReadCapacity] = {};
  char16_t description[kReadCapacity] = {};
  ReadTrimmed(nameEdit_, name);
  ReadTrimmed(descriptionEdit_, description);
  // Without a save function the dialog stays open.
  if (!params_.save) return;
  const int checked = params_.checkTextId != 0 && checkBox_->isChecked() ? 1 : 0;
  // The views compare the characters up to the terminating null; comparing the arrays directly
  // would compare addresses.
  const bool differs = std::u16string_view(name) != std::u16string_view(params_.name) ||
                       std::u16string_view(description) != std::u16string_view(params_.description) ||
                       checked != params_.checked;
  // An unchanged entry ends like a cancel, so the caller can take IDOK to mean that the save
  // function ran and accepted the entry.
  if (!differs && params_.alwaysSave == 0) {
    done(IDCANCEL);
    return;
  }
  // On 0 the edits keep what was typed, and the user can correct it and press OK again.
  if (params_.save(this, &params_, name, description, checked) == 0) return;
  done(IDOK);
}

// Qt also sends Escape and the window's close button here, so these end with IDCANCEL rather than
// QDialog's own Rejected code.
void NameDescDlg::reject() { done(IDCANCEL); }

int RunNameDescDialog(QWidget* parent, NameDescParams& params) {
  NameDescDlg dialog(params, parent);
  return RunModal(dialog);
}

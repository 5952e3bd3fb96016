// What every criterion panel of the query dialog shares: the block of its query, the
// off switch of its criterion in that block, its title, and the answers to the dialog's
// messages that are alike for all panels (shown: word and set the dialog's "Do not
// filter" box; switched: store the new state and enable the controls).
#pragma once

#include "core/texts/TextTable.h"
#include "queries/QueryParams.h"

#include "ui/editors/EditorPage.h"

#include <QString>

class DialogLayout;

class QueryPanel : public EditorPage {
  Q_OBJECT

 public:
  QueryPanel(QueryParams& params, int32_t QueryParams::*skip, TextId title, QWidget* parent);

  DialogLayout* dialogLayout() const { return layout_; }
  QueryParams& params() const { return params_; }
  bool criterionOff() const { return params_.*skip_ != 0; }
  // The title on the tab, in the box's text and on the panel's error boxes.
  virtual QString criterionTitle() const;
  int titleNumber() const { return title_.number; }

 protected:
  // Enables or disables the controls by the off switch (and the panel's own choices).
  virtual void enableControls() = 0;
  // Enables the controls and marks the layout ready. A panel sizes with the dialog's
  // tab control, so it keeps no placement of its own.
  void finishSetup();
  void focusFirstField() override;
  bool event(QEvent* event) override;

  QueryParams& params_;
  DialogLayout* layout_;
  QWidget* firstControl_ = nullptr;

 private:
  int32_t QueryParams::*skip_;
  TextId title_;
};

// The query dialog's "Do not filter using above criteria (%s)" box, worded for `title`.
QString DoNotFilterText(const QString& title);

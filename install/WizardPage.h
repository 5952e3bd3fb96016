// A page of the install wizard and the frame services pages use. The frame never
// leaves a page on its own: it asks mayGoBack, mayGoOn or mayClose first, so a page
// can refuse (a bad folder, a worker still running); a page with a worker starts it in
// mayGoOn and answers no, and lets the wizard on once the worker is done.
#pragma once

#include "install/WizardContext.h"

#include <QWidget>

#include <cstdint>

class DialogLayout;

// Messages a page receives, posted by itself or by its worker.
enum WizardMessage : int {
  kWizStepDone = 1,        // the page's background step has ended
  kWizSearchDone = 10,     // the device search has ended
  kWizProgress = 20,       // progress: percent in wParam
  kWizInstallDone = 21,    // the install worker has ended; wParam = failed
  kWizUninstallDone = 22,  // the uninstall worker has ended; wParam = failed
};

class WizardPage : public QWidget {
  Q_OBJECT

 public:
  WizardPage(WizardContext& context, QWidget* parent);

  // Run once the frame shows the page (the page is `context.pageWindow` by then).
  virtual void initPage() {}
  // The frame's questions; a page that does not answer one refuses it.
  virtual bool mayGoBack() { return false; }
  virtual bool mayGoOn() { return false; }
  virtual bool mayClose() { return false; }

  DialogLayout* layoutOf() const { return dialogLayout_; }

 protected:
  // A posted message of the wizard (above).
  virtual void wizardMessage(int number, intptr_t wParam, intptr_t lParam) {
    (void)number;
    (void)wParam;
    (void)lParam;
  }
  bool event(QEvent* event) override;
  // Registers `control` under `id` with the page's layout and gives it back.
  template <class W>
  W* add(int id, W* control) {
    registerControl(id, control);
    return control;
  }
  void registerControl(int id, QWidget* control);
  // Sets a control's text from a translation key (with values for its placeholders).
  void setText(int id, const QString& key, const QStringList& values = {});

  WizardContext& context_;

 private:
  DialogLayout* dialogLayout_;
};

// Frame services: the buttons as the page table says for the current page (texts
// from the translation file), the three enabled or disabled, the Next button's text,
// its focus, the frame caption.
void UpdateFrameButtons(WizardContext& context);
void EnableFrameButtons(WizardContext& context, bool back, bool next, bool cancel);
void SetFrameNextText(WizardContext& context, const QString& text);
void FocusFrameNext(WizardContext& context);
void SetFrameBackNextVisible(WizardContext& context, bool visible);
void SetFrameTitle(WizardContext& context);

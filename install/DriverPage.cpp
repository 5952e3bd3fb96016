/*
 * Runs the ODBC driver test on a worker thread and shows its result, so the window can go on
 * answering while libraries load. initPage disables the frame buttons and starts the worker; the
 * worker fills report_ and then posts kWizStepDone; wizardMessage joins the thread before it reads
 * report_. That order is why report_ needs no lock. The result also sets accessDriverOk in the
 * shared context, by which openWeb chooses its address.
 */
#include "install/DriverPage.h"

#include "core/AppMessage.h"
#include "install/WizardFiles.h"
#include "ui/desktop/ShellOpen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kOutcomeCapacity = 1000;

}  // namespace

QString DriverOutcomeText(const WizardContext& context, const OdbcDriverReport& report) {
  const QString blankLine = QStringLiteral("\n\n");
  QString text;
  switch (OutcomeOf(report)) {
    case DriverOutcome::kInstalled:
      text = WizardText(context, QStringLiteral("MDACInstalled"));
      break;
    case DriverOutcome::kSecondMissing:
      text = WizardText(context, QStringLiteral("FoxproError")) + blankLine + WizardText(context, QStringLiteral("FoxproError2"));
      break;
    case DriverOutcome::kFirstMissing:
      text = WizardText(context, QStringLiteral("MDACError")) + blankLine +
             WizardText(context, QStringLiteral("MDACError2"), {context.product});
      break;
  }
  // After the verdict comes what it rests on: the load error, a note that the list is empty, or
  // the driver names.
  text += blankLine;
  if (!report.managerLoaded)
    text += WizardText(context, QStringLiteral("MDACNoManager"), {report.managerError});
  else if (report.drivers.isEmpty())
    text += WizardText(context, QStringLiteral("MDACNoDrivers"));
  else
    text += WizardText(context, QStringLiteral("MDACDrivers"), {report.drivers.join(QStringLiteral(", "))});
  text += QLatin1Char('\n') + WizardText(context, QStringLiteral("MDACNotApplicable"));
  // One less than the capacity, so at most 999 characters are kept.
  return text.left(kOutcomeCapacity - 1);
}

DriverPage::DriverPage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* rows = new QVBoxLayout(this);
  auto* title = add(kTitleId, new QLabel(QStringLiteral("Validating installation of Microsoft Database Drivers"), this));
  title->setWordWrap(true);
  rows->addWidget(title);
  outcome_ = add(kOutcomeId, new QPlainTextEdit(this));
  outcome_->setReadOnly(true);
  rows->addWidget(outcome_, 1);
  web_ = add(kWebId, new QPushButton(QStringLiteral("Web"), this));
  // Keeps the button from becoming a dialog's default for the Enter key.
  web_->setAutoDefault(false);
  web_->hide();
  web_->setEnabled(false);
  rows->addWidget(web_, 0, Qt::AlignLeft);
  connect(web_, &QPushButton::clicked, this, &DriverPage::openWeb);
}

DriverPage::~DriverPage() {
  // Destroying a joinable std::thread ends the program, so a check still running is waited for
  // here.
  if (worker_.joinable()) worker_.join();
}

void DriverPage::initPage() {
  setText(kTitleId, QStringLiteral("MDAC1"));
  setText(kWebId, QStringLiteral("Web"));
  UpdateFrameButtons(context_);
  EnableFrameButtons(context_, false, false, false);
  setText(kOutcomeId, QStringLiteral("Initializing"));
  context_.accessDriverOk = 0;
  // Assigning over a joinable std::thread ends the program, so an earlier run must have been
  // joined, as wizardMessage does.
  worker_ = std::thread([this] {
    report_ = CheckOdbcDrivers();
    PostAppMessage(this, kWizStepDone);
  });
}

void DriverPage::wizardMessage(int number, intptr_t, intptr_t) {
  if (number != kWizStepDone) return;
  if (worker_.joinable()) worker_.join();
  // PostgreSQL does not count here: with SQLite alone the Web button still shows, but the value is
  // 1, so openWeb picks WebFoxpro instead of WebMDAC.
  context_.accessDriverOk = report_.managerLoaded && report_.sqlite ? 1 : 0;
  outcome_->setPlainText(DriverOutcomeText(context_, report_));
  const bool failed = OutcomeOf(report_) != DriverOutcome::kInstalled;
  web_->setVisible(failed);
  web_->setEnabled(failed);
  UpdateFrameButtons(context_);
}

void DriverPage::openWeb() {
  const QString address =
      GetWizardText(context_, context_.accessDriverOk ? QStringLiteral("WebFoxpro") : QStringLiteral("WebMDAC"));
  // With no address to open, the button is withdrawn instead of staying as one that does nothing.
  if (address.isEmpty()) {
    web_->setEnabled(false);
    web_->hide();
    return;
  }
  (void)OpenWithShell(reinterpret_cast<const char16_t*>(address.utf16()));
}

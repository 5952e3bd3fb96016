/*
 * Finds, decodes and shows licence texts for the setup wizard. One path lookup feeds both the
 * existence test and the loader, so a name that cannot be resolved counts as no licence in either.
 * The constructor builds one full-width box and a side-by-side pair; initPage then picks between
 * them by the context's language and fills the boxes it shows. A licence that cannot be read
 * leaves its box as it was.
 */
#include "install/AgreementPage.h"

#include "install/WizardFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

constexpr int kTitle = 1010;
constexpr int kSingle = 1035;
constexpr int kEnglish = 1036;
constexpr int kTranslated = 1038;
constexpr qint64 kLicenseBytes = 8192;

QPlainTextEdit* ReadOnlyBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  return box;
}

}  // namespace

QString LicenseFilePath(const WizardContext& context, const QString& code) {
  return FileInFolder(context.wizardFolder, QStringLiteral("AF_License.") + code).value_or(QString());
}

bool LicenseFileExists(const WizardContext& context, const QString& code) {
  const QString path = LicenseFilePath(context, code);
  return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<QString> LoadLicenseText(const WizardContext& context, const QString& code) {
  const QString path = LicenseFilePath(context, code);
  QFile file(path);
  if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.read(kLicenseBytes);
  // The UTF-8 mark is looked for first; with it the text is returned without the cut at a NUL that
  // the UTF-16 path makes.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return QString(decoder(bytes.mid(3)));
  }
  if (bytes.startsWith("\xFF\xFE")) bytes.remove(0, 2);
  // UTF-16 code units take two bytes, so an odd count such as 4,001 loses its last byte and
  // decodes as 2,000 units.
  if (bytes.size() % 2 != 0) bytes.chop(1);
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  QString text = decoder(bytes);
  // The text ends at its first terminator, as a zero-filled buffer would end it.
  const qsizetype end = text.indexOf(QChar(0));
  if (end >= 0) text.truncate(end);
  return text;
}

AgreementPage::AgreementPage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* rows = new QVBoxLayout(this);
  auto* title = add(kTitle, new QLabel(QStringLiteral("License Agreement"), this));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  rows->addWidget(title);
  // This box and the pair below both get stretch 1; hidden widgets take no room, so whichever is
  // shown fills the page.
  single_ = add(kSingle, ReadOnlyBox(this));
  rows->addWidget(single_, 1);
  auto* pair = new QHBoxLayout;
  english_ = add(kEnglish, ReadOnlyBox(this));
  translated_ = add(kTranslated, ReadOnlyBox(this));
  pair->addWidget(english_);
  pair->addWidget(translated_);
  rows->addLayout(pair, 1);
}

void AgreementPage::initPage() {
  SetFrameTitle(context_);
  UpdateFrameButtons(context_);
  setText(kTitle, QStringLiteral("AgreeTitle"));
  SetFrameNextText(context_, GetWizardText(context_, QStringLiteral("AgreeAccept")));
  const QString english = QString::fromUtf16(kFallbackLanguage);
  const auto load = [&](QPlainTextEdit* box, const QString& code) {
    if (const std::optional<QString> text = LoadLicenseText(context_, code)) box->setPlainText(*text);
  };
  // The pair needs another language with a licence file of its own. The fallback language in
  // different letter case, or a language without a file, gets the single box.
  if (context_.language.compare(english, Qt::CaseInsensitive) != 0 && LicenseFileExists(context_, context_.language)) {
    single_->hide();
    english_->show();
    translated_->show();
    load(english_, english);
    load(translated_, context_.language);
  } else {
    single_->show();
    english_->hide();
    translated_->hide();
    load(single_, english);
  }
  EnableFrameButtons(context_, true, true, true);
  FocusFrameNext(context_);
}

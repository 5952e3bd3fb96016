// The preview's HTML view: nothing fetched, links open nothing, "app:N" only announced.
#include "mail/HtmlView.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The scheme is matched in any case, blanks after the colon are skipped, and reading stops at the
// first character that is not a digit, so "APP: 7x" gives 7. 2147483647 is the largest 32-bit int;
// one more gives no number instead of wrapping round.
TEST(HtmlView, AppLinkNumbersAreReadAsTheLinkIsWritten) {
  const struct {
    const char* address;
    std::optional<int> number;
  } cases[] = {{"app:12", 12},          {"APP: 7x", 7},        {"App:\t 0", 0},
               {"app:2147483647", 2147483647}, {"app:2147483648", std::nullopt}, {"app:", std::nullopt},
               {"app:x1", std::nullopt}, {"apps:1", std::nullopt}, {"http://app:1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(HtmlView::AppLinkNumber(QString::fromUtf8(c.address)), c.number) << c.address;
}

TEST(HtmlView, OnlyAppLinksAreAnnouncedAndNothingIsFollowedOrFetched) {
  const QString picture = TestHome() + QStringLiteral("/cow.png");
  // The picture really exists on disk, so a null resource means that it was refused, not that it
  // was missing.
  QImage(8, 8, QImage::Format_RGB32).save(picture);
  HtmlView view;
  QSignalSpy announced(&view, &HtmlView::appLinkClicked);
  view.showHtmlText(QStringLiteral("<p>Herd <a href=\"https://example.org/\">site</a> <a href=\"APP: 7x\">Daisy</a>"
                                   "<img src=\"file://%1\"><img src=\"http://example.org/t.png\"></p>")
                        .arg(picture));
  EXPECT_TRUE(view.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isNull());
  EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);

  // Emitting the signal stands in for a click. The web link changes neither the source nor the
  // text, and nothing is announced.
  Q_EMIT view.anchorClicked(QUrl(QStringLiteral("https://example.org/")));
  EXPECT_TRUE(view.source().isEmpty());
  EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Herd")));
  EXPECT_EQ(announced.count(), 0);

  Q_EMIT view.anchorClicked(QUrl(QStringLiteral("APP: 7x")));
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced[0][0].toInt(), 7);
  EXPECT_TRUE(view.toPlainText().isEmpty()) << "a followed app link leaves the view blank";
}

// The link as the view hands it over: QUrl has encoded what it may not hold as written.
TEST(HtmlView, AClickedAppLinkIsReadAsWrittenWithoutAWarning) {
  // The list is static because a Qt message handler is a plain function pointer, and a lambda can
  // become one only if it captures nothing. It outlives the test body, so it is cleared for a
  // repeated run.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
  });
  const struct {
    const char* href;
    int number;
  } cases[] = {{"app:\t3", 3}, {"app: 12", 12}, {"APP:\t 7x", 7}, {"app:40", 40}};
  for (const auto& c : cases) {
    HtmlView view;
    QSignalSpy announced(&view, &HtmlView::appLinkClicked);
    Q_EMIT view.anchorClicked(QUrl(QString::fromUtf8(c.href)));
    ASSERT_EQ(announced.count(), 1) << c.href;
    EXPECT_EQ(announced[0][0].toInt(), c.number) << c.href;
  }
  // The previous handler goes back before the check, so it is in place again whether or not the
  // check fails.
  qInstallMessageHandler(previous);
  EXPECT_EQ(warnings, QStringList()) << "a click prints nothing";
}

TEST(HtmlView, AFileIsDecodedByItsByteOrderMark) {
  const QString text = QStringLiteral("<html><body>M\u00fchle \u2013 512 kg</body></html>");
  const QString path = TestHome() + QStringLiteral("/report.htm");
  // The mark FF FE announces UTF-16LE. utf16() gives the units in the machine's own order, which
  // matches the mark on a little-endian machine, and each unit takes two bytes, hence size() * 2.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  HtmlView view;
  EXPECT_EQ(view.showHtmlFile(path), QueueFileFault::None);
  EXPECT_EQ(view.toPlainText(), QStringLiteral("M\u00fchle \u2013 512 kg"));
  // The report above is still showing at this point, so the empty text afterwards proves that a
  // failed load also clears the view.
  EXPECT_EQ(view.showHtmlFile(path + QStringLiteral(".gone")), QueueFileFault::Gone);
  EXPECT_TRUE(view.toPlainText().isEmpty());
}

// A preview opens its file as the attachment is opened: a named pipe in its place is not
// waited on (the editor would never open), a link is not followed (to the user's key).
TEST(HtmlView, APipeOrALinkInTheFilesPlaceIsNotShown) {
  const QString key = TestHome() + QStringLiteral("/id_ed25519");
  QFile secret(key);
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  // The link's target is valid HTML, so following the link would show its text and fail the test.
  secret.write("<html><body>PRIVATE KEY</body></html>");
  secret.close();
  const QString link = TestHome() + QStringLiteral("/linked.htm");
  const QString pipe = TestHome() + QStringLiteral("/pipe.htm");
  ASSERT_TRUE(QFile::link(key, link));
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& path : {link, pipe}) {
    HtmlView view;
    // Some text is shown first, so that an empty view afterwards means it was cleared.
    view.showHtmlText(QStringLiteral("before"));
    EXPECT_EQ(view.showHtmlFile(path), QueueFileFault::NotPlainFile) << path.toStdString();
    EXPECT_TRUE(view.toPlainText().isEmpty()) << path.toStdString();
  }
}

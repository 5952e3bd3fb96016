/*
 * Tests the transfer functions beneath the dialogs: downloading to a file, running a job's steps,
 * posting the question form and wording the error box. The fixture supplies parameters that trust
 * the test server and a target path. A test puts content on the server, requests it under a path
 * whose prefix selects how the server replies, and compares the result code with what is left in
 * the target file. The error text and form body tests need no server.
 */
#include "internet/InternetJob.h"
#include "internet/QuestionForm.h"

#include "HttpsServer.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

namespace {

// The marker tells a file that cannot be opened, such as a missing one, from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

class InternetJobTest : public HttpsTest {
 protected:
  void SetUp() override {
    HttpsTest::SetUp();
    if (IsSkipped()) return;
    // The server's certificate is made for the test, so without this file downloads end with code
    // 60, as the trust test below shows.
    params_.caFile = server_.caFile();
    target_ = TestHome() + QStringLiteral("/target.ini");
  }

  // The path starts with a slash because address() ends with the port. The default limit is
  // 16,777,216 bytes, well above the content used here, so size matters only where a test passes
  // its own limit.
  NetResult download(const QString& path, qint64 sizeLimit = 1 << 24) {
    return HttpDownloadToFile(params_, server_.address() + path, target_, true, sizeLimit);
  }

  InternetJobParams params_;
  QString target_;
};

TEST_F(InternetJobTest, OnlyACompleteSuccessfulReplyBecomesTheFile) {
  // 38 bytes repeated 40 times, 1520 in all.
  const QByteArray content = QByteArray("[CONTROL]\r\nProgram=Acrefield Manager\r\n").repeated(40);
  server_.put(QStringLiteral("info.ini"), content);
  const struct {
    const char* path;
    int code;
    bool saved;
  } cases[] = {
      {"/info.ini", 0, true},           // the length matches
      {"/nolength/info.ini", 0, true},  // no length announced: the whole transfer is taken
      {"/chunked/info.ini", 0, true},
      {"/short/info.ini", -1, false},   // fewer bytes than announced
      {"/missing.ini", 404, false},     // the error page is not the file
      {"/auth/info.ini", 401, false},   // a login request is a failure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The target starts with older content in each case, so a failed download must leave that file
    // as it was, and a successful one must replace it completely.
    QFile old(target_);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("earlier");
    old.close();
    const NetResult result = download(QString::fromLatin1(c.path));
    EXPECT_EQ(result.code, c.code) << result.message.toStdString();
    EXPECT_EQ(ReadAll(target_), c.saved ? content : QByteArray("earlier"));
  }
  EXPECT_EQ(download(QStringLiteral("/missing.ini")).message, QStringLiteral("Not Found"));
}

// The job states how much it takes: more is refused whether the reply announces it or
// not, and nothing of it is kept.
TEST_F(InternetJobTest, ADownloadOverTheJobsLimitIsRefusedAndKeepsNothing) {
  // With 5000 bytes served, limits of 4999 and 5000 pin the boundary: the limit itself is still
  // allowed.
  const QByteArray content(5000, 'x');
  server_.put(QStringLiteral("big.ini"), content);
  const struct {
    const char* path;
    qint64 limit;
    int code;
  } cases[] = {
      {"/big.ini", 4999, kNetTooLarge},            // announced too long
      {"/nolength/big.ini", 4999, kNetTooLarge},   // found too long as it arrives
      {"/chunked/big.ini", 4096, kNetTooLarge},
      {"/big.ini", 5000, 0},                       // exactly the limit is taken
      {"/nolength/big.ini", 5000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // With no file there beforehand, "(none)" afterwards shows that not even a partial download
    // stayed behind.
    QFile::remove(target_);
    const NetResult result = download(QString::fromLatin1(c.path), c.limit);
    EXPECT_EQ(result.code, c.code) << result.message.toStdString();
    EXPECT_EQ(ReadAll(target_), c.code == 0 ? content : QByteArray("(none)"));
  }
  EXPECT_EQ(download(QStringLiteral("/big.ini"), 1024).message, QStringLiteral("The file is larger than the 1 KB allowed"));
}

TEST_F(InternetJobTest, AServerWhoseCertificateIsNotTrustedIsRefused) {
  server_.put(QStringLiteral("info.ini"), "[CONTROL]\r\n");
  params_.caFile.clear();  // the system's authorities only
  const NetResult result = download(QStringLiteral("/info.ini"));
  EXPECT_EQ(result.code, 60) << result.message.toStdString();  // peer certificate cannot be verified
  EXPECT_FALSE(QFile::exists(target_));
  // Plain http is not spoken at all.
  const NetResult plain = HttpDownloadToFile(params_, QStringLiteral("http://127.0.0.1:1/info.ini"), target_, false, 1 << 24);
  // Code 1, not the 7 of a refused connection, shows that the scheme itself is what was rejected.
  EXPECT_EQ(plain.code, 1) << plain.message.toStdString();  // unsupported protocol
}

TEST_F(InternetJobTest, CancelStopsADownloadBetweenBlocksAndKeepsNothing) {
  server_.put(QStringLiteral("big.bin"), QByteArray(1 << 20, 'x'));  // about a minute at the server's pace
  // download() blocks this thread, so the flag is set from a second one, 300 ms in, while the
  // transfer is running.
  std::thread cancel([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    params_.cancel = 1;
  });
  QElapsedTimer clock;
  clock.start();
  const NetResult result = download(QStringLiteral("/slow/big.bin"));
  // Joined before the checks, because destroying a thread that is still joinable ends the program.
  cancel.join();
  EXPECT_EQ(result.code, -1);
  // Far less than the full transfer would take, so the download must have stopped early. The file
  // is 1 MB, below the default limit, so its size is not the reason.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_FALSE(QFile::exists(target_));
}

TEST_F(InternetJobTest, ARefusedConnectionFailsWhileConnectingWithItsCode) {
  const ClosedLoopbackPort closed;
  params_.url = QStringLiteral("https://127.0.0.1:%1/progupdt/").arg(closed.port());
  bool jobRan = false;
  // Stands in for the real work and records whether it was called; a failed connection must end
  // the steps before the job starts.
  params_.job = [&](InternetJobParams&, int&) {
    jobRan = true;
    return NetResult{};
  };
  const InternetJobOutcome outcome = RunInternetJobSteps(params_);
  EXPECT_FALSE(jobRan);
  // The status stays at the step that failed, and the box text is chosen from it.
  EXPECT_EQ(outcome.status, kNetConnecting);
  EXPECT_EQ(outcome.result.code, 7);
  const QString box = InternetErrorBoxText(outcome.status, outcome.result);
  EXPECT_TRUE(box.startsWith(QStringLiteral("Error connecting to Tarnwick Software website (RC=7, MSG="))) << box.toStdString();
}

TEST(InternetErrorBoxTest, TheStatusChoosesTheBoxAndTheTextIsCut) {
  EXPECT_EQ(InternetErrorBoxText(kNetDownloading, {-1, {}}), QStringLiteral("Error downloading information (RC=-1)"));
  // Submitting shares its wording with downloading, and the server's message is trimmed. In the
  // case above, an empty message leaves out the MSG part altogether.
  EXPECT_EQ(InternetErrorBoxText(kNetSubmitting, {404, QStringLiteral(" Not Found\r\n")}),
            QStringLiteral("Error downloading information (RC=404, MSG=Not Found)"));
  EXPECT_TRUE(InternetErrorBoxText(kNetChecking, {-1, {}}).isEmpty());  // the job showed its own
  EXPECT_TRUE(InternetErrorBoxText(kNetDone, {-1, {}}).isEmpty());
  // The cut applies to the whole text, prefix included: a message of 400 characters still gives
  // 255.
  EXPECT_EQ(InternetErrorBoxText(kNetConnecting, {6, QString(400, u'x')}).size(), 255);
}

TEST(QuestionFormTest, TheBodyIsAStandardFormInUtf8) {
  const QuestionForm form{QStringLiteral("jo@example.org"), QStringLiteral("Jo Öberg"),
                          QStringLiteral("a+b=c & 100% ü\nnext line")};
  // Escaping works on UTF-8 bytes, so Ö becomes the two escapes %C3%96; a space becomes + and the
  // line feed %0A.
  EXPECT_EQ(QuestionFormBody(form),
            QByteArray("Email1=jo%40example.org&Name=Jo+%C3%96berg&Question=a%2Bb%3Dc+%26+100%25+%C3%BC%0Anext+line"));
}

TEST_F(InternetJobTest, TheQuestionIsPostedAndOnlyTheConfirmationCountsAsSuccess) {
  const QuestionForm form{QStringLiteral("jo@example.org"), QStringLiteral("Jo"), QStringLiteral("a+b=c & 100% ü")};
  params_.url = server_.address() + QStringLiteral("/cgi-bin/question.cgi");
  server_.put(QStringLiteral("reply.html"), "<html><body>Form submission complete</body></html>");
  // The status is passed by reference and moved on by the call, so it is set back before the
  // second post.
  int status = kNetConnecting;
  NetResult result = PostQuestionForm(params_, status, form);
  EXPECT_TRUE(result.ok()) << result.code;
  EXPECT_EQ(status, kNetDone);
  EXPECT_EQ(server_.posted(), QByteArray("application/x-www-form-urlencoded; charset=UTF-8\n") + QuestionFormBody(form));

  // The transfer itself succeeds here, so the -1 comes from the page's text. The status remains at
  // checking, for which InternetErrorBoxText gives an empty text.
  server_.put(QStringLiteral("reply.html"), "<html><body>Form submission failed</body></html>");
  status = kNetConnecting;
  result = PostQuestionForm(params_, status, form);
  EXPECT_EQ(result.code, -1);
  EXPECT_EQ(status, kNetChecking);  // no transfer error: the form tells the user itself
}

}  // namespace

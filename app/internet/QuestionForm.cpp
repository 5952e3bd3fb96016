/*
 * Encodes a support question as a form body, posts it and looks for the confirmation text in the
 * reply. `status` moves from submitting through checking to done, so after a failure it tells
 * which phase the job had reached.
 */
#include "internet/QuestionForm.h"

#include "core/texts/Texts.h"

namespace {

// The start of the reply that is searched for the confirmation.
constexpr int kReplyLimit = 9999;

void AppendFormField(QByteArray& body, const char* name, const QString& value) {
  if (!body.isEmpty()) body += '&';
  body += name;
  body += '=';
  // Blanks are left out of the percent encoding and turned into '+' afterwards; a typed '+' is %2B
  // by then, so "a +b" gives "a+%2Bb".
  body += value.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

}  // namespace

QByteArray QuestionFormBody(const QuestionForm& form) {
  QByteArray body;
  AppendFormField(body, "Email1", form.email);
  AppendFormField(body, "Name", form.name);
  AppendFormField(body, "Question", form.question);
  return body;
}

NetResult PostQuestionForm(InternetJobParams& params, int& status, const QuestionForm& form) {
  status = kNetSubmitting;
  PostJobPercent(params, 33);
  PostJobStatus(params, Text(kTextSubmittingRequestToTarnwickSoftware));
  QByteArray reply;
  const NetResult posted = HttpPostForm(params, params.url, QuestionFormBody(form), &reply, kReplyLimit);
  if (!posted.ok()) return posted;
  status = kNetChecking;
  if (params.cancelled()) return {-1, {}};
  PostJobPercent(params, 66);
  PostJobStatus(params, Text(kTextValidatingResponse));
  if (!reply.contains(kQuestionConfirmation)) return {-1, {}};
  status = kNetDone;
  return {};
}

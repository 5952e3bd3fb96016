// The support question: the form body the maker's question script reads, and the job
// that posts it and checks the script's confirmation.
#pragma once

#include "internet/InternetJob.h"

#include <QByteArray>
#include <QString>

struct QuestionForm {
  QString email;     // at most 50 characters
  QString name;      // at most 50 characters
  QString question;  // at most 3500 characters
};

// "Email1=...&Name=...&Question=..." as application/x-www-form-urlencoded UTF-8: every
// byte but letters, digits and "-._~" is %XX, blanks are "+".
QByteArray QuestionFormBody(const QuestionForm& form);

// What the script answers when it took the question.
inline constexpr char kQuestionConfirmation[] = "Form submission complete";

// The job: posts the form to `params.url` and fails (-1, status "checking") when the
// reply lacks the confirmation.
NetResult PostQuestionForm(InternetJobParams& params, int& status, const QuestionForm& form);

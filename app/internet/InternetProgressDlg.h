// The progress dialog of an Internet job (dialog 1329): the job's title, a status line,
// a percent bar and Cancel. Its worker runs the job's steps and shows the failure in an
// error box owned by the dialog before the dialog ends.
#pragma once

#include "internet/InternetJob.h"

#include "ui/ProgressDlg.h"

class InternetProgressDlg : public ProgressDlg {
  Q_OBJECT

 public:
  InternetProgressDlg(InternetJobParams& params, QWidget* parent);

  void reject() override;  // Cancel, Enter and Escape: the job is told to stop

 private:
  InternetJobParams& params_;
};

// Runs the job modally over `owner`; answers 1 when no step failed (the job may still
// have been cancelled: see params.cancel), else 0.
int RunInternetJob(QWidget* owner, InternetJobParams& params);

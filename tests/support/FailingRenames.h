// A disk that fails every rename and link onto an entry of one name with an input/output
// error, as a disk pulled out or failing does: the test case runs again in a copy of its
// test program into which a small library is loaded first (FailingRenamesLibrary.cpp).
//
//   TEST(Files, OnAFailingDisk) {
//     if (!InCopyFailingRenamesOnto("Dale.db")) return;
//     ... what the copy does ...
//   }
#pragma once

#include "support/RefusedModes.h"

#include <QProcessEnvironment>
#include <QString>

// In the test program: runs the running test case again in such a copy for the name
// `name`, waits for its end (the test fails, with the copy's output, when the copy does)
// and answers false. In the copy: true.
inline bool InCopyFailingRenamesOnto(const QString& name) {
  constexpr char kVariable[] = "ACRE_FAILING_RENAME_NAME";
  if (!qEnvironmentVariableIsEmpty(kVariable)) return true;
  QProcessEnvironment environment = EnvironmentPreloading(QStringLiteral("libAcreFailingRenames.so"));
  environment.insert(QString::fromLatin1(kVariable), name);
  RunCaseInCopy(environment);
  return false;
}

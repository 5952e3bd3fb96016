// An environment variable changed for one scope: what a test runs, and the programs it
// starts, see the changed value; the old one is back afterwards.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Sets an environment variable (or, with a null value, removes it) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    if (value)
      qputenv(name, QFile::encodeName(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

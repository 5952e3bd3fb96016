// Programs and processes a test starts end with the test: the test stops them, and when
// the test program itself dies first (a crash, the run's time limit) the kernel kills
// them, so that no server or helper is left running after the run.
#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

class QProcess;

// Has the kernel kill the program `process` starts when the test program ends, however it
// ends. Call before start().
void EndWithTestProgram(QProcess& process);

// For a child made with fork(), called in the child: the same for it, `parent` being the
// process that forked it (or, for a child that its parent forked in a name space of
// processes of its own, the process that forked the parent).
void EndWithParent(pid_t parent);

// Asks the program to end (SIGTERM), kills it when it has not ended after `graceMs`, and
// returns once it has ended. Nothing to do when it is not running.
void StopProcess(QProcess& process, int graceMs = 5000);

// Runs `work` in a child made with fork(), after `prepare` (which may end the child with
// a code of its own, or fork the process that goes on, ending with its code), and answers
// the text it answers; "child failed: <code>" when it did
// not end as it should (101: no child, 102: ended by a signal, 103: its answer could not
// be handed over). The child ends with the test program.
std::string InChildAnswering(const std::function<void()>& prepare, const std::function<std::string()>& work);

// A program that holds a farm as the programs do, for tests that need another process
// holding it: `acre_farm_lock_holder <databases folder/> <farm>` takes the farm's lock
// (TryLockFarm), says how that went on one line ("taken", "in use", "read only",
// "failed: <why>") and, when it took it, holds it until its input ends. Started through a
// link of another name, the kernel names it by that name.
#include "db/farm/FarmLock.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: acre_farm_lock_holder <databases folder/> <farm>\n", stderr);
    return 2;
  }
  FarmLock lock;
  int error = 0;
  QString refusal;
  const FarmLockResult result =
      TryLockFarm(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &lock, &error, &refusal);
  switch (result) {
    case FarmLockResult::Taken: std::puts("taken"); break;
    case FarmLockResult::InUse: std::puts("in use"); break;
    case FarmLockResult::ReadOnly: std::puts("read only"); break;
    case FarmLockResult::KeptBack: std::printf("kept back: %s\n", refusal.toUtf8().constData()); break;
    case FarmLockResult::Failed:
      std::printf("failed: %s\n", FarmLockFailedText(QString::fromLocal8Bit(argv[2]), error, refusal).toUtf8().constData());
      break;
  }
  std::fflush(stdout);
  if (result != FarmLockResult::Taken) return 1;
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

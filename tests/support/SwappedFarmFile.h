// Another member of an office's group folder (kOtherUser, in a child process of its own)
// moves a farm's database aside while the farm is open and puts another file at its
// name: a link to a farm of this user's elsewhere, or a farm of its own. A second open
// of the farm must reach neither; the test says what the refusal names (`said`, after
// the path) and puts the farm back.
#pragma once

#include "support/NewFarmFile.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

struct FarmFileSwap {
  const char* what;
  const char* said;
  bool link;  // a link to this user's farm, else the other member's own farm
};
inline constexpr FarmFileSwap kFarmFileSwaps[] = {
    {"a link to this user's own farm", " is a symbolic link", true},
    {"a farm of the other member's", " is not the file", false},
};

// As the other member: moves the farm's database `farm` to `aside`, and puts at its name a
// link to `own` or the file `others`. False when it could not.
inline bool SwapFarmFile(const FarmFileSwap& swap, const QString& farm, const QString& aside, const QString& own,
                         const QString& others) {
  const QByteArray name = QFile::encodeName(farm);
  const QByteArray asideName = QFile::encodeName(aside);
  const QByteArray put = QFile::encodeName(swap.link ? own : others);
  return AsOtherUser([&] {
           if (::rename(name.constData(), asideName.constData()) != 0) return 1;
           return (swap.link ? ::symlink(put.constData(), name.constData()) : ::rename(put.constData(), name.constData())) ==
                          0
                      ? 0
                      : 1;
         }) == 0;
}

// The farm's database back under its name, the other member's farm back at `others`.
inline bool PutFarmFileBack(const QString& farm, const QString& aside, const QString& others) {
  const QByteArray name = QFile::encodeName(farm);
  struct stat entry {};
  if (::lstat(name.constData(), &entry) != 0) return false;
  const bool cleared = S_ISREG(entry.st_mode) ? ::rename(name.constData(), QFile::encodeName(others).constData()) == 0
                                              : ::unlink(name.constData()) == 0;
  return cleared && ::rename(QFile::encodeName(aside).constData(), name.constData()) == 0;
}

// What the swaps put at a farm's name, made ready: a farm of this user's in a folder of
// this user's alone (Documents/`personalName` in the test's home), the other member's own
// farm beside the farms in `databases` (a folder ending in '/'), and the name the farm's
// database is moved aside to there.
struct FarmFileSwapSources {
  QString personal;
  QString others;
  QString aside;
};
inline FarmFileSwapSources MakeFarmFileSwapSources(const QString& databases,
                                                   const QString& personalName = QStringLiteral("Personal.db")) {
  FarmFileSwapSources made{TestHome() + QStringLiteral("/Documents/") + personalName,
                           databases + QStringLiteral(".others.db"), databases + QStringLiteral(".aside.db")};
  EXPECT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/Documents")));
  EXPECT_TRUE(CopyNewFarmFile(made.personal));
  EXPECT_EQ(::chmod(QFile::encodeName(made.personal).constData(), 0600), 0);
  EXPECT_TRUE(CopyNewFarmFile(made.others));
  EXPECT_EQ(::chown(QFile::encodeName(made.others).constData(), kOtherUser, kOtherUser), 0);
  return made;
}

// A folder on a file system such as a USB stick has: no hard links, no rename flags, no
// modes or owners of its own (every entry shows as the mounting user's, folders 0755 and
// files 0644), no extended attributes, no unnamed files, names told apart without regard
// to case. exFAT through FUSE, as a desktop without the kernel's driver mounts a stick,
// and where the kernel has them its own exfat and vfat. A stick is mounted once per test
// program, when a test first asks for it, and unmounted when the program ends, however
// it ends (a small keeper, usb-stick.sh, waits for that).
//
//   TEST(Files, OnAStick) {
//     const UsbStick& stick = MountedUsbStick(StickKind::FuseExfat);
//     if (!stick.mounted()) GTEST_SKIP() << stick.why;
//     ... work in a folder of its own below stick.folder ...
//   }
#pragma once

#include <QString>

#include <gtest/gtest.h>

enum class StickKind { FuseExfat, KernelExfat, KernelVfat };

struct UsbStick {
  StickKind kind = StickKind::FuseExfat;
  QString folder;  // where it is mounted, without a final '/'; empty when it is not
  QString why;     // why it is not: the machine has no such file system, or mounting failed
  bool mounted() const { return !folder.isEmpty(); }
};

// The stick of that kind, mounted at the first call.
const UsbStick& MountedUsbStick(StickKind kind);

// Its name in test names and messages: "FuseExfat" ...
const char* StickKindName(StickKind kind);

// The name of each case of a test run on several kinds.
inline std::string StickKindCaseName(const testing::TestParamInfo<StickKind>& info) {
  return StickKindName(info.param);
}

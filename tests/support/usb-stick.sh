#!/usr/bin/env bash
# Keeps a file system such as a USB stick has mounted for a test program (UsbStick.h).
#   usb-stick.sh KIND IMAGE FOLDER
# KIND: fuse-exfat (exFAT through FUSE, as a desktop without the kernel's driver mounts
# a stick), exfat or vfat (the kernel's own). Makes the file system in the file IMAGE
# and mounts it at FOLDER, every entry shown as the mounting user's, folders 0755 and
# files 0644, as a desktop shows a stick to its user. Prints "mounted", or
# "unavailable: <why>" and ends. Once mounted it waits until its standard input ends
# (the test program ended, however it ended), then unmounts and removes IMAGE.
set -u
kind=$1 image=$2 folder=$3

unavailable() {
  echo "unavailable: $*"
  rm -f "$image"
  exit 0
}

case $kind in
  fuse-exfat)
    [ -c /dev/fuse ] || unavailable "this machine has no /dev/fuse"
    command -v mount.exfat-fuse >/dev/null || unavailable "mount.exfat-fuse is not installed (Debian: exfat-fuse)"
    mkfs=(mkfs.exfat)
    ;;
  exfat | vfat)
    grep -qw "$kind" /proc/filesystems || unavailable "this kernel has no $kind file system (/proc/filesystems)"
    if [ "$kind" = exfat ]; then mkfs=(mkfs.exfat); else mkfs=(mkfs.vfat -F 32); fi
    ;;
  *) unavailable "no such kind of stick: $kind" ;;
esac
command -v "${mkfs[0]}" >/dev/null || unavailable "${mkfs[0]} is not installed"
[ "$(id -u)" = 0 ] || unavailable "mounting needs the administrator"

truncate -s 256M "$image" || unavailable "no image file at $image"
made=$("${mkfs[@]}" "$image" 2>&1) || unavailable "${mkfs[0]} failed: $made"
# The FUSE driver takes only a block device. A machine without a device manager (a
# container) may lack the node of the free loop device the kernel names, and test
# programs running at once may be handed the same one: the node is made where it is
# missing, and another device is asked for while the one named is taken meanwhile.
attach_loop() {
  local tries device number why
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    device=$(losetup --find 2>&1) || { why=$device; break; }
    number=${device#/dev/loop}
    [ -b "$device" ] || mknod -m 0660 "$device" b 7 "$number" 2>/dev/null || [ -b "$device" ] || {
      why="no node $device"
      continue
    }
    if why=$(losetup "$device" "$image" 2>&1); then
      loop=$device
      return 0
    fi
  done
  unavailable "no loop device: $why"
}
attach_loop
options=dmask=0022,fmask=0133
if [ "$kind" = fuse-exfat ]; then
  mounted=$(mount.exfat-fuse -o "$options" "$loop" "$folder" 2>&1)
else
  mounted=$(mount -t "$kind" -o "$options" "$loop" "$folder" 2>&1)
fi
if [ $? -ne 0 ]; then
  losetup -d "$loop"
  unavailable "mounting $kind failed: $mounted"
fi

echo mounted
cat >/dev/null
# A process of the test program's may still be ending: the folder goes once it is free.
umount "$folder" 2>/dev/null || umount --lazy "$folder"
# The file system's driver lets go of the device as it ends, a moment after the unmount:
# the device is detached once it is free, not left attached to a removed image.
for tries in $(seq 100); do
  losetup -d "$loop" 2>/dev/null && break
  losetup "$loop" >/dev/null 2>&1 || break
  sleep 0.1
done
rm -f "$image"

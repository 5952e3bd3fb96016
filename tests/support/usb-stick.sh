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
# The FUSE driver takes only a block device.
loop=$(losetup --find --show "$image" 2>&1) || unavailable "no loop device: $loop"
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
losetup -d "$loop" 2>/dev/null
rm -f "$image"

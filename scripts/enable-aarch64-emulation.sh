#!/usr/bin/env bash
# Lets this x86-64 machine run AArch64 Linux programs directly: registers qemu-user with the
# kernel's binfmt_misc, so that a test that starts the program (fork and exec, fexecve
# included) runs the AArch64 build as it would on an ARM machine. Needs root; does nothing
# when the registration is already there. Flags: O hands the program to qemu as an open
# descriptor (fexecve and programs an ordinary user may run but not read), F opens qemu now.
set -euo pipefail
misc=/proc/sys/fs/binfmt_misc
if [ ! -e "$misc/register" ]; then
  mount -t binfmt_misc binfmt_misc "$misc"
fi
if [ ! -e "$misc/qemu-aarch64" ]; then
  magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
  mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-aarch64:M::$magic:$mask:/usr/bin/qemu-aarch64:OF" > "$misc/register"
fi
echo "AArch64 programs run under $(head -2 "$misc/qemu-aarch64" | tail -1)"

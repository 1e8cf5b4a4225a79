#!/usr/bin/python3
"""Times one lrzsz transfer between sz and rz as Debian ships them, each on its own tty end.

    lrzsz_pair.py zmodem|xmodem-1k FILE INTO_FOLDER [TTY_SZ TTY_RZ]

Without tty paths the two run on the two sides of one new pty (sz on the master, rz on the raw
slave); with them, each opens its tty (the two ends of the benchmark's line relay). Prints
"wall_seconds cpu_seconds" (CPU of sz and rz together) and exits 0 when rz wrote a file equal
to FILE. Gives up after $LRZSZ_LIMIT seconds (default 120) and reports failure."""
import filecmp
import os
import pty
import resource
import subprocess
import sys
import termios
import time
import tty


def main():
    mode, source, folder = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    limit = float(os.environ.get("LRZSZ_LIMIT", "120"))
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(source))
    if os.path.exists(target):
        os.remove(target)
    if len(sys.argv) > 5:
        sender_end = os.open(sys.argv[4], os.O_RDWR | os.O_NOCTTY)
        receiver_end = os.open(sys.argv[5], os.O_RDWR | os.O_NOCTTY)
    else:
        sender_end, receiver_end = pty.openpty()
    for end in (sender_end, receiver_end):
        tty.setraw(end)
        termios.tcflush(end, termios.TCIOFLUSH)  # nothing left over from an earlier transfer
    if mode == "zmodem":
        send, receive = ["sz", "-q", "-b", source], ["rz", "-q", "-b", "-y"]
    else:
        send, receive = ["sz", "-q", "-b", "--xmodem", "-k", source], ["rz", "-q", "-b", "--xmodem", "-y", os.path.basename(target)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    quiet = subprocess.DEVNULL
    receiver = subprocess.Popen(receive, stdin=receiver_end, stdout=receiver_end, stderr=quiet, cwd=folder)
    sender = subprocess.Popen(send, stdin=sender_end, stdout=sender_end, stderr=quiet, cwd=folder)
    ok = True
    for process in (sender, receiver):
        try:
            process.wait(timeout=max(0.1, limit - (time.monotonic() - start)))
        except subprocess.TimeoutExpired:
            ok = False
            sender.kill()
            receiver.kill()
            process.wait()
    sender.wait()
    receiver.wait()
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    os.close(sender_end)
    os.close(receiver_end)
    ok = ok and sender.returncode == 0 and os.path.exists(target) and filecmp.cmp(source, target, shallow=False)
    print(f"{wall:.6f} {cpu:.6f}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

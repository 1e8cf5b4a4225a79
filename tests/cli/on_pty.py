"""Runs a program on a pty of a given width and records everything it writes.

on_pty.py OUTPUT COLUMNS INTERRUPT PROGRAM ARGS...
  INTERRUPT: empty, or SIGNAL:FILE to send SIGINT or SIGTERM to the program once FILE holds
  some bytes (a transfer half-way), SIGNAL:% to send it once the program's progress bar shows
  a share from 1 to 89 %, or SIGNAL:@SECONDS to send it after that time. Exits with the
  program's exit status (128 + signal when a signal ended it).
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

output, columns, interrupt, program, arguments = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(program, [program] + arguments)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
signal_name, _, part = interrupt.partition(":")
sent = not interrupt
started = time.monotonic()
deadline = started + 60
after = float(part[1:]) if part.startswith("@") else None
data = b""
while True:
    if after is not None:
        due = time.monotonic() - started >= after
    elif part == "%":
        due = re.search(rb" ([1-9]|[1-8][0-9])% \[", data) is not None
    else:
        due = os.path.exists(part) and os.path.getsize(part) > 0
    if not sent and due:
        os.kill(pid, getattr(signal, "SIG" + signal_name))
        sent = True
    if not sent and time.monotonic() > deadline:
        os.kill(pid, signal.SIGKILL)
        sent = True
    ready, _, _ = select.select([fd], [], [], 0.01)
    if not ready:
        continue
    try:
        chunk = os.read(fd, 65536)
    except OSError:  # EIO: the child closed its side
        break
    if not chunk:
        break
    data += chunk
_, wait_status = os.waitpid(pid, 0)
open(output, "wb").write(data)
sys.exit(os.waitstatus_to_exitcode(wait_status) if os.WIFEXITED(wait_status) else 128 + os.WTERMSIG(wait_status))

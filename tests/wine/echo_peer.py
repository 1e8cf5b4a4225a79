#!/usr/bin/env python3
"""A native serial peer for the wine tests: serves on a new pty and answers every byte with
the same byte. Writes the pty path to the file named by its argument once it serves.
Usage: echo_peer.py READY-FILE"""
import os
import pty
import sys
import tty

master, slave = pty.openpty()
tty.setraw(slave)
# The peer keeps the slave open itself, so the pty survives the program's open and close.
ready = sys.argv[1]
with open(ready + ".part", "w") as out:
    out.write(os.ttyname(slave) + "\n")
os.rename(ready + ".part", ready)
while True:
    data = os.read(master, 4096)
    os.write(master, data)

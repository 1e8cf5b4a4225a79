#!/usr/bin/env python3
"""Seeds of terminal_side_fuzz from a termsim exchange log (termsim --log).

    seeds_from_log.py LOG OUTDIR

For each command in the log, the bytes the terminal sent (T->PC lines, in order) become two
seeds: one over USB and one over serial (where each command opens with the 'C' handshake's
echo). A seed is the fuzz target's input: the link byte, the command's number in the target's
order, then the terminal's bytes. Data the log shortens ("... (N bytes)") is filled with zeros
to its length. One seed per command letter and link: the first exchange of each.

fuzz/corpus/terminal_side_fuzz came from one session of the termlink tool against
`termsim --usb DIR --log --block-size 256`: clock, put, ls, get, run, clock set, info (machine
and system, read and --set), stat, rm, ls --deleted, restore, purge, rm --complete, mem write,
mem read, records get, records put.
"""
import os
import re
import sys

# The fuzz target's command order (kCommands in terminal_side_fuzz.cpp), by command letter.
ORDER = "BE7AH0G1245F3Q6D@9IP"
SHORTENED = re.compile(r"\.\.\. \((\d+) bytes\)")


def terminal_bytes(hex_text):
    shortened = SHORTENED.search(hex_text)
    cells = re.findall(r"\b[0-9a-f]{2}\b", SHORTENED.sub("", hex_text.split("  [")[0]))
    data = bytes(int(cell, 16) for cell in cells)
    if shortened:
        data += bytes(int(shortened.group(1)) - len(data))
    return data


def exchanges(lines):
    """(letter, terminal bytes) for each command of the log, in order."""
    letter, stream = None, b""
    for line in lines:
        parts = line.rstrip("\n").split(" ", 4)
        if len(parts) < 4:
            continue
        if parts[2] == "command:":
            if letter is not None:
                yield letter, stream
            letter, stream = parts[1], b""
        elif letter is not None and parts[3] == "T->PC" and len(parts) == 5 and "(nothing)" not in parts[4]:
            stream += terminal_bytes(parts[4])
    if letter is not None:
        yield letter, stream


def main():
    log, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    written = set()
    with open(log, encoding="utf-8", errors="replace") as lines:
        for letter, stream in exchanges(lines):
            if letter not in ORDER or letter in written:
                continue
            written.add(letter)
            number = ORDER.index(letter)
            name = "%02d_%s" % (number, "x%02x" % ord(letter) if not letter.isalnum() else letter)
            with open(os.path.join(outdir, name + "_usb"), "wb") as seed:
                seed.write(bytes([1, number]) + stream)
            with open(os.path.join(outdir, name + "_serial"), "wb") as seed:
                seed.write(bytes([0, number]) + b"C" + stream)
    missing = [letter for letter in ORDER if letter not in written]
    if missing:
        print("seeds_from_log: no exchange for " + " ".join(missing), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())

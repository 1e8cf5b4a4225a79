#!/usr/bin/python3
"""Turns the runs that bench/transfers.sh recorded into Markdown tables of medians.

    transfers_report.py RESULTS RUNS LOAD CORES

RESULTS holds one line per run: CASE WALL PC_CPU FAR_CPU FAILED BYTES, CASE being
link/size/direction/contender (the contender may hold spaces)."""
import statistics
import sys
from collections import defaultdict

SIZES = {"64k": 64 << 10, "1m": 1 << 20, "8m": 8 << 20}
SIZE_NAMES = {"64k": "64 KiB", "1m": "1 MiB", "8m": "8 MiB"}
LINE_BYTES_PER_S = 115200 / 10  # 8N1: ten bits a byte
MIB = float(1 << 20)


def load(path):
    runs = defaultdict(list)
    with open(path) as results:
        for line in results:
            fields = line.split()
            if len(fields) < 6:
                continue
            *name, wall, pc, far, failed, moved = fields
            runs[" ".join(name)].append((float(wall), float(pc), float(far), int(failed), int(moved)))
    return runs


class Case:
    def __init__(self, runs, size_bytes):
        done = [r for r in runs if not r[3]]
        self.failed = len(runs) - len(done)
        self.count = len(runs)
        timed = runs  # failed runs stay in: a stall is what the user waits for
        self.wall = statistics.median(r[0] for r in timed) if timed else float("nan")
        moved = statistics.median(r[4] for r in done) if done and done[0][4] else size_bytes
        self.bytes = moved
        self.mbps = moved / self.wall / 1e6 if self.wall > 0 else 0.0
        mib = moved / MIB
        self.pc_per_mib = statistics.median(r[1] for r in done) / mib if done else float("nan")
        self.far_per_mib = statistics.median(r[2] for r in done) / mib if done else float("nan")

    def failures(self):
        return f" ({self.failed} of {self.count} failed)" if self.failed else ""


def ms(seconds):
    return f"{seconds * 1000:.0f}" if seconds >= 1 else f"{seconds * 1000:.1f}"


def main():
    runs, count, load_avg, cores = load(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    case = lambda name, size: Case(runs.get(name, []), SIZES[size])
    print(f"Medians of {count} runs, interleaved; {cores} cores; load average at the end {load_avg}.\n")

    print("| Link | Size | Direction | termlink ms | MB/s | raw loop ms | MB/s | termlink / raw | "
          "lrzsz ZMODEM ms | CPU ms/MiB library + termsim | CPU ms/MiB raw PC + far end |")
    print("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for link in ("pty", "usb"):
        for size in SIZES:
            for direction in ("download", "upload"):
                lib = case(f"{link}/{size}/{direction}/termlink", size)
                raw = case(f"{link}/{size}/{direction}/raw", size)
                zmodem = runs.get(f"{link}/{size}/{direction}/lrzsz ZMODEM")
                lz = Case(zmodem, SIZES[size]) if zmodem else None
                lz_text = f"{ms(lz.wall)}{lz.failures()}" if lz else ""
                print(f"| {link} | {SIZE_NAMES[size]} | {direction} | {ms(lib.wall)}{lib.failures()} | {lib.mbps:.2f} | "
                      f"{ms(raw.wall)}{raw.failures()} | {raw.mbps:.2f} | {100 * raw.wall / lib.wall:.1f} % | {lz_text} | "
                      f"{1000 * lib.pc_per_mib:.0f} + {1000 * lib.far_per_mib:.0f} | "
                      f"{1000 * raw.pc_per_mib:.0f} + {1000 * raw.far_per_mib:.0f} |")

    print("\nPaced line, 115200 8N1 (11,520 bytes/s), 64 KiB:\n")
    print("| Contender | Direction | ms | % of line rate | % of the raw loop |")
    print("|---|---|---:|---:|---:|")
    raws = {d: case(f"paced/64k/{d}/raw", "64k") for d in ("download", "upload")}
    for name in ("termlink", "raw", "lrzsz ZMODEM", "lrzsz XMODEM-1K"):
        for direction in ("download", "upload"):
            key = f"paced/64k/{direction}/{name}"
            if key not in runs:
                continue
            c = case(key, "64k")
            line_pct = 100 * SIZES["64k"] / LINE_BYTES_PER_S / c.wall
            label = "raw loop" if name == "raw" else name
            print(f"| {label} | {direction} | {ms(c.wall)}{c.failures()} | {line_pct:.2f} % | "
                  f"{100 * raws[direction].wall / c.wall:.2f} % |")

    print("\nFleet of USB terminals, 1 MiB sent and fetched back per round, every byte compared:\n")
    print("| Terminals (threads) | MiB moved | s | MB/s | vs one terminal | CPU ms/MiB library | "
          "CPU ms/MiB termsim | failed transfers |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    one = case("fleet/1m/1 terminal/termlink", "1m")
    for label, key in (("1", "fleet/1m/1 terminal/termlink"), ("8", "fleet/1m/8 terminals/termlink")):
        c = case(key, "1m")
        failed = sum(1 for r in runs.get(key, []) if r[3])
        print(f"| {label} | {c.bytes / MIB:.0f} | {c.wall:.2f} | {c.mbps:.2f} | {c.mbps / one.mbps:.2f}× | "
              f"{1000 * c.pc_per_mib:.1f} | {1000 * c.far_per_mib:.1f} | {failed} of {c.count} runs |")


if __name__ == "__main__":
    main()

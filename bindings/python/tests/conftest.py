"""Shared fixtures: the package under test, and simulated terminals (termsim) to talk to.

The library comes from TERMLINK_LIBRARY and the simulator from TERMSIM (the ctest entry sets
both); by default the native build of this tree. Every test starts with no terminal at all:
COM1 to COM9 name nothing and the USB folder is empty, so no test touches a real port.
"""

import os
import pathlib
import re
import subprocess
import sys
import time

import pytest

BINDING = pathlib.Path(__file__).resolve().parents[1]
TREE = BINDING.parents[1]
sys.path.insert(0, str(BINDING))

os.environ.setdefault("TERMLINK_LIBRARY", str(TREE / "build/native/bin/termlink.so"))
TERMSIM = os.environ.get("TERMSIM", str(TREE / "build/native/bin/termsim"))

READY_SECONDS = 10
LOG_SECONDS = 5


class Simulator:
    """One termsim process: `count` terminals on ptys (COM<port>, COM<port+1>, ...) or in USB
    device folders, their files kept in a store folder, every exchange step in a log."""

    def __init__(self, folder, kind, count, port, options, store=None):
        self.kind = kind
        self.count = count
        self.store = store or folder / "store"
        self.log_path = folder / "termsim.log"
        ready = folder / "ready"
        command = [TERMSIM]
        if kind == "serial":
            command += ["--serial", "--port", str(port)]
        else:
            self.usb_root = folder / "usb"
            command += ["--usb", str(self.usb_root)]
        command += ["--count", str(count), "--store", str(self.store), "--ready-file", str(ready), "--log"]
        command += list(options)
        self._log_file = open(self.log_path, "wb")
        self._process = subprocess.Popen(command, stdout=self._log_file, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + READY_SECONDS
        while not (ready.exists() and ready.read_text().count("\n") >= count):
            if self._process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"termsim did not start: {self.log_path.read_text(errors='replace')}")
            time.sleep(0.05)
        self.paths = ready.read_text().splitlines()

    def stop(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._log_file.close()

    def log(self):
        return self.log_path.read_text(errors="replace").splitlines()

    def wait_for_log(self, pattern):
        """The first log line matching pattern (a regular expression), waiting for termsim to
        write it: it logs a step as it happens, and the PC's call may return first."""
        deadline = time.monotonic() + LOG_SECONDS
        while True:
            for line in self.log():
                if re.search(pattern, line):
                    return line
            if time.monotonic() > deadline:
                raise AssertionError(f"no termsim log line matches {pattern!r}:\n" + "\n".join(self.log()[-20:]))
            time.sleep(0.05)

    def commands(self):
        """The command lines of the log ("term-00 1 command: file download")."""
        return [line for line in self.log() if " command: " in line]

    def store_of(self, index=0):
        """The folder holding the files of USB terminal index (of several), or of the one terminal."""
        return self.store / f"term-{index:02d}" if self.count > 1 else self.store


def stored_name(name):
    """The file name under which termsim's store keeps a terminal file: its GBK bytes."""
    return os.fsdecode(name.encode("gbk", "surrogateescape"))


@pytest.fixture(autouse=True)
def no_terminals(tmp_path, monkeypatch):
    """No port and no USB terminal, unless a test starts a simulator."""
    for n in range(1, 10):
        monkeypatch.setenv(f"TERMLINK_COM{n}", str(tmp_path / "no-such-port"))
    empty = tmp_path / "no-usb"
    empty.mkdir()
    monkeypatch.setenv("TERMLINK_USB_DIR", str(empty))
    monkeypatch.chdir(tmp_path)


@pytest.fixture
def start_terminal(tmp_path, monkeypatch):
    """start_terminal(kind="usb"|"serial", count=1, port=1, options=(), store=None) -> Simulator,
    with the environment pointing the library at it; stopped after the test. store: a folder
    of files the terminal starts with (and keeps its changes in)."""
    started = []

    def start(kind="usb", count=1, port=1, options=(), store=None):
        folder = tmp_path / f"termsim-{len(started)}"
        folder.mkdir()
        simulator = Simulator(folder, kind, count, port, options, store)
        started.append(simulator)
        if kind == "serial":
            for index, path in enumerate(simulator.paths):
                monkeypatch.setenv(f"TERMLINK_COM{port + index}", path)
        else:
            monkeypatch.setenv("TERMLINK_USB_DIR", str(simulator.usb_root))
        return simulator

    yield start
    for simulator in started:
        simulator.stop()


@pytest.fixture
def usb(start_terminal):
    """One USB terminal with termsim's default contents."""
    return start_terminal("usb")


@pytest.fixture
def serial(start_terminal):
    """One terminal on COM1 with termsim's default contents."""
    return start_terminal("serial")

"""Files on the terminal: names as str in and out (GBK on the wire), lists as FileInfoRecord
values, the recycle bin, and what failed transfers leave behind."""

import datetime
import os

import pytest

from conftest import stored_name
from termlink import FileInfoRecord, Terminal, TerminalError

# termsim's fixed clock, the date of every file it stores.
SIMULATOR_CLOCK = datetime.datetime(2024, 6, 1, 8, 0, 0)


def test_a_gbk_name_travels_as_gbk_and_comes_back_as_str(usb, tmp_path):
    content = bytes(range(256)) * 12  # 3072 bytes: three blocks of 1024
    (tmp_path / "local.bin").write_bytes(content)
    terminal = Terminal()
    terminal.put_file(tmp_path / "local.bin", "数据.txt")

    # The name field on the wire: the GBK bytes of the name, then zeros.
    usb.wait_for_log(r"1 header PC->T ca fd be dd 2e 74 78 74 00 00")
    assert (usb.store / stored_name("数据.txt")).read_bytes() == content
    expected = FileInfoRecord(
        name="数据.txt",
        size=3072,
        number=1,
        modified=SIMULATOR_CLOCK,
        aux=bytes(6),
        raw_date_time=bytes([24, 6, 1, 8, 0, 0]),
    )
    assert terminal.list_files() == [expected]
    assert terminal.file_info("数据.txt") == expected

    terminal.get_file("数据.txt", tmp_path / "back.bin")
    assert (tmp_path / "back.bin").read_bytes() == content


def test_a_file_over_a_serial_port(serial, tmp_path):
    (tmp_path / "meter.txt").write_bytes(b"0123456789" * 300)
    terminal = Terminal(port=1)
    terminal.put_file(tmp_path / "meter.txt")
    assert [(f.name, f.size) for f in terminal.list_files()] == [("meter.txt", 3000)]
    terminal.get_file("meter.txt", tmp_path / "back.txt")
    assert (tmp_path / "back.txt").read_bytes() == (tmp_path / "meter.txt").read_bytes()
    serial.wait_for_log(r"^COM1 1 header PC->T 6d 65 74 65 72 2e 74 78 74 00")


def test_put_names_the_file_after_the_pc_file_by_default(usb, tmp_path):
    (tmp_path / "Readings.DBF").write_bytes(b"table")
    Terminal().put_file(tmp_path / "Readings.DBF")
    # The terminal keeps names in lower case.
    assert (usb.store / "readings.dbf").read_bytes() == b"table"


def test_a_listed_name_that_is_not_gbk_reaches_the_same_file(start_terminal, tmp_path):
    # A terminal may hold a name whose bytes are no GBK text; passing the listed name back
    # must send those very bytes.
    raw_name = b"\xff\xfe.dat"
    seeded = tmp_path / "seed"
    seeded.mkdir()
    (seeded / os.fsdecode(raw_name)).write_bytes(b"odd")
    simulator = start_terminal("usb", store=seeded)
    terminal = Terminal()
    [record] = terminal.list_files()
    assert record.name.encode("gbk", "surrogateescape") == raw_name
    terminal.get_file(record.name, tmp_path / "odd.dat")
    assert (tmp_path / "odd.dat").read_bytes() == b"odd"
    simulator.wait_for_log(r"2 name PC->T ff fe 2e 64 61 74 00")


def test_the_recycle_bin(usb, tmp_path):
    for name in ("a.txt", "b.txt"):
        (tmp_path / name).write_bytes(name.encode())
    terminal = Terminal()
    terminal.put_file(tmp_path / "a.txt")
    terminal.put_file(tmp_path / "b.txt")

    terminal.delete_file("a.txt")
    assert [f.name for f in terminal.list_files()] == ["b.txt"]
    [deleted] = terminal.list_deleted_files()
    assert (deleted.name, deleted.number) == ("a.txt", 1)
    assert (usb.store / ".recycle" / "00001-a.txt").read_bytes() == b"a.txt"

    terminal.restore_file(deleted.number)
    assert sorted(f.name for f in terminal.list_files()) == ["a.txt", "b.txt"]
    assert terminal.list_deleted_files() == []

    terminal.delete_file("a.txt")
    terminal.remove_from_bin(1)
    assert terminal.list_deleted_files() == []
    assert not (usb.store / ".recycle" / "00001-a.txt").exists()

    terminal.purge_file("b.txt")
    assert terminal.list_files() == [] and terminal.list_deleted_files() == []
    assert not (usb.store / "b.txt").exists()


@pytest.mark.parametrize(
    "what, call, code",
    [
        ("information on a missing file", lambda t: t.file_info("missing.txt"), -100),
        ("restore of a number not in the bin", lambda t: t.restore_file(99), -100),
        ("removal of a number not in the bin", lambda t: t.remove_from_bin(99), -103),
    ],
)
def test_refusals_of_the_terminal(usb, what, call, code):
    with pytest.raises(TerminalError) as raised:
        call(Terminal())
    assert raised.value.code == code, what


@pytest.mark.parametrize("number", [-1, 65536])
def test_file_numbers_beyond_16_bits_are_refused_before_any_call(usb, number):
    with pytest.raises(ValueError):
        Terminal().restore_file(number)
    assert usb.commands() == []


def test_a_failed_fetch_leaves_the_blocks_received_in_the_pc_file(start_terminal, tmp_path):
    simulator = start_terminal("usb", options=["--fault", "2:block#2=silent"])
    (tmp_path / "big.bin").write_bytes(bytes(range(100)) * 30)
    terminal = Terminal()
    terminal.put_file(tmp_path / "big.bin")
    with pytest.raises(TerminalError) as raised:
        terminal.get_file("big.bin", tmp_path / "part.bin")
    assert raised.value.name == "Timeout"
    assert (tmp_path / "part.bin").read_bytes() == (bytes(range(100)) * 30)[:1024]
    simulator.wait_for_log(r"2 block T->PC \(nothing\)  \[fault 2:block#2=silent\]")

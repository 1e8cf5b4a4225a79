"""Clock, program start, information items, memory and data records."""

import datetime

import pytest

import termlink
from termlink import Terminal, TerminalError


def test_the_clock_as_datetime(usb):
    terminal = Terminal()
    assert terminal.get_clock() == datetime.datetime(2024, 6, 1, 8, 0, 0)
    terminal.set_clock(datetime.datetime(2031, 12, 24, 23, 59, 58, 999999))
    # year - 2000, month, day, hour, minute, second; the fraction is dropped.
    usb.wait_for_log(r"7 clock PC->T 1f 0c 18 17 3b 3a$")
    assert terminal.get_clock() == datetime.datetime(2031, 12, 24, 23, 59, 58)


@pytest.mark.parametrize("year", [1999, 2256])
def test_a_year_the_clock_cannot_hold_is_refused_before_any_call(usb, year):
    with pytest.raises(ValueError, match="years 2000 to 2255"):
        Terminal().set_clock(datetime.datetime(year, 1, 1))
    assert usb.commands() == []


def test_a_date_the_terminal_refuses(usb):
    # termsim's clock holds the years 2000 to 2099: it answers the bytes of 2150 with 0xFF.
    with pytest.raises(TerminalError) as raised:
        Terminal().set_clock(datetime.datetime(2150, 12, 31))
    assert raised.value.name == "ProtocolError"


def test_run_sends_the_start_command(usb):
    Terminal().run()
    usb.wait_for_log(r"B command: start program")


def test_items_come_back_as_bytes(usb):
    terminal = Terminal()
    assert terminal.get_system_info(4) == b"TERMSIM V1.00"
    assert terminal.get_machine_info(9) == b"TERMSIM HANDHELD"
    # System item 1 is the disk size, 16777216 as 4 bytes: its zero bytes stay.
    assert terminal.get_system_info(1) == (16777216).to_bytes(4, "little")
    # An item whose last bytes are zero: without size they are dropped, with size kept.
    assert terminal.get_system_info(3, size=4) == bytes(4)
    assert terminal.get_system_info(3) == b""


def test_a_short_item_write_is_padded_with_zeros(usb):
    terminal = Terminal()
    # Machine item 1 is 8 bytes long: the terminal takes 8 bytes whatever the caller passes.
    terminal.set_machine_info(1, b"1234")
    usb.wait_for_log(r"H data PC->T 31 32 33 34 00 00 00 00$")
    assert terminal.get_machine_info(1) == b"1234"
    terminal.set_system_info(2, "系统 9.9")
    assert terminal.get_system_info(2) == "系统 9.9".encode("gbk")


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda t: t.get_machine_info(256), ValueError),
        (lambda t: t.get_system_info(-1), ValueError),
        (lambda t: t.get_system_info(1, size=256), ValueError),
        (lambda t: t.set_machine_info(1, bytes(256)), ValueError),
        (lambda t: t.set_machine_info("1", b""), TypeError),
    ],
)
def test_items_out_of_range_are_refused_before_any_call(usb, call, error):
    with pytest.raises(error):
        call(Terminal())
    assert usb.commands() == []


def test_an_item_the_terminal_lacks(usb):
    with pytest.raises(TerminalError) as raised:
        Terminal().get_machine_info(200)
    assert raised.value.name == "ProtocolError"


def test_memory_written_reads_back(usb):
    terminal = Terminal()
    data = bytes((i * 7) % 256 for i in range(3000))
    terminal.write_memory(3, 0x1000, data)
    assert terminal.read_memory(3, 0x1000, 3000) == data


def test_a_memory_read_returns_what_the_terminal_granted(start_terminal):
    start_terminal("usb", options=["--grant-limit", "600"])
    assert len(Terminal().read_memory(1, 0, 1000)) == 600
    assert Terminal().read_memory(1, 0, 0) == b""


def test_data_records_round_trip(usb, tmp_path):
    records = bytes(range(64)) * 3  # three records of termsim's 64 bytes
    (tmp_path / "out.bin").write_bytes(records)
    terminal = Terminal()
    terminal.put_records(5, 7, tmp_path / "out.bin")
    terminal.get_records(5, 7, tmp_path / "in.bin")
    assert (tmp_path / "in.bin").read_bytes() == records
    terminal.get_records(0, 0, tmp_path / "first.bin")
    assert (tmp_path / "first.bin").read_bytes() == b"record 00000".ljust(64, b"\0")


def test_data_records_of_a_terminal_that_is_not_the_first_are_refused(start_terminal, tmp_path):
    simulator = start_terminal("usb", count=2)
    first, second = termlink.list_terminals()
    with pytest.raises(ValueError, match="first USB terminal"):
        Terminal(selector=second.selector).get_records(0, 1, tmp_path / "none.bin")
    assert not (tmp_path / "none.bin").exists()
    assert simulator.commands() == []
    # The first terminal named by its selector is fine.
    Terminal(selector=first.selector).get_records(0, 1, tmp_path / "two.bin")
    assert (tmp_path / "two.bin").stat().st_size == 128


def test_a_data_file_too_short_raises_file_format_error(usb, tmp_path):
    (tmp_path / "short.bin").write_bytes(bytes(64 * 2 + 32))
    with pytest.raises(TerminalError) as raised:
        Terminal().put_records(0, 2, tmp_path / "short.bin")
    assert (raised.value.name, raised.value.pc_side) == ("FileFormatError", True)

"""Finding terminals: device selectors, the attached USB terminals, the port that answers."""

import pytest

import termlink
from termlink import Terminal, TerminalError


@pytest.mark.parametrize(
    "path, selector",
    [
        ("abc", 56),  # 1 * ('B' - 48) + 2 * ('C' - 48)
        ("ABC", 56),  # case does not matter
        ("x", 1),  # the first byte weighs nothing; a sum of 0 gives 1
        ("", 1),
        ("00", 1),
        ("a--", -9),  # the sum may be negative
    ],
)
def test_hash_device_name(path, selector):
    assert termlink.hash_device_name(path) == selector


def test_list_terminals_gives_each_usb_terminal_with_its_selector(start_terminal):
    simulator = start_terminal("usb", count=2)
    listed = termlink.list_terminals()
    assert [entry.path for entry in listed] == simulator.paths
    assert [entry.port for entry in listed] == [255, 255]
    assert [entry.selector for entry in listed] == [termlink.hash_device_name(p) for p in simulator.paths]


def test_list_terminals_is_empty_without_terminals():
    assert termlink.list_terminals() == []


def test_a_terminal_picked_by_selector_or_path_is_that_terminal(start_terminal, tmp_path):
    simulator = start_terminal("usb", count=2)
    (tmp_path / "two.txt").write_bytes(b"second")
    second = termlink.list_terminals()[1]
    Terminal(selector=second.path).put_file(tmp_path / "two.txt")
    assert (simulator.store_of(1) / "two.txt").read_bytes() == b"second"
    assert not (simulator.store_of(0) / "two.txt").exists()
    assert [f.name for f in Terminal(selector=second.selector).list_files()] == ["two.txt"]
    assert Terminal().list_files() == []


def test_a_selector_that_no_terminal_has_raises_no_device(usb):
    with pytest.raises(TerminalError) as raised:
        Terminal(selector=12345).list_files()
    assert raised.value.code == -107
    assert usb.commands() == []


@pytest.mark.parametrize("kind, port", [("usb", 255), ("serial", 1)])
def test_check_port_finds_usb_first_then_com1(start_terminal, kind, port):
    start_terminal(kind)
    assert termlink.check_port() == port


def test_check_port_without_a_terminal_raises_no_device():
    with pytest.raises(TerminalError) as raised:
        termlink.check_port()
    assert raised.value.name == "NoDevice"

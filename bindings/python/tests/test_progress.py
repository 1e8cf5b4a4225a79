"""Progress of transfers, reported to a callable with the percentage."""

import threading

import pytest

import termlink
from termlink import Terminal, TerminalError, progress


def three_blocks(tmp_path, name="three.bin"):
    path = tmp_path / name
    path.write_bytes(bytes(3000))  # blocks of 1024, 1024 and 952 bytes
    return path


# Each transfer starts with 0, then reports each new percentage of the bytes moved.
@pytest.mark.parametrize(
    "what, call, percentages",
    [
        ("put", lambda t, p, r: t.put_file(p, progress=r), [0, 34, 68, 100]),
        ("get", lambda t, p, r: t.get_file("three.bin", p.with_name("back.bin"), progress=r), [0, 34, 68, 100]),
        ("list", lambda t, p, r: t.list_files(progress=r), [0, 100]),
        ("memory", lambda t, p, r: t.write_memory(0, 0, bytes(2048), progress=r), [0, 50, 100]),
        ("records", lambda t, p, r: t.get_records(0, 3, p.with_name("r.bin"), progress=r), [0, 25, 50, 75, 100]),
    ],
)
def test_percentages_of_each_transfer(usb, tmp_path, what, call, percentages):
    terminal = Terminal()
    path = three_blocks(tmp_path)
    terminal.put_file(path)
    seen = []
    call(terminal, path, seen.append)
    assert seen == percentages, what


def test_the_second_of_two_usb_terminals_reports_the_same(start_terminal, tmp_path):
    # With a non-zero selector the library calls the form that also passes the selector.
    start_terminal("usb", count=2)
    second = termlink.list_terminals()[1]
    seen = []
    Terminal(selector=second.selector).put_file(three_blocks(tmp_path), progress=seen.append)
    assert seen == [0, 34, 68, 100]


def test_the_callback_is_gone_after_its_call(usb, tmp_path):
    terminal = Terminal()
    seen = []
    terminal.put_file(three_blocks(tmp_path), progress=seen.append)
    terminal.put_file(three_blocks(tmp_path, "other.bin"))
    terminal.list_files()
    assert seen == [0, 34, 68, 100]


def test_an_exception_of_the_callback_is_raised_after_the_transfer(usb, tmp_path):
    def refuse(percent):
        if percent == 34:
            raise KeyError("stop")

    with pytest.raises(KeyError):
        Terminal().put_file(three_blocks(tmp_path), progress=refuse)
    # The transfer could not be stopped half-way: it ran to its end.
    assert (usb.store / "three.bin").stat().st_size == 3000


def test_a_progress_that_is_not_callable_is_refused_before_any_call(usb, tmp_path):
    with pytest.raises(TypeError):
        Terminal().put_file(three_blocks(tmp_path), progress=[])
    assert usb.commands() == []


def test_the_thread_selector_follows_the_usb_links_opened(start_terminal, tmp_path):
    # The callback form follows the selector of the last USB link opened on the thread, also
    # for later serial links; links that do not open leave it as it was.
    start_terminal("usb", count=2)
    start_terminal("serial", port=1)
    second = termlink.list_terminals()[1].selector
    steps = [
        (lambda: Terminal().list_files(), 0),
        (lambda: Terminal(selector=second).list_files(), second),
        (lambda: Terminal(port=1).list_files(), second),
        (lambda: Terminal(selector=777).list_files(), second),  # no such terminal
        (lambda: Terminal().get_records(0, 0, tmp_path / "r.bin"), 0),
        (lambda: Terminal(selector=second).run(), second),
        (lambda: termlink.check_port(), 0),
    ]
    for index, (step, selector) in enumerate(steps):
        try:
            step()
        except TerminalError:
            pass
        assert progress.thread_selector() == selector, f"step {index}"


def test_threads_drive_their_own_terminals(start_terminal, tmp_path):
    simulator = start_terminal("usb", count=2)
    terminals = termlink.list_terminals()
    seen = {}
    failures = []

    def send(index):
        try:
            path = three_blocks(tmp_path, f"from-{index}.bin")
            seen[index] = []
            Terminal(selector=terminals[index].selector).put_file(path, progress=seen[index].append)
        except Exception as error:  # reported by the main thread
            failures.append(error)

    threads = [threading.Thread(target=send, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
    assert failures == []
    assert seen == {0: [0, 34, 68, 100], 1: [0, 34, 68, 100]}
    for index in range(2):
        assert [p.name for p in simulator.store_of(index).iterdir() if p.is_file()] == [f"from-{index}.bin"]

"""Result codes: the library's GBK messages as str, and the one exception of every failure."""

import pickle

import pytest

import termlink
from termlink import ResultCode, Terminal, TerminalError


@pytest.mark.parametrize(
    "code, name, message",
    [
        (0, "Ok", "操作成功"),
        (-100, "InvalidParameter", "无效的参数"),
        (-104, "FileOpenError", "文件打开错误"),
        (-107, "NoDevice", "设备不存在"),
        (5, "Unknown", "未知错误,代码:5"),
        # The longest message the library writes: it must come back whole.
        (-2147483648, "Unknown", "未知错误,代码:-2147483648"),
    ],
)
def test_messages_are_decoded_from_gbk(code, name, message):
    assert termlink.error_message(code) == message
    assert termlink.code_name(code) == name


def test_every_named_code_has_its_own_message():
    messages = {code: termlink.error_message(code) for code in ResultCode if code != ResultCode.LegacyUnavailable}
    assert len(set(messages.values())) == len(messages)
    assert not any(text.startswith("未知错误") for text in messages.values())


def test_a_port_that_names_nothing_raises_no_device():
    with pytest.raises(OSError) as raised:  # TerminalError is an OSError, as pyserial's errors are
        Terminal(port=7).get_clock()
    error = raised.value
    assert isinstance(error, TerminalError)
    assert (error.code, error.name, error.message, error.pc_side) == (-107, "NoDevice", "设备不存在", False)
    sentence = "No terminal: the port cannot be opened, or no USB terminal matches."
    assert (error.errno, error.strerror, error.sentence) == (-107, f"NoDevice: {sentence}", sentence)
    assert str(error) == f"[Errno -107] NoDevice: {sentence}"
    # It survives a trip through pickle (to another process), with its texts.
    copy = pickle.loads(pickle.dumps(error))
    assert (copy.code, copy.name, copy.message, copy.strerror) == (error.code, error.name, error.message, error.strerror)


@pytest.mark.parametrize(
    "code, name, sentence",
    [
        (0, "Ok", "The operation completed."),
        (-104, "FileOpenError", "A PC file cannot be opened or created."),
        (-120, "LegacyUnavailable", "The older library, or its entry, that would serve this call is not installed."),
        (5, "Unknown", "Result code 5 is not one the library returns."),
    ],
)
def test_english_names_and_sentences_come_from_the_library(code, name, sentence):
    assert (termlink.code_name(code), termlink.error_sentence(code)) == (name, sentence)


def test_the_library_version_is_the_package_version():
    assert ".".join(map(str, termlink.library_version())) == termlink.__version__


def test_a_missing_pc_file_raises_file_open_error_and_sends_nothing(usb):
    with pytest.raises(TerminalError) as raised:
        Terminal().put_file("no-such-file.txt")
    assert (raised.value.code, raised.value.name, raised.value.pc_side) == (-104, "FileOpenError", True)
    assert usb.commands() == []


def test_a_terminal_name_with_a_nul_byte_is_refused_before_any_call(usb):
    with pytest.raises(ValueError, match="NUL"):
        Terminal().delete_file("a\0b.txt")
    assert usb.commands() == []

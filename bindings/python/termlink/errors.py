"""Result codes and the one exception that carries a failed call's code."""

import ctypes
import enum

from . import _declarations, _library


class ResultCode(enum.IntEnum):
    """The library's result codes, by the names the header gives them."""

    Ok = 0
    InvalidParameter = -100
    FileFormatError = -101
    Timeout = -102
    ProtocolError = -103
    FileOpenError = -104
    PortInitError = -105
    PortInUse = -106
    NoDevice = -107
    WriteFailed = -108
    ReadFailed = -109
    LegacyUnavailable = -120


def _message(code):
    """(text, pc_side) of a code, from the library's own table."""
    buffer = ctypes.create_string_buffer(_declarations.MESSAGE_BUFFER_SIZE)
    link_ok = ctypes.c_int32(0)
    _library.native().tlGetErrMsg(code, buffer, ctypes.byref(link_ok))
    # The library's messages are GBK; a byte it should never send shows as U+FFFD.
    return buffer.value.decode("gbk", errors="replace"), link_ok.value == 1


def error_message(code):
    """The library's message for a result code, decoded from GBK."""
    return _message(code)[0]


def code_name(code):
    """The name of a result code ("NoDevice"), or "Unknown" for a code the library does not list."""
    try:
        return ResultCode(code).name
    except ValueError:
        return "Unknown"


class TerminalError(Exception):
    """A library call failed.

    code: the result code (int); name: its name ("NoDevice"); message: the library's text;
    pc_side: True when the cause lies on the PC side or in the request rather than in the link.
    """

    def __init__(self, code, message=None, pc_side=None):
        if message is None or pc_side is None:
            looked_up, looked_up_pc_side = _message(code)
            message = looked_up if message is None else message
            pc_side = looked_up_pc_side if pc_side is None else pc_side
        self.code = int(code)
        self.name = code_name(code)
        self.message = message
        self.pc_side = pc_side
        super().__init__(f"{message} ({self.name}, {self.code})")


def check(code):
    """Raises TerminalError for a failure code; returns nothing for success."""
    if code != ResultCode.Ok:
        raise TerminalError(code)

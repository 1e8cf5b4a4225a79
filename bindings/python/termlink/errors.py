"""Result codes and the one exception that carries a failed call's code."""

import ctypes
import enum
from typing import Any, Optional, Tuple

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


def _message(code: int) -> Tuple[str, bool]:
    """(text, pc_side) of a code, from the library's own table."""
    buffer = ctypes.create_string_buffer(_declarations.MESSAGE_BUFFER_SIZE)
    link_ok = ctypes.c_int32(0)
    _library.native().tlGetErrMsg(code, buffer, ctypes.byref(link_ok))
    # The library's messages are GBK; a byte it should never send shows as U+FFFD.
    return buffer.value.decode("gbk", errors="replace"), link_ok.value == 1


def _english(code: int) -> Tuple[str, str]:
    """(name, sentence) of a code, the library's English texts (tlGetErrText)."""
    name = ctypes.create_string_buffer(_declarations.ERROR_NAME_BYTES)
    sentence = ctypes.create_string_buffer(_declarations.ERROR_SENTENCE_BYTES)
    _library.native().tlGetErrText(code, name, len(name), sentence, len(sentence))
    return name.value.decode("ascii", errors="replace"), sentence.value.decode("ascii", errors="replace")


def error_message(code: int) -> str:
    """The library's own message for a result code (its GBK text, decoded)."""
    return _message(code)[0]


def error_sentence(code: int) -> str:
    """The library's English sentence for a result code ("No terminal: ...")."""
    return _english(code)[1]


def code_name(code: int) -> str:
    """The name of a result code ("NoDevice"), or "Unknown" for a code the library does not return."""
    return _english(code)[0]


class TerminalError(OSError):
    """A library call failed.

    An OSError, as pyserial's SerialException is, so that one handler catches the failures of
    the port and of the link: errno is the result code, strerror the code's name and the
    library's English sentence. Besides:
      code     the result code (int, -107)
      name     its name ("NoDevice")
      sentence the library's English sentence
      message  the library's own message (its GBK text, decoded: "设备不存在")
      pc_side  True when the cause lies on the PC side or in the request rather than in the link
    """

    code: int
    name: str
    sentence: str
    message: str
    pc_side: bool

    def __init__(self, code: int, message: Optional[str] = None, pc_side: Optional[bool] = None) -> None:
        code = int(code)
        if message is None or pc_side is None:
            looked_up, looked_up_pc_side = _message(code)
            message = looked_up if message is None else message
            pc_side = looked_up_pc_side if pc_side is None else pc_side
        name, sentence = _english(code)
        super().__init__(code, f"{name}: {sentence}")
        self.code = code
        self.name = name
        self.sentence = sentence
        self.message = message
        self.pc_side = pc_side

    def __reduce__(self) -> Tuple[Any, Tuple[int, str, bool]]:
        return type(self), (self.code, self.message, self.pc_side)


def check(code: int) -> None:
    """Raises TerminalError for a failure code; returns nothing for success."""
    if code != ResultCode.Ok:
        raise TerminalError(code)

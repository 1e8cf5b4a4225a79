"""DBF tables and their delimited text form, converted on the PC (no terminal involved)."""

import os
from typing import Union

from . import _library, _text
from .errors import check

PcPath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Delimiter = Union[str, bytes, int]


def _delimiter_byte(delimiter: Delimiter) -> int:
    """The delimiter as the one byte the library compares: an int 0 to 255, one byte, or one
    ASCII character."""
    if isinstance(delimiter, int) and not isinstance(delimiter, bool):
        value = delimiter
    elif isinstance(delimiter, (bytes, bytearray)) and len(delimiter) == 1:
        value = delimiter[0]
    elif isinstance(delimiter, str) and len(delimiter) == 1 and ord(delimiter) < 128:
        value = ord(delimiter)
    else:
        raise ValueError(f"a delimiter is one byte (an int, one byte or one ASCII character), not {delimiter!r}")
    if not 0 <= value <= 255:
        raise ValueError(f"a delimiter byte is 0 to 255, not {value}")
    return value


def txt_to_dbf(text_path: PcPath, dbf_path: PcPath, delimiter: Delimiter = ",") -> None:
    """Builds a DBF table from its text form (tlTxtToDbf). TerminalError FileOpenError or
    FileFormatError on failure."""
    value = _delimiter_byte(delimiter)
    check(_library.native().tlTxtToDbf(_text.pc_path(text_path), _text.pc_path(dbf_path), value))


def dbf_to_txt(dbf_path: PcPath, text_path: PcPath, delimiter: Delimiter = ",") -> None:
    """Writes the text form of a DBF table (tlDbfToTxt). TerminalError FileOpenError on failure."""
    value = _delimiter_byte(delimiter)
    check(_library.native().tlDbfToTxt(_text.pc_path(dbf_path), _text.pc_path(text_path), value))

"""Texts between Python and the library: terminal names in GBK, PC paths in the system's form.

Terminal names are GBK on the wire. A name read from the terminal that is not valid GBK keeps
its bytes as surrogate escapes, so that passing it back (to delete or fetch the file) sends the
very bytes the terminal listed.

PC paths go to the operating system's file calls inside the library: on Windows those take the
ANSI code page, elsewhere the file system's bytes.
"""

import os
from typing import Union

TERMINAL_ENCODING = "gbk"

PcPath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _no_nul(data: bytes, what: str) -> bytes:
    if b"\0" in data:
        raise ValueError(f"{what} holds a NUL byte, which would cut it short: {data!r}")
    return data


def terminal_name(name: Union[str, bytes, bytearray]) -> bytes:
    """A terminal file name (str, or bytes passed unchanged) as the library's NUL-free bytes."""
    if isinstance(name, str):
        data = name.encode(TERMINAL_ENCODING, errors="surrogateescape")
    elif isinstance(name, (bytes, bytearray)):
        data = bytes(name)
    else:
        raise TypeError(f"a terminal file name is str or bytes, not {type(name).__name__}")
    return _no_nul(data, "terminal file name")


def decode_terminal_text(data: bytes) -> str:
    """Bytes of the terminal (up to their first NUL) as str."""
    return data.split(b"\0", 1)[0].decode(TERMINAL_ENCODING, errors="surrogateescape")


def pc_path(path: PcPath) -> bytes:
    """A PC path (str, bytes or os.PathLike) as the bytes the library's file calls take."""
    native_path = os.fspath(path)
    if isinstance(native_path, bytes):
        data = native_path
    elif os.name == "nt":
        # The library opens files through the ANSI ("A") calls.
        data = native_path.encode("mbcs")
    else:
        data = os.fsencode(native_path)
    return _no_nul(data, "PC path")


def decode_pc_path(data: bytes) -> str:
    """A path the library reports (a USB device path) as str."""
    data = data.split(b"\0", 1)[0]
    if os.name == "nt":
        return data.decode("mbcs", errors="replace")
    return os.fsdecode(data)

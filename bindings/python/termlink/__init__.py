"""termlink: talk to handheld meter-reading terminals over a serial port or USB.

    import termlink
    terminal = termlink.Terminal()                 # the first USB terminal; port=3 for COM3
    terminal.put_file("readings.dbf")
    for record in terminal.list_files():
        print(record.number, record.size, record.modified, record.name)

A thin layer over the termlink library's exports (ctypes). Every failure raises TerminalError,
an OSError carrying the library's result code, its name, its English sentence and its message.
"""

from ._library import LibraryNotFoundError
from .discovery import check_port, hash_device_name, list_terminals
from typing import Tuple

from .errors import ResultCode, TerminalError, code_name, error_message, error_sentence
from .records import FileInfoRecord, TerminalListEntry
from .tables import dbf_to_txt, txt_to_dbf
from ._declarations import USB_PORT
from .terminal import Terminal
from . import _library


# The version of this package: that of the library's header it was written from.
__version__ = "0.1.0"


def library_path() -> str:
    """The file the termlink library was loaded from (loading it if needed)."""
    return _library.path()


def library_version() -> Tuple[int, int, int]:
    """The loaded library's version as (major, minor, patch) (tlGetVersion)."""
    return _library.version()


__all__ = [
    "USB_PORT",
    "FileInfoRecord",
    "LibraryNotFoundError",
    "ResultCode",
    "Terminal",
    "TerminalError",
    "TerminalListEntry",
    "check_port",
    "code_name",
    "dbf_to_txt",
    "error_message",
    "error_sentence",
    "hash_device_name",
    "library_path",
    "library_version",
    "list_terminals",
    "txt_to_dbf",
]

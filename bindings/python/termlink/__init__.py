"""termlink: talk to handheld meter-reading terminals over a serial port or USB.

    import termlink
    terminal = termlink.Terminal()                 # the first USB terminal; port=3 for COM3
    terminal.put_file("readings.dbf")
    for record in terminal.list_files():
        print(record.number, record.size, record.modified, record.name)

A thin layer over the termlink library's exports (ctypes). Every failure raises TerminalError
with the library's result code, its name and its message.
"""

from ._library import LibraryNotFoundError
from .discovery import check_port, hash_device_name, list_terminals
from .errors import ResultCode, TerminalError, code_name, error_message
from .records import FileInfoRecord, TerminalListEntry
from .tables import dbf_to_txt, txt_to_dbf
from .terminal import USB_PORT, Terminal
from . import _library


def library_path():
    """The file the termlink library was loaded from (loading it if needed)."""
    return _library.path()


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
    "hash_device_name",
    "library_path",
    "list_terminals",
    "txt_to_dbf",
]

"""Finding terminals: which port answers, the attached USB terminals, device selectors."""

import ctypes
from typing import List

from . import _declarations, _library, _text, progress as _progress
from .errors import ResultCode, TerminalError
from .records import TerminalListEntry
from ._text import PcPath


def hash_device_name(path: PcPath) -> int:
    """The device selector of a USB device path (never 0); the same as list_terminals() reports."""
    return int(_library.native().tlHashDeviceName(_text.pc_path(path)))


def check_port() -> int:
    """The port of the first terminal that answers: 255 (USB) first, then COM1 to COM4.
    TerminalError NoDevice when none answers."""
    port = int(_library.native().tlCheckPort())
    if port < 0:
        raise TerminalError(port)
    # The USB probe opened the first terminal's link (selector 0) on this thread.
    _progress.note_link(port, 0, ResultCode.Ok)
    return port


def list_terminals() -> List[TerminalListEntry]:
    """The attached USB terminals, in the order of their indexes, as TerminalListEntry values."""
    entries = (_declarations.TerminalListEntryStruct * _declarations.MAX_TERMINALS)()
    count = ctypes.c_int32(0)
    _library.native().tlGetMachListMul(entries, ctypes.byref(count))
    listed = min(max(count.value, 0), _declarations.MAX_TERMINALS)
    return [TerminalListEntry.from_struct(entries[i]) for i in range(listed)]

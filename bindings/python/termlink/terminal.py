"""One terminal, on a serial port or the USB interface, and every command it obeys.

Each method is one library call: it opens a link, runs one command and closes the link again,
on the calling thread. Distinct threads driving distinct terminals: safe. Two threads on one
terminal: unsafe (the library does not keep them apart).
"""

import ctypes
import datetime
import os
from typing import Any, Callable, List, Optional, Tuple, Union

from . import _declarations, _library, _text, progress as _progress
from .discovery import hash_device_name, list_terminals
from ._declarations import USB_PORT
from .errors import check
from .records import FileInfoRecord, decode_date_time, encode_date_time
from ._text import PcPath

# A progress callable: called with the percentage, 0 first, then each new value up to 100.
Progress = Optional[Callable[[int], Any]]
# A terminal file name: str (sent as GBK), or its bytes.
TerminalName = Union[str, bytes]


def _in_range(value: int, low: int, high: int, what: str) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} is an int, not {type(value).__name__}")
    if not low <= value <= high:
        raise ValueError(f"{what} is {low} to {high}, not {value}")
    return value


class Terminal:
    """A terminal: Terminal() is the first USB terminal, Terminal(port=3) the one on COM3, and
    Terminal(selector=s) the USB terminal whose device selector is s (see list_terminals());
    a device path may stand for its selector. The selector is ignored on serial ports."""

    def __init__(self, port: int = USB_PORT, selector: Union[int, PcPath] = 0) -> None:
        self.port = _in_range(port, -(2**31), 2**31 - 1, "port")
        if isinstance(selector, (str, bytes, os.PathLike)):
            selector = hash_device_name(selector)
        self.selector = _in_range(selector, -(2**31), 2**31 - 1, "selector")

    def __repr__(self) -> str:
        return f"Terminal(port={self.port}, selector={self.selector})"

    # ---- plumbing ----------------------------------------------------------------------------

    def _call(self, export: str, *arguments: Any, progress: Progress = None, selector: Optional[bool] = None) -> None:
        """Runs export(port, *arguments, selector) and raises TerminalError on failure.
        selector=False calls an export that takes none and always opens the first terminal."""
        native = _library.native()
        function = getattr(native, export)
        trailing: Tuple[int, ...]
        if selector is False:
            effective, trailing = 0, ()
        else:
            effective, trailing = self.selector, (self.selector,)
        code = None
        try:
            with _progress.reporting(native, progress, self.port, effective):
                code = function(self.port, *arguments, *trailing)
        finally:
            if code is not None:
                _progress.note_link(self.port, effective, code)
        check(code)

    def _refuse_records_beyond_first(self) -> None:
        # The record exports have no selector: they always reach the first USB terminal.
        if self.port != USB_PORT or self.selector == 0:
            return
        attached = list_terminals()
        if not attached or attached[0].selector != self.selector:
            raise ValueError(
                "data records reach only the first USB terminal; "
                f"selector {self.selector} names another one"
            )

    # ---- device control ----------------------------------------------------------------------

    def run(self) -> None:
        """Starts the program loaded on the terminal (tlGoRunMul). Nothing is awaited."""
        self._call("tlGoRunMul")

    def get_clock(self) -> datetime.datetime:
        """The terminal's clock as a datetime (tlGetDateTimeMul). ValueError when its bytes name
        no date."""
        raw = (ctypes.c_uint8 * 6)()
        self._call("tlGetDateTimeMul", raw)
        when = decode_date_time(bytes(raw))
        if when is None:
            raise ValueError(f"the terminal's clock bytes name no date: {bytes(raw).hex(' ')}")
        return when

    def set_clock(self, when: datetime.datetime) -> None:
        """Sets the terminal's clock from a datetime, to the second (tlSetDateTimeMul)."""
        raw = (ctypes.c_uint8 * 6)(*encode_date_time(when))
        self._call("tlSetDateTimeMul", raw)

    # ---- information items -------------------------------------------------------------------

    def _get_item(self, export: str, item: int, size: Optional[int]) -> bytes:
        _in_range(item, 0, 255, "item")
        if size is not None:
            _in_range(size, 0, 255, "size")
        buffer = ctypes.create_string_buffer(_declarations.ITEM_BUFFER_SIZE)
        self._call(export, item, buffer)
        # The library reports no length: the item ends where the zeros of the buffer begin.
        return buffer.raw[:size] if size is not None else buffer.raw.rstrip(b"\0")

    def _set_item(self, export: str, item: int, data: Union[bytes, bytearray, str]) -> None:
        _in_range(item, 0, 255, "item")
        if isinstance(data, str):
            data = data.encode(_text.TERMINAL_ENCODING)
        data = bytes(data)
        if len(data) > 255:
            raise ValueError(f"an item holds at most 255 bytes, not {len(data)}")
        # The terminal takes as many bytes as the item holds, whatever the caller passed: a
        # buffer of the largest item keeps the library inside memory that is ours, and shorter
        # data arrives padded with zeros.
        buffer = ctypes.create_string_buffer(data, _declarations.ITEM_BUFFER_SIZE)
        self._call(export, item, buffer)

    def get_machine_info(self, item: int, size: Optional[int] = None) -> bytes:
        """Machine information item 0 to 255 as bytes (tlGetMachInfoMul).

        The library reports no length: the item comes back without its trailing zero bytes,
        which is the whole of a text item. Pass size for a binary item of known length."""
        return self._get_item("tlGetMachInfoMul", item, size)

    def set_machine_info(self, item: int, data: Union[bytes, bytearray, str]) -> None:
        """Writes machine information item 0 to 255 (tlSetMachInfoMul). data: bytes, or str
        sent as GBK; the terminal takes as many bytes as the item holds, missing ones are 0."""
        self._set_item("tlSetMachInfoMul", item, data)

    def get_system_info(self, item: int, size: Optional[int] = None) -> bytes:
        """System information item 0 to 255 as bytes (tlGetMachSysInfoMul); as get_machine_info."""
        return self._get_item("tlGetMachSysInfoMul", item, size)

    def set_system_info(self, item: int, data: Union[bytes, bytearray, str]) -> None:
        """Writes system information item 0 to 255 (tlSetMachSysInfoMul); as set_machine_info."""
        self._set_item("tlSetMachSysInfoMul", item, data)

    # ---- files -------------------------------------------------------------------------------

    def put_file(self, pc_path: PcPath, name: Optional[TerminalName] = None, *, progress: Progress = None) -> None:
        """Copies a PC file to the terminal (tlDownloadFileMul). name: the terminal's name for
        it, by default the PC file's own name; the terminal stores it lower-cased."""
        if name is None:
            name = os.path.basename(os.fspath(pc_path))
            if isinstance(name, bytes):
                name = os.fsdecode(name)
        self._call("tlDownloadFileMul", _text.pc_path(pc_path), _text.terminal_name(name), progress=progress)

    def get_file(self, name: TerminalName, pc_path: PcPath, *, progress: Progress = None) -> None:
        """Copies a terminal file to the PC (tlUploadFileMul). Missing folders of a path written
        with backslashes are created. A failed copy leaves the part received in the PC file."""
        self._call("tlUploadFileMul", _text.terminal_name(name), _text.pc_path(pc_path), progress=progress)

    def _list(self, export: str, progress: Progress) -> List[FileInfoRecord]:
        records = (_declarations.FileInfoRecordStruct * _declarations.MAX_FILE_RECORDS)()
        count = ctypes.c_int32(0)
        self._call(export, records, ctypes.byref(count), progress=progress)
        # The count is 16 bits on the wire; the library never reports more.
        listed = min(max(count.value, 0), _declarations.MAX_FILE_RECORDS)
        return [FileInfoRecord.from_struct(records[i]) for i in range(listed)]

    def list_files(self, *, progress: Progress = None) -> List[FileInfoRecord]:
        """The terminal's files, as FileInfoRecord values (tlGetNormalFileListMul)."""
        return self._list("tlGetNormalFileListMul", progress)

    def list_deleted_files(self, *, progress: Progress = None) -> List[FileInfoRecord]:
        """The files in the terminal's recycle bin (tlGetDelFileListMul); their numbers are what
        restore_file and remove_from_bin take."""
        return self._list("tlGetDelFileListMul", progress)

    def file_info(self, name: TerminalName) -> FileInfoRecord:
        """One file of the terminal (tlGetFileInfoMul); TerminalError InvalidParameter when the
        terminal has no such file."""
        record = _declarations.FileInfoRecordStruct()
        self._call("tlGetFileInfoMul", _text.terminal_name(name), ctypes.byref(record))
        return FileInfoRecord.from_struct(record)

    def delete_file(self, name: TerminalName) -> None:
        """Moves a file into the terminal's recycle bin (tlDeleteFileMul)."""
        self._call("tlDeleteFileMul", _text.terminal_name(name))

    def purge_file(self, name: TerminalName) -> None:
        """Deletes a file completely, past the recycle bin (tlCompleteDelFileMul)."""
        self._call("tlCompleteDelFileMul", _text.terminal_name(name))

    def restore_file(self, number: int) -> None:
        """Brings a deleted file back by its number (tlRestoreFileMul); TerminalError
        InvalidParameter when the terminal refuses."""
        self._call("tlRestoreFileMul", _in_range(number, 0, 65535, "file number"))

    def remove_from_bin(self, number: int) -> None:
        """Removes a deleted file from the recycle bin for good, by its number (tlDelRecyleFileMul)."""
        self._call("tlDelRecyleFileMul", _in_range(number, 0, 65535, "file number"))

    # ---- memory and data records -------------------------------------------------------------

    def read_memory(self, area: int, address: int, length: int, *, progress: Progress = None) -> bytes:
        """Reads up to length bytes of memory area 0 to 255 from address (tlUploadMemoryMul).
        Returns the bytes the terminal granted, never more than asked."""
        _in_range(area, 0, 255, "area")
        _in_range(address, 0, 2**32 - 1, "address")
        _in_range(length, 0, 2**31 - 1, "length")
        buffer = ctypes.create_string_buffer(length)
        granted = ctypes.c_int32(length)
        self._call("tlUploadMemoryMul", area, address, ctypes.byref(granted), buffer, progress=progress)
        return buffer.raw[: min(max(granted.value, 0), length)]

    def write_memory(self, area: int, address: int, data: Union[bytes, bytearray], *, progress: Progress = None) -> None:
        """Writes data into memory area 0 to 255 (tlDownloadMemoryMul). The terminal places it at
        address rounded down to its block size."""
        _in_range(area, 0, 255, "area")
        _in_range(address, 0, 2**32 - 1, "address")
        data = bytes(data)
        if len(data) > 2**31 - 1:
            raise ValueError("a memory write holds at most 2**31 - 1 bytes")
        self._call("tlDownloadMemoryMul", area, address, len(data), data, progress=progress)

    def get_records(self, first: int, last: int, pc_path: PcPath, *, progress: Progress = None) -> None:
        """Copies data records first to last (0 to 65535) into a PC file, one after the other
        (tlUploadData). Only the first USB terminal, or a serial one, has records to give."""
        self._refuse_records_beyond_first()
        self._call(
            "tlUploadData",
            _in_range(first, 0, 65535, "first record"),
            _in_range(last, 0, 65535, "last record"),
            _text.pc_path(pc_path),
            progress=progress,
            selector=False,
        )

    def put_records(self, first: int, last: int, pc_path: PcPath, *, progress: Progress = None) -> None:
        """Sends data records first to last (0 to 65535) from a PC file of whole records
        (tlDownloadData); as get_records, the first USB terminal or a serial one."""
        self._refuse_records_beyond_first()
        self._call(
            "tlDownloadData",
            _in_range(first, 0, 65535, "first record"),
            _in_range(last, 0, 65535, "last record"),
            _text.pc_path(pc_path),
            progress=progress,
            selector=False,
        )

"""The C interface of termlink.h as ctypes types: the two records and every own export.

Nothing here loads the library. `_library` applies the table to the loaded library, and the
declaration check of the bindings reads it to compare it with the header, so a change of the
header that is not made here fails that check instead of corrupting memory at run time.
"""

import ctypes
from ctypes import POINTER, c_char, c_char_p, c_int32, c_uint8, c_uint32, c_void_p


class TerminalListEntryStruct(ctypes.Structure):
    """One attached USB terminal, as tlGetMachListMul writes it (264 bytes)."""

    _pack_ = 1
    _fields_ = [
        ("port", c_int32),
        ("selector", c_int32),
        ("path", c_char * 256),
    ]


class FileInfoRecordStruct(ctypes.Structure):
    """One terminal file, as the file list exports write it (52 bytes, no padding)."""

    _pack_ = 1
    _fields_ = [
        ("size", c_uint32),
        ("number", c_uint32),
        ("name", c_char * 32),
        ("aux", c_uint8 * 6),
        ("dateTime", c_uint8 * 6),
    ]


# The header's record names and their ctypes layouts.
RECORDS = {
    "TerminalListEntry": TerminalListEntryStruct,
    "FileInfoRecord": FileInfoRecordStruct,
}

# The USB port number; any other port n is the serial port COMn.
USB_PORT = 255

# The most records a file list can announce: its count is 16 bits wide.
MAX_FILE_RECORDS = 65535
# tlGetMachListMul writes at most this many entries.
MAX_TERMINALS = 256
# A result message holds at most 25 bytes and its NUL.
MESSAGE_BUFFER_SIZE = 26
# An information item holds at most 255 bytes; the read adds a NUL.
ITEM_BUFFER_SIZE = 256
# tlGetErrText: every name and every sentence, with its NUL.
ERROR_NAME_BYTES = 24
ERROR_SENTENCE_BYTES = 128

_RESULT = c_int32
_TEXT = c_char_p  # NUL-terminated bytes in
_OUT_TEXT = c_char_p  # caller-sized char buffer out
_INT_REF = POINTER(c_int32)
_CLOCK = POINTER(c_uint8)  # 6 bytes: year - 2000, month, day, hour, minute, second
_FILE_RECORDS = POINTER(FileInfoRecordStruct)

# name: (result type, argument types), in the header's order.
EXPORTS = {
    # Link: discovery and messages
    "tlHashDeviceName": (c_int32, [_TEXT]),
    "tlCheckPort": (c_int32, []),
    "tlGetMachListMul": (_RESULT, [POINTER(TerminalListEntryStruct), _INT_REF]),
    "tlGetErrMsg": (c_int32, [c_int32, _OUT_TEXT, _INT_REF]),
    # Progress
    "tlSetProgress": (c_int32, [c_int32, c_void_p]),
    # Device control
    "tlGoRunMul": (_RESULT, [c_int32, c_int32]),
    "tlGoRun": (_RESULT, [c_int32]),
    "tlGetDateTimeMul": (_RESULT, [c_int32, _CLOCK, c_int32]),
    "tlGetDateTime": (_RESULT, [c_int32, _CLOCK]),
    "tlSetDateTimeMul": (_RESULT, [c_int32, _CLOCK, c_int32]),
    "tlSetDateTime": (_RESULT, [c_int32, _CLOCK]),
    # Machine and system information items
    "tlGetMachInfoMul": (_RESULT, [c_int32, c_int32, _OUT_TEXT, c_int32]),
    "tlGetMachInfo": (_RESULT, [c_int32, c_int32, _OUT_TEXT]),
    "tlSetMachInfoMul": (_RESULT, [c_int32, c_int32, _TEXT, c_int32]),
    "tlSetMachInfo": (_RESULT, [c_int32, c_int32, _TEXT]),
    "tlGetMachSysInfoMul": (_RESULT, [c_int32, c_int32, _OUT_TEXT, c_int32]),
    "tlGetMachSysInfo": (_RESULT, [c_int32, c_int32, _OUT_TEXT]),
    "tlSetMachSysInfoMul": (_RESULT, [c_int32, c_int32, _TEXT, c_int32]),
    "tlSetMachSysInfo": (_RESULT, [c_int32, c_int32, _TEXT]),
    # Files
    "tlDownloadFileMul": (_RESULT, [c_int32, _TEXT, _TEXT, c_int32]),
    "tlDownloadFile": (_RESULT, [c_int32, _TEXT, _TEXT]),
    "tlUploadFileMul": (_RESULT, [c_int32, _TEXT, _TEXT, c_int32]),
    "tlUploadFile": (_RESULT, [c_int32, _TEXT, _TEXT]),
    "tlGetNormalFileListMul": (_RESULT, [c_int32, _FILE_RECORDS, _INT_REF, c_int32]),
    "tlGetNormalFileList": (_RESULT, [c_int32, _FILE_RECORDS, _INT_REF]),
    "tlGetDelFileListMul": (_RESULT, [c_int32, _FILE_RECORDS, _INT_REF, c_int32]),
    "tlGetDelFileList": (_RESULT, [c_int32, _FILE_RECORDS, _INT_REF]),
    "tlGetFileInfoMul": (_RESULT, [c_int32, _TEXT, _FILE_RECORDS, c_int32]),
    "tlGetFileInfo": (_RESULT, [c_int32, _TEXT, _FILE_RECORDS]),
    "tlDeleteFileMul": (_RESULT, [c_int32, _TEXT, c_int32]),
    "tlDeleteFile": (_RESULT, [c_int32, _TEXT]),
    "tlCompleteDelFileMul": (_RESULT, [c_int32, _TEXT, c_int32]),
    "tlCompleteDelFile": (_RESULT, [c_int32, _TEXT]),
    "tlRestoreFileMul": (_RESULT, [c_int32, c_int32, c_int32]),
    "tlRestoreFile": (_RESULT, [c_int32, c_int32]),
    "tlDelRecyleFileMul": (_RESULT, [c_int32, c_int32, c_int32]),
    "tlDelRecyleFile": (_RESULT, [c_int32, c_int32]),
    # Memory and data records
    "tlUploadMemoryMul": (_RESULT, [c_int32, c_int32, c_uint32, _INT_REF, c_void_p, c_int32]),
    "tlUploadMemory": (_RESULT, [c_int32, c_int32, c_uint32, _INT_REF, c_void_p]),
    "tlDownloadMemoryMul": (_RESULT, [c_int32, c_int32, c_uint32, c_int32, c_void_p, c_int32]),
    "tlDownloadMemory": (_RESULT, [c_int32, c_int32, c_uint32, c_int32, c_void_p]),
    "tlUploadData": (_RESULT, [c_int32, c_int32, c_int32, _TEXT]),
    "tlDownloadData": (_RESULT, [c_int32, c_int32, c_int32, _TEXT]),
    # DBF tables and their text form
    "tlTxtToDbf": (_RESULT, [_TEXT, _TEXT, c_int32]),
    "tlDbfToTxt": (_RESULT, [_TEXT, _TEXT, c_int32]),
    # Extensions
    "tlGetVersion": (c_int32, []),
    "tlGetErrText": (c_int32, [c_int32, _OUT_TEXT, c_int32, _OUT_TEXT, c_int32]),
}

# The progress callback forms of tlSetProgress mode 1. The callers of the library on Windows
# pass stdcall functions; elsewhere plain C functions.
_FUNCTION_TYPE = getattr(ctypes, "WINFUNCTYPE", ctypes.CFUNCTYPE)
ProgressCallback = _FUNCTION_TYPE(None, c_int32)
ProgressCallbackMul = _FUNCTION_TYPE(None, c_int32, c_int32)

PROGRESS_NONE = 0
PROGRESS_CALLBACK = 1


def _check_layouts() -> None:
    # Callers pass arrays of these records: a wrong size shifts every record after the first.
    for name, size in (("TerminalListEntry", 264), ("FileInfoRecord", 52)):
        actual = ctypes.sizeof(RECORDS[name])
        if actual != size:
            raise ImportError(f"termlink: {name} is {actual} bytes here, the library's is {size}")


_check_layouts()

"""The library's records as Python values, and the terminal's six-byte date and time."""

import datetime
from dataclasses import dataclass
from typing import Any, Optional, Sequence

from . import _text

# The terminal keeps the year as one byte, counted from 2000.
FIRST_YEAR = 2000
LAST_YEAR = 2000 + 255


def decode_date_time(raw: Sequence[int]) -> Optional[datetime.datetime]:
    """Six bytes (year - 2000, month, day, hour, minute, second) as a datetime, or None when
    they name no date (the terminal's bytes are passed on unchecked)."""
    year, month, day, hour, minute, second = bytes(raw[:6])
    try:
        return datetime.datetime(FIRST_YEAR + year, month, day, hour, minute, second)
    except ValueError:
        return None


def encode_date_time(when: datetime.datetime) -> bytes:
    """A datetime as the terminal's six bytes. Seconds' fractions and time zones are dropped."""
    if not isinstance(when, datetime.datetime):
        raise TypeError(f"a terminal clock is set from a datetime, not {type(when).__name__}")
    if not FIRST_YEAR <= when.year <= LAST_YEAR:
        raise ValueError(f"the terminal's clock holds the years {FIRST_YEAR} to {LAST_YEAR}, not {when.year}")
    return bytes([when.year - FIRST_YEAR, when.month, when.day, when.hour, when.minute, when.second])


@dataclass(frozen=True)
class FileInfoRecord:
    """One file of the terminal.

    number is the terminal's 16-bit file number (what restore_file and remove_from_bin take for
    a deleted file); modified is None when the terminal's date bytes name no date, and
    raw_date_time keeps those bytes as they came.
    """

    name: str
    size: int
    number: int
    modified: Optional[datetime.datetime]
    aux: bytes
    raw_date_time: bytes

    @classmethod
    def from_struct(cls, record: Any) -> "FileInfoRecord":
        raw_date_time = bytes(record.dateTime)
        return cls(
            name=_text.decode_terminal_text(bytes(record.name)),
            size=record.size,
            number=record.number,
            modified=decode_date_time(raw_date_time),
            aux=bytes(record.aux),
            raw_date_time=raw_date_time,
        )


@dataclass(frozen=True)
class TerminalListEntry:
    """One attached USB terminal: its port (always 255), its device selector and device path."""

    port: int
    selector: int
    path: str

    @classmethod
    def from_struct(cls, entry: Any) -> "TerminalListEntry":
        return cls(port=entry.port, selector=entry.selector, path=_text.decode_pc_path(bytes(entry.path)))

"""Progress of transfers, reported to a Python callable with the percentage.

The library calls a progress callback in one of two forms, chosen by the calling thread's
device selector: with the percentage alone while that selector is 0, with the percentage and
the selector once a USB link with a non-zero selector was opened on the thread (also on later
serial links of that thread). A callback of the wrong form reads an argument that was never
passed, so this module keeps, per thread, the selector of the last USB link the package
opened, and hands the library the form it will call.

The callback is set for the one call that asked for it and taken away when it returns, so the
library never keeps the address of a callback that Python may have freed.
"""

import contextlib
import ctypes
import threading
from typing import Any, Callable, Iterator, List, Optional

from . import _declarations
from ._declarations import USB_PORT
from .errors import ResultCode


# Results with which a USB link did not open: the thread's selector is then unchanged.
_NOT_OPENED = (ResultCode.NoDevice, ResultCode.PortInUse)

_thread = threading.local()


def thread_selector() -> int:
    """The device selector the library holds for this thread, as far as this package knows."""
    return getattr(_thread, "selector", 0)


def note_link(port: int, selector: int, code: int) -> None:
    """Records a call on port with selector that returned code: a USB link that opened sets
    the thread's selector."""
    if port == USB_PORT and code not in _NOT_OPENED:
        _thread.selector = selector


def selector_during(port: int, selector: int) -> int:
    """The thread's selector while a call on port with selector runs (once its link is open)."""
    return selector if port == USB_PORT else thread_selector()


@contextlib.contextmanager
def reporting(native: ctypes.CDLL, progress: Optional[Callable[[int], Any]], port: int,
              selector: int) -> Iterator[None]:
    """Reports the progress of the one call made inside the block to progress(percent).

    An exception raised by progress cannot stop the transfer; the first one is raised again
    when the block ends.
    """
    if progress is None:
        yield
        return
    if not callable(progress):
        raise TypeError(f"progress is a callable taking the percentage, not {type(progress).__name__}")
    raised: List[BaseException] = []
    target: Callable[[int], Any] = progress

    def report(percent: int, *_selector: int) -> None:
        if raised:
            return
        try:
            target(percent)
        except BaseException as error:  # raised again after the call, on the caller's side
            raised.append(error)

    if selector_during(port, selector) != 0:
        callback = _declarations.ProgressCallbackMul(report)
    else:
        callback = _declarations.ProgressCallback(report)
    native.tlSetProgress(_declarations.PROGRESS_CALLBACK, callback)
    try:
        yield
    finally:
        native.tlSetProgress(_declarations.PROGRESS_NONE, None)
        del callback
    if raised:
        raise raised[0]

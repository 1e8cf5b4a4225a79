"""Finding and loading the termlink library, once per process.

Where it is looked for, in this order:
  1. the file named by the environment variable TERMLINK_LIBRARY (an explicit choice wins; when
     it names no loadable library that is an error, not a reason to look elsewhere);
  2. beside this package: termlink.dll (Windows) or libtermlink.so.0 in the package's folder,
     where a wheel that bundles the library puts it;
  3. the system's search path: PATH on Windows, the dynamic loader's path elsewhere
     (LD_LIBRARY_PATH, the loader's cache, the standard folders), by the library's soname
     libtermlink.so.0: the name an installed library has whatever its minor version.
"""

import ctypes
import ctypes.util
import os
import threading
from typing import Callable, Optional, Tuple

from . import _declarations

ENVIRONMENT_VARIABLE = "TERMLINK_LIBRARY"
LIBRARY_FILE = "termlink.dll" if os.name == "nt" else "libtermlink.so.0"

# The exports use stdcall on Windows (WinDLL) and the C convention elsewhere (CDLL).
_LOADER: Callable[[str], ctypes.CDLL] = getattr(ctypes, "WinDLL") if os.name == "nt" else ctypes.CDLL

_lock = threading.Lock()
_loaded: Optional[ctypes.CDLL] = None


class LibraryNotFoundError(OSError):
    """The termlink library could not be found or loaded; the message says where it looked."""


def _package_folder() -> str:
    return os.path.dirname(os.path.abspath(__file__))


def _load_from_system_path() -> Optional[ctypes.CDLL]:
    """The library found by the platform's own search, or None."""
    if os.name == "nt":
        # Since Python 3.8 a bare name given to WinDLL no longer searches PATH.
        found = ctypes.util.find_library("termlink")
        return _LOADER(found) if found else None
    try:
        return _LOADER(LIBRARY_FILE)
    except OSError:
        return None


def _load() -> ctypes.CDLL:
    tried = []
    explicit = os.environ.get(ENVIRONMENT_VARIABLE)
    if explicit:
        try:
            return _LOADER(explicit)
        except OSError as error:
            raise LibraryNotFoundError(
                f"{ENVIRONMENT_VARIABLE}={explicit} names no loadable termlink library: {error}"
            ) from error
    tried.append(f"{ENVIRONMENT_VARIABLE} (not set)")

    beside = os.path.join(_package_folder(), LIBRARY_FILE)
    if os.path.isfile(beside):
        try:
            return _LOADER(beside)
        except OSError as error:
            raise LibraryNotFoundError(f"{beside} cannot be loaded: {error}") from error
    tried.append(beside)

    library = _load_from_system_path()
    if library is not None:
        return library
    tried.append(f"{LIBRARY_FILE} on the system's library path")
    raise LibraryNotFoundError("termlink library not found; looked at: " + "; ".join(tried))


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    for name, (result_type, argument_types) in _declarations.EXPORTS.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            raise LibraryNotFoundError(
                f"the loaded termlink library ({getattr(library, '_name', '?')}) lacks the export {name}"
            ) from None
        function.restype = result_type
        function.argtypes = argument_types
    return library


def native() -> ctypes.CDLL:
    """The loaded library with every own export declared. Loaded on first use."""
    global _loaded
    with _lock:
        if _loaded is None:
            _loaded = _declare(_load())
        return _loaded


def path() -> str:
    """The file the library was loaded from."""
    return str(native()._name)


def version() -> Tuple[int, int, int]:
    """The loaded library's version (tlGetVersion) as (major, minor, patch)."""
    packed = int(native().tlGetVersion())
    return (packed >> 16) & 0xFFFF, (packed >> 8) & 0xFF, packed & 0xFF

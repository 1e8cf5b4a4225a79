"""Where the package finds the library: TERMLINK_LIBRARY, beside the package (libtermlink.so.0,
as a wheel bundles it), the system path (by the soname libtermlink.so.0).

Each case runs in a fresh interpreter (a process loads the library once), with a copy of the
package in a folder of its own.
"""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import BINDING

PROBE = """
import termlink
try:
    print("loaded", termlink.library_path(), termlink.hash_device_name("abc"))
except termlink.LibraryNotFoundError as error:
    print("not found:", error)
"""


@pytest.mark.parametrize(
    "what, variable, beside, system, expected",
    [
        ("the variable names it", "library", False, False, "loaded {library} 56"),
        ("the variable wins over a copy beside the package", "library", True, True, "loaded {library} 56"),
        ("beside the package", None, True, True, "loaded {package}/libtermlink.so.0 56"),
        ("on the loader's path, by its soname", None, False, True, "loaded libtermlink.so.0 56"),
        (
            "a variable naming nothing is an error, not a reason to look further",
            "missing",
            True,
            True,
            "not found: TERMLINK_LIBRARY={missing} names no loadable termlink library",
        ),
        (
            "nowhere",
            None,
            False,
            False,
            "not found: termlink library not found; looked at: TERMLINK_LIBRARY (not set); "
            "{package}/libtermlink.so.0; libtermlink.so.0 on the system's library path",
        ),
    ],
)
def test_where_the_library_is_found(tmp_path, what, variable, beside, system, expected):
    built = os.environ["TERMLINK_LIBRARY"]
    package = tmp_path / "site" / "termlink"
    shutil.copytree(BINDING / "termlink", package, ignore=shutil.ignore_patterns("__pycache__", "*.so*"))
    library = tmp_path / "chosen" / "termlink.so"
    library.parent.mkdir()
    shutil.copy(built, library)
    if beside:
        shutil.copy(built, package / "libtermlink.so.0")
    system_folder = tmp_path / "system"
    system_folder.mkdir()
    if system:
        shutil.copy(built, system_folder / "libtermlink.so.0")

    environment = {k: v for k, v in os.environ.items() if k not in ("TERMLINK_LIBRARY", "LD_LIBRARY_PATH")}
    environment["PYTHONPATH"] = str(package.parent)
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    environment["LD_LIBRARY_PATH"] = str(system_folder)
    missing = tmp_path / "nothing-here.so"
    if variable == "library":
        environment["TERMLINK_LIBRARY"] = str(library)
    elif variable == "missing":
        environment["TERMLINK_LIBRARY"] = str(missing)

    result = subprocess.run(
        [sys.executable, "-c", PROBE], env=environment, capture_output=True, text=True, timeout=60, cwd=tmp_path
    )
    assert result.returncode == 0, result.stderr
    wanted = expected.format(library=library, package=package, missing=missing)
    assert result.stdout.startswith(wanted), what

#!/usr/bin/env bash
# The Python package as a user installs it, in fresh virtual environments (Debian's
# python3-venv; offline, as CI is; each made without a pip of its own, the system's pip
# installing into it):
#   - the wheels that bundle the library (build_wheels.sh): their files, their tags, the
#     machine of each bundled library;
#   - the Linux wheel installed with pip into a fresh environment, and used against the
#     terminal simulator with nothing else on the library path: it loads its own library;
#   - `pip install bindings/python`, the binding alone, which loads the installed library by
#     its soname libtermlink.so.0 from the loader's path;
#   - the type hints, read by mypy --strict (where mypy is installed) as a user's checker reads
#     them from the installed package (py.typed).
# Usage: package_test.sh LINUX_LIBRARY TERMSIM [WIN32_DLL WIN64_DLL]
#   (Windows DLLs that do not exist are left out, with a note.)
# Exit 77 (skipped) when python3's venv, pip, setuptools or wheel are missing.
set -uo pipefail

if [ $# -ne 2 ] && [ $# -ne 4 ]; then
    echo "usage: package_test.sh LINUX_LIBRARY TERMSIM [WIN32_DLL WIN64_DLL]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
library=$(realpath "$1")
termsim=$(realpath "$2")
win32_dll=${3:-}
win64_dll=${4:-}
if [ -n "$win32_dll" ] && { [ ! -f "$win32_dll" ] || [ ! -f "$win64_dll" ]; }; then
    echo "note: $win32_dll or $win64_dll is missing (the win and win64 presets): the Windows wheels are not built"
    win32_dll="" win64_dll=""
fi
version=$(sed -n 's/^version = "\(.*\)"$/\1/p' "$here/pyproject.toml")

source "$here/../testing/find_python.sh"
python=$(find_python setuptools wheel pip venv ensurepip)
if [ -z "$python" ]; then
    echo "SKIPPED: no python3 with venv, pip, setuptools and wheel (Debian: python3-venv python3-setuptools python3-wheel)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/python-package.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1 PIP_NO_INDEX=1
unset TERMLINK_LIBRARY PYTHONPATH
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

# -- The wheels.
platforms=("linux_x86_64=$library")
[ -z "$win32_dll" ] || platforms+=("win32=$win32_dll" "win_amd64=$win64_dll")
if ! bash "$here/build_wheels.sh" "$work/wheels" "${platforms[@]}" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "FAILED: build_wheels.sh"
    exit 1
fi
"$python" - "$work/wheels" "$version" ${win32_dll:+windows} <<'PYTHON' || status=1
import pathlib, sys, zipfile

folder, version = pathlib.Path(sys.argv[1]), sys.argv[2]
with_windows = len(sys.argv) > 3
# Each wheel's platform, the library it bundles, and the machine of that library: the ELF
# machine field (62: x86-64), or the PE one (0x14c: i386, 0x8664: x86-64).
expected = {"linux_x86_64": ("libtermlink.so.0", "elf", 62)}
if with_windows:
    expected["win32"] = ("termlink.dll", "pe", 0x14C)
    expected["win_amd64"] = ("termlink.dll", "pe", 0x8664)
modules = {"__init__.py", "_declarations.py", "_library.py", "_text.py", "discovery.py", "errors.py",
           "progress.py", "py.typed", "records.py", "tables.py", "terminal.py"}
failed = False
names = sorted(path.name for path in folder.glob("*.whl"))
wanted = sorted(f"termlink-{version}-py3-none-{platform}.whl" for platform in expected)
if names != wanted:
    print(f"FAILED: wheels {names}, not {wanted}")
    failed = True
for platform, (library, kind, machine) in expected.items():
    path = folder / f"termlink-{version}-py3-none-{platform}.whl"
    if not path.exists():
        continue
    with zipfile.ZipFile(path) as wheel:
        listed = set(wheel.namelist())
        want = {f"termlink/{m}" for m in modules | {library}}
        info = f"termlink-{version}.dist-info/"
        want |= {info + name for name in ("LICENSE", "THIRD-PARTY-NOTICES", "METADATA", "WHEEL", "RECORD", "top_level.txt")}
        if listed != want:
            print(f"FAILED: {path.name}: missing {sorted(want - listed)}, extra {sorted(listed - want)}")
            failed = True
            continue
        tag = [line for line in wheel.read(info + "WHEEL").decode().splitlines() if line.startswith("Tag:")]
        if tag != [f"Tag: py3-none-{platform}"]:
            print(f"FAILED: {path.name}: {tag}")
            failed = True
        data = wheel.read(f"termlink/{library}")
        if kind == "elf":
            found = int.from_bytes(data[18:20], "little") if data[:4] == b"\x7fELF" else None
        else:
            header = int.from_bytes(data[0x3C:0x40], "little")
            found = int.from_bytes(data[header + 4:header + 6], "little") if data[header:header + 4] == b"PE\0\0" else None
        if found != machine:
            print(f"FAILED: {path.name}: termlink/{library} is for machine {found}, not {machine}")
            failed = True
        notices = wheel.read(info + "THIRD-PARTY-NOTICES").decode()
        if "winpthreads" not in notices:
            print(f"FAILED: {path.name}: the notices do not name winpthreads")
            failed = True
print(f"wheels: {', '.join(names)}")
sys.exit(1 if failed else 0)
PYTHON

# -- The Linux wheel in a fresh environment, against the simulator, with no library on any
# path: it loads the library it bundles.
cat >"$work/smoke.py" <<'PYTHON'
import os, sys
import termlink

where = termlink.library_path()
assert where.startswith(sys.prefix) and where.endswith(os.path.join("termlink", sys.argv[1])), where
assert ".".join(map(str, termlink.library_version())) == termlink.__version__, termlink.library_version()
with open("Smoke.TXT", "wb") as file:
    file.write(b"smoke")
terminal = termlink.Terminal()  # the first USB terminal
terminal.put_file("Smoke.TXT")
print("files:", ", ".join(f"{record.name} {record.size}" for record in terminal.list_files()))
try:
    termlink.Terminal(port=7).get_clock()
except OSError as error:  # TerminalError is an OSError
    print(f"{type(error).__name__} errno {error.errno}: {error.strerror}")
PYTHON
expected_smoke="files: smoke.txt 5
TerminalError errno -107: NoDevice: No terminal: the port cannot be opened, or no USB terminal matches."
wheel_file=$work/wheels/termlink-$version-py3-none-linux_x86_64.whl
if "$python" -m venv --without-pip --system-site-packages "$work/plain" >"$work/venv.log" 2>&1 &&
   "$work/plain/bin/python" -m pip install --quiet "$wheel_file" >>"$work/venv.log" 2>&1; then
    out=$(env -u LD_LIBRARY_PATH bash "$here/../testing/with_termsim.sh" "$termsim" \
              "$work/plain/bin/python" "$work/smoke.py" libtermlink.so.0 2>&1)
    [ "$out" = "$expected_smoke" ] || fail "the installed wheel printed:
$out"
else
    cat "$work/venv.log"
    fail "the Linux wheel does not install into a fresh environment"
fi

# -- pip install bindings/python: the binding alone (a copy: pip builds in the folder it is
# given), with the build tools of the system. It finds the library by its soname.
cp -r "$here" "$work/source"
rm -rf "$work/source/termlink/__pycache__"
mkdir "$work/system-lib"
cp "$library" "$work/system-lib/libtermlink.so.0"
if "$python" -m venv --without-pip --system-site-packages "$work/source-env" >"$work/source.log" 2>&1 &&
   "$work/source-env/bin/python" -m pip install --quiet --no-build-isolation "$work/source" >>"$work/source.log" 2>&1; then
    cd "$work" || exit 1
    out=$(LD_LIBRARY_PATH=$work/system-lib "$work/source-env/bin/python" -c \
          'import termlink; print(termlink.__file__, termlink.library_path(), termlink.error_sentence(-104))' 2>&1)
    [ "$out" = "$work/source-env/lib/python$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')/site-packages/termlink/__init__.py libtermlink.so.0 A PC file cannot be opened or created." ] ||
        fail "the package installed from bindings/python printed: $out"
    "$work/source-env/bin/python" -c 'import importlib.resources as r, termlink; assert (r.files(termlink) / "py.typed").is_file()' ||
        fail "the installed package has no py.typed"
    if "$work/source-env/bin/python" -c 'import mypy' 2>/dev/null; then
        cat >"$work/typed_use.py" <<'PYTHON'
import termlink

def first_file_name(terminal: termlink.Terminal) -> str:
    return terminal.list_files()[0].name

size: int = termlink.Terminal().file_info("readme.txt").size
PYTHON
        # The package's own hints, and a program checked against them.
        if ! { "$work/source-env/bin/python" -m mypy --strict --cache-dir "$work/mypy-cache" -p termlink &&
               "$work/source-env/bin/python" -m mypy --strict --cache-dir "$work/mypy-cache" typed_use.py; } \
             >"$work/mypy.log" 2>&1; then
            cat "$work/mypy.log"
            fail "mypy --strict finds fault with the installed package's type hints"
        fi
    else
        echo "note: mypy is not installed (Debian: mypy): the type hints are not checked"
    fi
else
    cat "$work/source.log"
    fail "pip install of bindings/python fails"
fi

[ $status -ne 0 ] || echo "python package: the wheels, a wheel installed and used, the source installed and typed"
exit $status

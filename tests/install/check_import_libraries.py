#!/usr/bin/env python3
"""Checks the two import libraries of termlink.dll, entry by entry, against the export list.

For every export NAME=NAME@N of the .def file, a caller refers to one symbol: _NAME@N on
32-bit Windows (stdcall), NAME on 64-bit. Each import library must define that symbol and its
__imp_ pointer, and import it under NAME, the undecorated name the DLL exports:

  MinGW archive (libtermlink.dll.a): one member per import; the name the loader looks up is
  the hint/name entry in the member's .idata$6 section.
  Microsoft's format (termlink.lib): one short import record per import; the name looked up
  follows from the symbol and the record's name type (undecorate: without the leading _ and
  from the @ on; name: the symbol itself).

The libraries may define no other caller symbols, and with --dll the DLL must export exactly
the names of the list.

Usage: check_import_libraries.py --def FILE --machine i386|x86-64
                                 [--gnu LIB] [--msvc LIB] [--dll DLL] [--readobj PROGRAM]
"""
import argparse
import re
import subprocess
import sys

DLL_NAME = "termlink.dll"


def read_def(path):
    """(undecorated name, decorated symbol) of every export line of a .def file."""
    entries = []
    with open(path, encoding="ascii") as lines:
        for line in lines:
            match = re.match(r"^([A-Za-z_]\w*)=([A-Za-z_]\w*@\d+)\s*$", line.strip())
            if match:
                entries.append((match.group(1), match.group(2)))
    return entries


def caller_symbol(name, decorated, machine):
    return "_" + decorated if machine == "i386" else name


def run(readobj, *arguments):
    result = subprocess.run([readobj, *arguments], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"import libraries: {readobj} {' '.join(arguments)} failed:\n{result.stderr}")
    return result.stdout


def file_blocks(text):
    """The output of llvm-readobj split into the blocks of its archive members ("File: ...")."""
    blocks = []
    for line in text.splitlines():
        if line.startswith("File: "):
            blocks.append([line[len("File: "):]])
        elif blocks:
            blocks[-1].append(line.strip())
    return blocks


def gnu_imports(readobj, library):
    """{symbol: imported name} and the set of __imp_ symbols of a MinGW import library."""
    imports, pointers = {}, set()
    output = run(readobj, "--sections", "--section-data", "--symbols", library)
    for block in file_blocks(output):
        part, section, in_data, data = None, None, False, {}
        symbol, where, defined = None, None, []
        for line in block[1:]:
            if line in ("Sections [", "Symbols ["):
                part = line.split()[0]
            elif in_data:
                if line == ")":
                    in_data = False
                else:  # "0000: 79007753 656E6470 0000   |y.wSendp..|"
                    hex_digits = line.split(":", 1)[1].split("|", 1)[0].replace(" ", "")
                    data[section] += bytes.fromhex(hex_digits)
            elif part == "Sections" and line.startswith("Name: "):
                section = line.split()[1]
                data[section] = b""
            elif part == "Sections" and line == "SectionData (":
                in_data = True
            elif part == "Symbols" and line.startswith("Name: "):
                symbol = line[len("Name: "):]
            elif part == "Symbols" and line.startswith("Section: "):
                where = line.split()[1]
            elif part == "Symbols" and line.startswith("StorageClass: "):
                if line.split()[1] == "External" and where != "IMAGE_SYM_UNDEFINED":
                    defined.append((symbol, where))
        # The hint/name entry: a 16-bit hint, then the name the loader looks up.
        hint_name = data.get(".idata$6", b"")
        imported = hint_name[2:].split(b"\0", 1)[0].decode("ascii", "replace") if hint_name else None
        for name, where in defined:
            if where == ".text" and imported:
                imports[name] = imported
            elif where == ".idata$5" and name.startswith("__imp_"):
                pointers.add(name)
    return imports, pointers


def msvc_imports(readobj, library):
    """{symbol: imported name} and the set of __imp_ symbols of a library in Microsoft's format,
    with the DLL each record names."""
    imports, pointers, dlls = {}, set(), set()
    for block in file_blocks(run(readobj, "--coff-imports", library)):
        fields = [line.split(": ", 1) for line in block[1:] if ": " in line]
        if ["Format", "COFF-import-file"] not in fields:
            continue
        dlls.add(block[0])
        name_type = dict(fields).get("Name type")
        for key, symbol in fields:
            if key != "Symbol":
                continue
            if symbol.startswith("__imp_"):
                pointers.add(symbol)
            elif name_type == "undecorate":
                imports[symbol] = re.sub(r"^[?@_]", "", symbol).split("@", 1)[0]
            elif name_type == "noprefix":
                imports[symbol] = re.sub(r"^[?@_]", "", symbol)
            elif name_type == "name":
                imports[symbol] = symbol
            else:
                imports[symbol] = f"(name type {name_type})"
    return imports, pointers, dlls


def dll_exports(readobj, dll):
    return {line.split(": ", 1)[1] for block in file_blocks(run(readobj, "--coff-exports", dll))
            for line in block if line.startswith("Name: ")}


def compare(what, entries, machine, imports, pointers):
    problems = []
    expected = {caller_symbol(name, decorated, machine): name for name, decorated in entries}
    for symbol, name in sorted(expected.items()):
        if symbol not in imports:
            problems.append(f"{what}: no {symbol}")
        elif imports[symbol] != name:
            problems.append(f"{what}: {symbol} imports {imports[symbol]}, not {name}")
        if "__imp_" + symbol not in pointers:
            problems.append(f"{what}: no __imp_{symbol}")
    for symbol in sorted(set(imports) - set(expected)):
        problems.append(f"{what}: {symbol} (imports {imports[symbol]}) is not in the export list")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--def", dest="def_file", required=True)
    parser.add_argument("--machine", choices=["i386", "x86-64"], required=True)
    parser.add_argument("--gnu")
    parser.add_argument("--msvc")
    parser.add_argument("--dll")
    parser.add_argument("--readobj", default="llvm-readobj")
    options = parser.parse_args()

    entries = read_def(options.def_file)
    if not entries:
        sys.exit(f"import libraries: no exports in {options.def_file}")
    problems = []
    checked = []
    if options.gnu:
        problems += compare("libtermlink.dll.a", entries, options.machine,
                            *gnu_imports(options.readobj, options.gnu))
        checked.append(options.gnu)
    if options.msvc:
        imports, pointers, dlls = msvc_imports(options.readobj, options.msvc)
        problems += compare("termlink.lib", entries, options.machine, imports, pointers)
        if dlls != {DLL_NAME}:
            problems.append(f"termlink.lib: imports from {sorted(dlls)}, not from {DLL_NAME} alone")
        checked.append(options.msvc)
    if options.dll:
        exported = dll_exports(options.readobj, options.dll)
        listed = {name for name, _ in entries}
        problems += [f"{options.dll}: does not export {name}" for name in sorted(listed - exported)]
        problems += [f"{options.dll}: exports {name}, not in the list" for name in sorted(exported - listed)]
        checked.append(options.dll)

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"import libraries: {len(entries)} exports, each imported under its undecorated name: "
          + ", ".join(checked))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the Python, C# and Pascal bindings declare what include/termlink.h declares.

For every own export: the name, the number of arguments and the kind of each (a 32-bit signed
integer, a 32-bit unsigned one, or a pointer) and of the result; for the two records: every
field's width and kind in order, so their sizes and offsets; and the result codes by name and
value. A mismatch is a corrupted stack or a shifted record at run time (on 32-bit Windows a
stdcall function with one argument too many or too few unbalances the caller's stack), so it
fails here instead.

The bindings are written by hand and read here, rather than generated from one table: each
stays a plain file in its own language that a user can copy, read and debug, with its comments
and idioms, and the header stays the one source of truth this check reads. The Python binding
is read through ctypes itself (its declaration table, loaded without the library); the C# and
Pascal declarations are read from their source text, which is kept in one regular form for it.
A declaration this check cannot read is reported, never skipped.

Usage: check_declarations.py [--header H] [--python DIR] [--csharp DIR] [--pascal UNIT]
(defaults: this tree's). Prints one line per binding and "N passed, N failed"; exit 1 on drift.
"""

import argparse
import ast
import ctypes
import pathlib
import re
import runpy
import sys
import types

TREE = pathlib.Path(__file__).resolve().parents[2]
# Reading the Python binding compiles it: leave no byte code in the source tree.
sys.dont_write_bytecode = True

I32, U32, PTR = "int32", "uint32", "pointer"


class Declarations:
    """What one source declares: exports {name: (result kind, [argument kinds])},
    records {name: [(field, kind, width)]}, result codes {name: value}; problems found while
    reading it."""

    def __init__(self):
        self.exports = {}
        self.records = {}
        self.codes = {}
        self.problems = []


def _strip_c_comments(text):
    return re.sub(r"/\*.*?\*/|//[^\n]*", " ", text, flags=re.S)


# ---- the header ------------------------------------------------------------------------------

# "#define TL_NO_DEVICE (-107) /* NoDevice: no such port or terminal */"
_RESULT_CODE_DEFINE = r"#define\s+(TL_\w+)\s+\(?(-?\d+)\)?\s*/\*\s*([A-Z]\w*):"

_C_SCALARS = {"int32_t": (I32, 4), "ResultCode": (I32, 4), "uint32_t": (U32, 4)}
_C_BYTES = {"char", "uint8_t"}


def read_header(path):
    text = pathlib.Path(path).read_text()
    found = Declarations()
    # Result codes: "#define TL_NO_DEVICE (-107) /* NoDevice: ... */".
    for name_value in re.finditer(_RESULT_CODE_DEFINE, text):
        found.codes[name_value.group(3)] = int(name_value.group(2))
    code = _strip_c_comments(text)
    for match in re.finditer(r"TL_EXPORT\s+(\w+)\s+TL_API\s+(\w+)\s*\(([^)]*)\)\s*;", code):
        result, name, arguments = match.groups()
        kinds = []
        for argument in arguments.split(","):
            argument = " ".join(argument.split())
            if argument in ("void", ""):
                continue
            if "*" in argument:
                kinds.append(PTR)
            else:
                type_name = argument.replace("const ", "").split()[0]
                if type_name not in _C_SCALARS:
                    found.problems.append(f"header: {name}: argument type '{argument}' is not one this check knows")
                    continue
                kinds.append(_C_SCALARS[type_name][0])
        if result not in _C_SCALARS:
            found.problems.append(f"header: {name}: result type '{result}' is not one this check knows")
            continue
        found.exports[name] = (_C_SCALARS[result][0], kinds)
    for match in re.finditer(r"typedef\s+struct\s+(\w+)\s*\{(.*?)\}\s*(\w+)\s*;", code, re.S):
        name, body = match.group(1), match.group(2)
        fields = []
        for field in filter(None, (part.strip() for part in body.split(";"))):
            parsed = re.fullmatch(r"(\w+)\s+(\w+)\s*(?:\[(\d+)\])?", field)
            if not parsed:
                found.problems.append(f"header: {name}: field '{field}' is not one this check reads")
                continue
            type_name, field_name, count = parsed.groups()
            if count and type_name in _C_BYTES:
                fields.append((field_name, "bytes", int(count)))
            elif not count and type_name in _C_SCALARS:
                kind, width = _C_SCALARS[type_name]
                fields.append((field_name, kind, width))
            else:
                found.problems.append(f"header: {name}: field '{field}' is not one this check reads")
        found.records[name] = fields
    if "#pragma pack(push, 1)" not in text:
        found.problems.append("header: the records are no longer packed to 1 byte")
    return found


# ---- Python ----------------------------------------------------------------------------------


def _ctypes_kind(type_, where, found):
    if type_ is ctypes.c_int32:
        return I32
    if type_ is ctypes.c_uint32:
        return U32
    if type_ in (ctypes.c_char_p, ctypes.c_void_p) or issubclass(type_, ctypes._Pointer):
        return PTR
    found.problems.append(f"{where}: ctypes type {type_.__name__} is not one this check knows")
    return None


def read_python(folder):
    folder = pathlib.Path(folder)
    found = Declarations()
    try:
        # Run as a file of its own, so that the package (and the library it loads) stays out.
        module = types.SimpleNamespace(**runpy.run_path(str(folder / "termlink" / "_declarations.py")))
    except Exception as error:  # a layout check that fails at import is drift too
        found.problems.append(f"termlink/_declarations.py does not load: {error}")
        return found
    for name, (result, arguments) in module.EXPORTS.items():
        where = f"{name}"
        found.exports[name] = (
            _ctypes_kind(result, where, found),
            [_ctypes_kind(argument, where, found) for argument in arguments],
        )
    for name, structure in module.RECORDS.items():
        if getattr(structure, "_pack_", None) != 1:
            found.problems.append(f"{name}: not packed to 1 byte (_pack_ = 1)")
        fields = []
        for field_name, type_ in structure._fields_:
            if issubclass(type_, ctypes.Array) and type_._type_ in (ctypes.c_char, ctypes.c_uint8):
                fields.append((field_name, "bytes", type_._length_))
            else:
                kind = _ctypes_kind(type_, f"{name}.{field_name}", found)
                fields.append((field_name, kind, ctypes.sizeof(type_)))
        found.records[name] = fields
    # The result codes: the assignments of class ResultCode in errors.py.
    tree = ast.parse((folder / "termlink" / "errors.py").read_text())
    for node in ast.walk(tree):
        if isinstance(node, ast.ClassDef) and node.name == "ResultCode":
            for statement in node.body:
                if isinstance(statement, ast.Assign):
                    found.codes[statement.targets[0].id] = ast.literal_eval(statement.value)
    return found


# ---- C# --------------------------------------------------------------------------------------

_CS_SCALARS = {"int": I32, "uint": U32}
_CS_POINTERS = {"string", "byte[]", "IntPtr"}
_CS_IMPORT_NEEDS = [
    (r"^\s*Library\b", "the library name Library"),
    (r"CallingConvention\s*=\s*Convention", "CallingConvention = Convention"),
    (r"ExactSpelling\s*=\s*true", "ExactSpelling = true"),
]


def read_csharp(folder):
    folder = pathlib.Path(folder)
    found = Declarations()
    native = _strip_c_comments((folder / "NativeMethods.cs").read_text())
    if not re.search(r"const\s+CallingConvention\s+Convention\s*=\s*CallingConvention\.StdCall\s*;", native):
        found.problems.append("NativeMethods.cs: Convention is not CallingConvention.StdCall")
    records = set()
    record_text = _strip_c_comments((folder / "Records.cs").read_text())
    for match in re.finditer(r"\[StructLayout\(([^)]*)\)\]\s*public\s+struct\s+(\w+)\s*\{(.*?)\}", record_text, re.S):
        layout, name, body = match.groups()
        records.add(name)
        if not re.fullmatch(r"\s*LayoutKind\.Sequential\s*,\s*Pack\s*=\s*1\s*", layout):
            found.problems.append(f"{name}: layout is not (LayoutKind.Sequential, Pack = 1)")
        fields = []
        for field in re.finditer(
            r"(?:\[MarshalAs\(UnmanagedType\.ByValArray\s*,\s*SizeConst\s*=\s*(\d+)\)\]\s*)?public\s+([\w\[\]]+)\s+(\w+)\s*;",
            body,
        ):
            count, type_name, field_name = field.groups()
            if type_name == "byte[]" and count:
                fields.append((field_name, "bytes", int(count)))
            elif type_name in _CS_SCALARS and not count:
                fields.append((field_name, _CS_SCALARS[type_name], 4))
            else:
                found.problems.append(f"{name}.{field_name}: field type {type_name} is not one this check reads")
        if len(fields) != body.count(";"):
            found.problems.append(f"{name}: a field is not in a form this check reads")
        found.records[name] = fields

    declared = list(re.finditer(r"static\s+extern\b", native))
    pattern = re.compile(
        r"\[DllImport\(([^\]]*)\)\]\s*public\s+static\s+extern\s+(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;", re.S
    )
    matches = list(pattern.finditer(native))
    if len(matches) != len(declared):
        found.problems.append(f"NativeMethods.cs: {len(declared) - len(matches)} extern declarations are not in the form this check reads")
    for match in matches:
        attribute, result, name, arguments = match.groups()
        for required, what in _CS_IMPORT_NEEDS:
            if not re.search(required, attribute):
                found.problems.append(f"{name}: DllImport lacks {what}")
        kinds = []
        for argument in filter(None, (a.strip() for a in arguments.split(","))):
            argument = re.sub(r"\[\s*\w[^\]]*\]", " ", argument).split()  # attributes, not byte[]
            modifiers, type_name = argument[:-2], argument[-2]
            if set(modifiers) & {"ref", "out"} or type_name in _CS_POINTERS or type_name in records:
                kinds.append(PTR)
            elif type_name in _CS_SCALARS and not modifiers:
                kinds.append(_CS_SCALARS[type_name])
            else:
                found.problems.append(f"{name}: argument '{' '.join(argument)}' is not one this check knows")
        if result not in _CS_SCALARS:
            found.problems.append(f"{name}: result type {result} is not one this check knows")
        found.exports[name] = (_CS_SCALARS.get(result), kinds)

    codes = _strip_c_comments((folder / "ResultCode.cs").read_text())
    enum = re.search(r"enum\s+ResultCode\s*\{(.*?)\}", codes, re.S)
    for name, value in re.findall(r"(\w+)\s*=\s*(-?\d+)", enum.group(1) if enum else ""):
        found.codes[name] = int(value)
    return found


# ---- Pascal ----------------------------------------------------------------------------------

_PAS_SCALARS = {"Int32": I32, "TResultCode": I32, "UInt32": U32}
_PAS_CONVENTION = r"\{\$IFDEF MSWINDOWS\}stdcall\{\$ELSE\}cdecl\{\$ENDIF\}"


def _strip_pascal_comments(text):
    # { ... } comments, but not the {$...} directives, and // comments.
    return re.sub(r"\{(?!\$)[^}]*\}|//[^\n]*", " ", text)


def read_pascal(path):
    found = Declarations()
    text = _strip_pascal_comments(pathlib.Path(path).read_text())
    interface = text.split("implementation", 1)[0]

    for match in re.finditer(r"(\w+)\s*=\s*(packed\s+)?record\b(.*?)\bend\s*;", interface, re.S):
        name, packed, body = match.groups()
        header_name = name[1:] if name.startswith("T") else name
        if not packed:
            found.problems.append(f"{name}: not a packed record")
        fields = []
        for field in filter(None, (part.strip() for part in body.split(";"))):
            parsed = re.fullmatch(r"(\w+)\s*:\s*(?:array\s*\[\s*0\s*\.\.\s*(\d+)\s*\]\s*of\s*(AnsiChar|Byte)|(\w+))", field)
            if not parsed:
                found.problems.append(f"{name}: field '{field}' is not one this check reads")
                continue
            field_name, last, _, scalar = parsed.groups()
            if last is not None:
                fields.append((field_name, "bytes", int(last) + 1))
            elif scalar in _PAS_SCALARS:
                fields.append((field_name, _PAS_SCALARS[scalar], 4))
            else:
                found.problems.append(f"{name}.{field_name}: type {scalar} is not one this check reads")
        found.records[header_name] = fields

    declared = re.findall(r"\bfunction\s+tl\w+", interface)
    pattern = re.compile(
        r"\bfunction\s+(tl\w+)\s*(?:\(([^)]*)\))?\s*:\s*(\w+)\s*;\s*" + _PAS_CONVENTION + r"\s*;\s*external\s+TermlinkLibrary\s*;"
    )
    matches = list(pattern.finditer(interface))
    if len(matches) != len(declared):
        named = {m.group(1) for m in matches}
        for other in re.findall(r"\bfunction\s+(tl\w+)", interface):
            if other not in named:
                found.problems.append(f"{other}: not declared as '...; {{$IFDEF MSWINDOWS}}stdcall{{$ELSE}}cdecl{{$ENDIF}}; external TermlinkLibrary;'")
    for match in matches:
        name, arguments, result = match.groups()
        kinds = []
        for group in filter(None, (g.strip() for g in (arguments or "").split(";"))):
            parsed = re.fullmatch(r"(?:(var|const|out|constref)\s+)?([\w\s,]+?)\s*:\s*(\w+)", group)
            if not parsed:
                found.problems.append(f"{name}: argument '{group}' is not one this check reads")
                continue
            modifier, names, type_name = parsed.groups()
            if modifier or type_name == "Pointer" or re.fullmatch(r"P[A-Z]\w*", type_name):
                kind = PTR
            elif type_name in _PAS_SCALARS:
                kind = _PAS_SCALARS[type_name]
            else:
                found.problems.append(f"{name}: argument type {type_name} is not one this check knows")
                continue
            kinds.extend(kind for _ in names.split(","))
        if result not in _PAS_SCALARS:
            found.problems.append(f"{name}: result type {result} is not one this check knows")
        found.exports[name] = (_PAS_SCALARS.get(result), kinds)

    # Result codes: "TL_NO_DEVICE = -107;  { NoDevice: ... }", read before comments are dropped.
    raw_interface = pathlib.Path(path).read_text().split("implementation", 1)[0]
    for name, value in re.findall(r"\b(TL_\w+)\s*=\s*(-?\d+)\s*;\s*\{\s*[A-Z]\w*:", raw_interface):
        found.codes[name] = int(value)
    return found


# ---- comparison ------------------------------------------------------------------------------


def _header_define_codes(header_path):
    """The result codes by their #define names (TL_NO_DEVICE), as the Pascal unit names them."""
    text = pathlib.Path(header_path).read_text()
    return {m.group(1): int(m.group(2)) for m in re.finditer(_RESULT_CODE_DEFINE, text)}


def compare(header, binding, header_codes=None):
    """Every difference between the header and a binding, as lines of text."""
    problems = list(binding.problems)
    for name in sorted(header.exports.keys() - binding.exports.keys()):
        problems.append(f"{name}: exported by the header, not declared")
    for name in sorted(binding.exports.keys() - header.exports.keys()):
        problems.append(f"{name}: declared, but not an export of the header")
    for name in sorted(header.exports.keys() & binding.exports.keys()):
        want_result, want_arguments = header.exports[name]
        have_result, have_arguments = binding.exports[name]
        if have_arguments != want_arguments:
            problems.append(f"{name}: arguments ({', '.join(map(str, have_arguments))}), "
                            f"the header's ({', '.join(want_arguments)})")
        if have_result != want_result:
            problems.append(f"{name}: result {have_result}, the header's {want_result}")
    for name, want in header.records.items():
        have = binding.records.get(name)
        if have is None:
            problems.append(f"{name}: record not declared")
            continue
        want_layout = [(kind, width) for _, kind, width in want]
        have_layout = [(kind, width) for _, kind, width in have]
        if have_layout != want_layout:
            problems.append(f"{name}: fields {have_layout} ({sum(w for _, w in have_layout)} bytes), "
                            f"the header's {want_layout} ({sum(w for _, w in want_layout)} bytes)")
    codes = header_codes if header_codes is not None else header.codes
    for name in sorted(codes.keys() | binding.codes.keys()):
        want, have = codes.get(name), binding.codes.get(name)
        if want != have:
            problems.append(f"result code {name}: {have} here, {want} in the header")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--header", default=TREE / "include/termlink.h")
    parser.add_argument("--python", default=TREE / "bindings/python")
    parser.add_argument("--csharp", default=TREE / "bindings/csharp")
    parser.add_argument("--pascal", default=TREE / "bindings/pascal/termlink.pas")
    arguments = parser.parse_args(argv)

    header = read_header(arguments.header)
    if header.problems or not header.exports or len(header.records) != 2:
        print("FAIL: the header cannot be read:", *header.problems, sep="\n  ")
        return 1
    pascal_codes = _header_define_codes(arguments.header)
    bindings = [
        ("python", read_python(arguments.python), None),
        ("csharp", read_csharp(arguments.csharp), None),
        ("pascal", read_pascal(arguments.pascal), pascal_codes),
    ]
    passed = failed = 0
    for name, declarations, codes in bindings:
        problems = compare(header, declarations, codes)
        if problems:
            failed += 1
            print(f"FAIL: {name} differs from include/termlink.h:")
            for problem in problems:
                print(f"  {problem}")
        else:
            passed += 1
            print(f"ok: {name}: {len(declarations.exports)} exports, {len(declarations.records)} records, "
                  f"{len(declarations.codes)} result codes as the header declares them")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the bindings declare what include/termlink.h and include/termlink_legacy.h declare.

Python, C# and Pascal bind the library's own exports (termlink.h, its extensions included):
for each, the name, the number of arguments and the kind of each (a 32-bit signed integer, a
32-bit unsigned one, or a pointer) and of the result; for the two records every field's width
and kind in order, so their sizes and offsets; and the result codes by name and value. The VB6
/ VBA module binds every export of both headers, with the VB form of each argument (ByVal or
ByRef, and its type; vb_declarations.py) and the records as VB Types that hold their layout.
A mismatch is a corrupted stack or a shifted record at run time (on 32-bit Windows a stdcall
function with one argument too many or too few unbalances the caller's stack), so it fails
here instead. An export that a binding lacks fails too, loudly: a new export is added to every
binding in the change that adds it. The export list (library/termlink.def) must name exactly
the functions the headers declare.

The bindings are written by hand and read here, rather than generated from one table: each
stays a plain file in its own language that a user can copy, read and debug, with its comments
and idioms, and the headers stay the one source of truth this check reads. The Python binding
is read through ctypes itself (its declaration table, loaded without the library); the C#,
Pascal and VB declarations are read from their source text, which is kept in one regular form
for it. A declaration this check cannot read is reported, never skipped.

Usage: check_declarations.py [--header H] [--legacy-header H] [--def DEF] [--python DIR]
       [--csharp DIR] [--pascal UNIT] [--vb MODULE]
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
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import c_api  # noqa: E402  (after the byte-code setting)
import vb_declarations  # noqa: E402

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
    return c_api.strip_c_comments(text)


# ---- the headers -----------------------------------------------------------------------------

_C_SCALARS = {"int32_t": (I32, 4), "ResultCode": (I32, 4), "uint32_t": (U32, 4)}
_C_BYTES = {"char", "uint8_t"}


def _c_kind(c_type, where, found):
    if c_type.pointer:
        return PTR
    if c_type.base in _C_SCALARS:
        return _C_SCALARS[c_type.base][0]
    found.problems.append(f"header: {where}: type '{c_type}' is not one this check knows")
    return None


def own_declarations(api):
    """termlink.h as the Python, C# and Pascal bindings must declare it."""
    found = Declarations()
    found.problems = list(api.problems)
    found.codes = dict(api.codes)
    for name, function in api.own_functions().items():
        found.exports[name] = (_c_kind(function.result, f"{name}: result", found),
                               [_c_kind(a, f"{name}: {a}", found) for a in function.arguments])
    for name in api.own_records:
        fields = []
        for field in api.records[name]:
            if field.count and field.base in _C_BYTES:
                fields.append((field.name, "bytes", field.count))
            elif not field.count and field.base in _C_SCALARS:
                kind, width = _C_SCALARS[field.base]
                fields.append((field.name, kind, width))
            else:
                found.problems.append(f"header: {name}: field '{field.base} {field.name}' is not one this check reads")
        found.records[name] = fields
    return found


def read_header(path):
    """termlink.h alone, as the Python, C# and Pascal bindings must declare it."""
    return own_declarations(c_api.read_headers(path))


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
    return c_api.read_headers(header_path).defines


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


def compare_export_list(api, listed):
    """The export list against the functions the headers declare."""
    problems = [f"{name}: in the export list, not declared by the headers"
                for name in listed if name not in api.functions]
    problems += [f"{name}: declared by the headers, not in the export list"
                 for name in api.functions if name not in listed]
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--header", default=TREE / "include/termlink.h")
    parser.add_argument("--legacy-header", default=TREE / "include/termlink_legacy.h")
    parser.add_argument("--def", dest="export_list", default=TREE / "library/termlink.def")
    parser.add_argument("--python", default=TREE / "bindings/python")
    parser.add_argument("--csharp", default=TREE / "bindings/csharp")
    parser.add_argument("--pascal", default=TREE / "bindings/pascal/termlink.pas")
    parser.add_argument("--vb", default=TREE / "bindings/vb/termlink.bas")
    arguments = parser.parse_args(argv)

    api = c_api.read_headers(arguments.header, arguments.legacy_header)
    header = own_declarations(api)
    if header.problems or not header.exports or len(header.records) != 2:
        print("FAIL: the headers cannot be read:", *header.problems, sep="\n  ")
        return 1
    passed = failed = 0

    def report(name, failure, problems, summary):
        nonlocal passed, failed
        if problems:
            failed += 1
            print(f"FAIL: {name} {failure}:")
            for problem in problems:
                print(f"  {problem}")
        else:
            passed += 1
            print(f"ok: {name}: {summary}")

    listed = c_api.read_export_list(arguments.export_list)
    report("export list", "differs from the headers", compare_export_list(api, listed),
           f"{len(listed)} exports, as the headers declare them")
    bindings = [
        ("python", read_python(arguments.python), None),
        ("csharp", read_csharp(arguments.csharp), None),
        ("pascal", read_pascal(arguments.pascal), api.defines),
    ]
    for name, declarations, codes in bindings:
        report(name, "differs from include/termlink.h", compare(header, declarations, codes),
               f"{len(declarations.exports)} exports, {len(declarations.records)} records, "
               f"{len(declarations.codes)} result codes as the header declares them")
    vb = vb_declarations.read_vb(arguments.vb)
    report("vb", "differs from the headers", vb_declarations.compare_vb(api, vb, api.defines, api.numbers),
           f"{len(vb.blocks.get('VBA7', {}))} exports for VBA 7 and for VB6, {len(vb.types)} Types "
           f"({', '.join(vb_declarations.records_vb_cannot_hold(api))} as bytes), as the headers declare them")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

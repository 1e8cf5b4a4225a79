"""The VB6 / VBA module (bindings/vb/termlink.bas) against the headers.

The module declares every export of both headers twice: for VBA 7 (Office 2010 and later, 32-
and 64-bit: PtrSafe, pointer-sized values as LongPtr) and, after #Else, for VB6 and older VBA
(Long). Each Declare must name the DLL and alias the export's exact name, say ByVal or ByRef
on every argument, and give the types a C caller's types become in VB:

    int32_t, uint32_t                 ByVal Long          int16_t result        Integer
    intptr_t, void *target            ByVal LongPtr/Long  const char * result   LongPtr/Long
    const char * (a text)             ByVal String        int32_t *, uint32_t * ByRef Long
    char *, uint8_t *, void *, and const char *data (bytes the terminal takes whole)
                                      ByRef Byte: the first element of a Byte array
    Record *                          ByRef Record (the record's Type)

A VB Type aligns each member to its own size (up to 4 bytes) where the headers pack records
to 1 byte. A record whose packed layout VB reproduces is declared with its fields (of the
same widths, at the same offsets); one that VB cannot hold (a member at an unaligned offset)
is declared as one Byte array of the record's size, which the caller takes apart.
"""

import dataclasses
import pathlib
import re

# VB types of the records' scalar fields, and their widths.
_VB_SCALARS = {"int32_t": "Long", "uint32_t": "Long", "int16_t": "Integer", "uint16_t": "Integer",
               "uint8_t": "Byte", "char": "Byte"}
_VB_WIDTHS = {"Long": 4, "Integer": 2, "Byte": 1}
# const char * arguments that carry bytes the terminal takes whole, not a text.
BYTE_DATA_ARGUMENTS = {"data"}
LIBRARY = "termlink.dll"

# Words a VB6 or VBA argument or member may not be named (reserved words, and statements
# whose names would be read as the statement).
_RESERVED = {word.lower() for word in """
    Access Alias And Any Append As Base Binary Boolean ByRef Byte ByVal Call Case CBool CByte
    CCur CDate CDbl CDec CInt CLng CLngLng CLngPtr Close Compare Const CSng CStr Currency CVar
    CVErr Date Decimal Declare DefBool DefByte DefCur DefDate DefDbl DefDec DefInt DefLng
    DefObj DefSng DefStr DefVar Dim Do Double Each Else ElseIf Empty End Enum Eqv Erase Error
    Event Exit Explicit False For Friend Function Get Global GoSub GoTo If Imp Implements In
    Input Integer Is Len Let Lib Like Line Lock Long LongLong LongPtr Loop LSet Me Mid Mod Name
    New Next Not Nothing Null Object On Open Option Optional Or Output ParamArray Preserve Print
    Private PtrSafe Public Put RaiseEvent Random Read ReDim Rem Resume Return RSet Seek Select
    Set Shared Single Spc Static Step Stop String Sub Tab Text Then Time To True Type TypeOf
    Until Variant Wend While Width With WithEvents Write Xor""".split()}


@dataclasses.dataclass
class VbDeclare:
    name: str
    ptr_safe: bool
    public: bool
    library: str
    alias: str
    arguments: list  # [(passing, name, type)]
    result: str
    line: int


@dataclasses.dataclass
class VbModule:
    blocks: dict = dataclasses.field(default_factory=dict)  # "VBA7" / "VB6": {name: VbDeclare}
    types: dict = dataclasses.field(default_factory=dict)  # name: [(member, type, count)]
    consts: dict = dataclasses.field(default_factory=dict)  # name: value
    problems: list = dataclasses.field(default_factory=list)


# ---- what the headers ask of VB ------------------------------------------------------------


def _field_vb(api, field):
    """(VB type, element count or 0) of a header field."""
    if field.base in api.records:
        return field.base, field.count
    return _VB_SCALARS.get(field.base, f"?{field.base}"), field.count


def _vb_alignment(api, vb_type):
    if vb_type in api.records:
        return max((_vb_alignment(api, _field_vb(api, f)[0]) for f in api.records[vb_type]), default=1)
    return _VB_WIDTHS.get(vb_type, 1)


def _vb_width(api, vb_type):
    if vb_type in api.records:
        return vb_layout(api, [_field_vb(api, f) for f in api.records[vb_type]])[1]
    return _VB_WIDTHS.get(vb_type, 0)


def vb_layout(api, members):
    """([offset of each member], size) of a VB Type of these (type, count) members."""
    offsets, offset, largest = [], 0, 1
    for vb_type, count in members:
        alignment = _vb_alignment(api, vb_type)
        largest = max(largest, alignment)
        offset = (offset + alignment - 1) // alignment * alignment
        offsets.append(offset)
        offset += _vb_width(api, vb_type) * (count or 1)
    return offsets, (offset + largest - 1) // largest * largest


def vb_can_hold(api, record):
    """Whether a VB Type with the record's fields has the record's packed layout."""
    members = [_field_vb(api, field) for field in api.records[record]]
    offsets, size = vb_layout(api, members)
    packed = api.packed_layout(record)
    if any(record_ in api.records and not vb_can_hold(api, record_) for record_, _ in members):
        return False
    return offsets == [offset for _, offset, _ in packed] and size == api.record_size(record)


def expected_type(api, record):
    """The members the record's VB Type must have: [(type, count)]."""
    if vb_can_hold(api, record):
        return [_field_vb(api, field) for field in api.records[record]]
    return [("Byte", api.record_size(record))]


def expected_declare(api, function, pointer_sized):
    """(result type, [(passing, type)]) of an export's Declare; pointer_sized: LongPtr or Long."""
    arguments = []
    for argument in function.arguments:
        base = argument.base
        if not argument.pointer:
            if base == "intptr_t":
                arguments.append(("ByVal", pointer_sized))
            elif base in ("int32_t", "uint32_t", "ResultCode"):
                arguments.append(("ByVal", "Long"))
            else:
                arguments.append(("ByVal", f"?{base}"))
        elif base == "void" and argument.name == "target":
            arguments.append(("ByVal", pointer_sized))  # an address: a window or AddressOf
        elif base == "char" and argument.const and argument.name not in BYTE_DATA_ARGUMENTS:
            arguments.append(("ByVal", "String"))
        elif base in ("char", "uint8_t", "void"):
            arguments.append(("ByRef", "Byte"))
        elif base in ("int32_t", "uint32_t"):
            arguments.append(("ByRef", "Long"))
        elif base in api.records:
            arguments.append(("ByRef", base))
        else:
            arguments.append(("ByRef", f"?{base}"))
    result = function.result
    if result.pointer:
        result_type = pointer_sized
    else:
        result_type = {"int32_t": "Long", "ResultCode": "Long", "uint32_t": "Long", "int16_t": "Integer"}.get(
            result.base, f"?{result.base}")
    return result_type, arguments


# ---- the module ----------------------------------------------------------------------------

_DECLARE = re.compile(
    r"^(?P<scope>Public|Private)?\s*Declare\s+(?P<safe>PtrSafe\s+)?(?P<kind>Function|Sub)\s+(?P<name>\w+)\s+"
    r"Lib\s+\"(?P<library>[^\"]*)\"\s+(?:Alias\s+\"(?P<alias>[^\"]*)\"\s+)?\((?P<arguments>[^)]*)\)"
    r"(?:\s+As\s+(?P<result>\w+))?\s*$", re.I)
_ARGUMENT = re.compile(r"^(?:(?P<passing>ByVal|ByRef)\s+)?(?P<name>\w+)\s+As\s+(?P<type>\w+)$", re.I)
_MEMBER = re.compile(r"^(?P<name>\w+)(?:\((?P<low>\d+)\s+To\s+(?P<high>\d+)\))?\s+As\s+(?P<type>\w+)$", re.I)


def _strip_vb_comment(line):
    # The module's strings ("termlink.dll", aliases) hold no apostrophe.
    if line.lstrip().lower().startswith("rem "):
        return ""
    return line.split("'", 1)[0].rstrip()


def read_vb(path):
    module = VbModule()
    block = None
    current_type = None
    lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    joined = []  # logical lines: "... _" continues on the next line
    for number, raw in enumerate(lines, 1):
        line = _strip_vb_comment(raw)
        if joined and joined[-1][1].endswith(" _"):
            joined[-1] = (joined[-1][0], joined[-1][1][:-2] + " " + line.strip())
        else:
            joined.append((number, line.strip()))
    for number, line in joined:
        if not line:
            continue
        lower = line.lower()
        if lower == "#if vba7 then":
            block = "VBA7"
            module.blocks.setdefault(block, {})
            continue
        if lower == "#else" and block == "VBA7":
            block = "VB6"
            module.blocks.setdefault(block, {})
            continue
        if lower == "#end if":
            block = None
            continue
        if current_type is not None:
            if lower == "end type":
                current_type = None
                continue
            member = _MEMBER.match(line)
            if not member:
                module.problems.append(f"line {number}: Type member '{line}' is not one this check reads")
                continue
            count = 0
            if member.group("high") is not None:
                if member.group("low") != "0":
                    module.problems.append(f"line {number}: array '{member.group('name')}' does not start at 0")
                count = int(member.group("high")) + 1
            module.types[current_type].append((member.group("name"), member.group("type"), count))
            continue
        type_start = re.match(r"^(?:Public\s+|Private\s+)?Type\s+(\w+)$", line, re.I)
        if type_start:
            current_type = type_start.group(1)
            module.types[current_type] = []
            continue
        const = re.match(r"^(?:Public\s+|Private\s+)?Const\s+(\w+)\s+As\s+\w+\s*=\s*(-?\d+)&?$", line, re.I)
        if const:
            module.consts[const.group(1)] = int(const.group(2))
            continue
        if re.search(r"\bDeclare\b", line, re.I):
            declare = _DECLARE.match(line)
            if not declare:
                module.problems.append(f"line {number}: Declare '{line[:60]}...' is not one this check reads")
                continue
            if block is None:
                module.problems.append(f"line {number}: {declare.group('name')}: declared outside '#If VBA7 Then ... #Else'")
                continue
            arguments = []
            for text in filter(None, (a.strip() for a in declare.group("arguments").split(","))):
                argument = _ARGUMENT.match(text)
                if not argument:
                    module.problems.append(f"line {number}: {declare.group('name')}: argument '{text}' is not one this check reads")
                    continue
                arguments.append((argument.group("passing"), argument.group("name"), argument.group("type")))
            module.blocks[block][declare.group("name")] = VbDeclare(
                name=declare.group("name"), ptr_safe=bool(declare.group("safe")),
                public=(declare.group("scope") or "").lower() == "public", library=declare.group("library"),
                alias=declare.group("alias"), arguments=arguments,
                result=declare.group("result") if declare.group("kind").lower() == "function" else "Sub",
                line=number)
    if current_type is not None:
        module.problems.append(f"Type {current_type} has no End Type")
    return module


def compare_vb(api, module, header_defines, header_numbers):
    """Every difference between the headers and the VB module, as lines of text."""
    problems = list(module.problems)
    for block, pointer_sized in (("VBA7", "LongPtr"), ("VB6", "Long")):
        declared = module.blocks.get(block)
        if declared is None:
            problems.append(f"{block}: no block of Declares ('#If VBA7 Then' ... '#Else' ... '#End If')")
            continue
        for name in [n for n in api.functions if n not in declared]:
            problems.append(f"{block}: {name}: exported by the headers, not declared")
        for name in sorted(set(declared) - set(api.functions)):
            problems.append(f"{block}: {name}: declared, but not an export of the headers")
        for name in [n for n in api.functions if n in declared]:
            declare = declared[name]
            where = f"{block}: {name}"
            if declare.ptr_safe != (block == "VBA7"):
                problems.append(f"{where}: {'without' if block == 'VBA7' else 'with'} PtrSafe")
            if not declare.public:
                problems.append(f"{where}: not Public")
            if declare.library != LIBRARY:
                problems.append(f'{where}: Lib "{declare.library}", not "{LIBRARY}"')
            if declare.alias != name:
                problems.append(f'{where}: Alias "{declare.alias}", not the export\'s exact name "{name}"')
            want_result, want_arguments = expected_declare(api, api.functions[name], pointer_sized)
            have_arguments = [(passing or "(ByRef by default)", type_) for passing, _, type_ in declare.arguments]
            if [(p.lower(), t.lower()) for p, t in have_arguments] != [(p.lower(), t.lower()) for p, t in want_arguments]:
                problems.append(f"{where}: arguments ({', '.join(' '.join(a) for a in have_arguments)}), "
                                f"the header's in VB ({', '.join(' '.join(a) for a in want_arguments)})")
            if declare.result.lower() != want_result.lower():
                problems.append(f"{where}: result {declare.result}, the header's in VB {want_result}")
            for _, argument_name, _ in declare.arguments:
                if argument_name.lower() in _RESERVED:
                    problems.append(f"{where}: argument name '{argument_name}' is a VB reserved word")
    for record in api.records:
        have = module.types.get(record)
        if have is None:
            problems.append(f"Type {record}: not declared")
            continue
        want = expected_type(api, record)
        have_members = [(type_, count) for _, type_, count in have]
        if [(t.lower(), c) for t, c in have_members] != [(t.lower(), c) for t, c in want]:
            form = "its fields" if vb_can_hold(api, record) else "one Byte array (VB cannot hold its layout)"
            problems.append(f"Type {record}: members {have_members}, the header's as {form}: {want}")
        for member, _, _ in have:
            if member.lower() in _RESERVED:
                problems.append(f"Type {record}: member name '{member}' is a VB reserved word")
    for name, value in header_defines.items():
        if module.consts.get(name) != value:
            problems.append(f"result code {name}: {module.consts.get(name)} here, {value} in the header")
    for name, value in module.consts.items():
        if name in header_numbers and name not in header_defines and header_numbers[name] != value:
            problems.append(f"constant {name}: {value} here, {header_numbers[name]} in the header")
    return problems


def records_vb_cannot_hold(api):
    return [record for record in api.records if not vb_can_hold(api, record)]

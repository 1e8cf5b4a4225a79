"""The C interface as the headers declare it, read for the declaration check.

include/termlink.h declares the library's own exports (and its extensions), include/termlink_legacy.h
those of the four older libraries. Each export is read with its result and argument types,
each record with its fields, and the packed layout of every record is computed from them
(the headers pack every record to 1 byte). library/termlink.def is the list the library is
built to export; it must name exactly the functions the headers declare.
"""

import dataclasses
import pathlib
import re

# "#define TL_NO_DEVICE (-107) /* NoDevice: no such port or terminal */"
RESULT_CODE_DEFINE = r"#define\s+(TL_\w+)\s+\(?(-?\d+)\)?\s*/\*\s*([A-Z]\w*):"

# Widths of the scalar types the headers use.
SCALAR_WIDTHS = {
    "int32_t": 4, "ResultCode": 4, "uint32_t": 4, "int16_t": 2, "uint16_t": 2, "uint8_t": 1, "char": 1,
    "intptr_t": None,  # pointer-sized: 4 or 8
}


@dataclasses.dataclass(frozen=True)
class CType:
    """One argument or result: its base type, whether it is a pointer (and to const), its name."""

    base: str
    pointer: bool = False
    const: bool = False
    name: str = ""

    def __str__(self):
        text = ("const " if self.const else "") + self.base + (" *" if self.pointer else "")
        return f"{text} {self.name}".strip()


@dataclasses.dataclass
class CFunction:
    name: str
    result: CType
    arguments: list
    own: bool  # declared by termlink.h (the library's own exports and extensions)


@dataclasses.dataclass
class CField:
    name: str
    base: str
    count: int  # 0: a scalar; n: an array of n


@dataclasses.dataclass
class CApi:
    functions: dict = dataclasses.field(default_factory=dict)  # name: CFunction, in header order
    records: dict = dataclasses.field(default_factory=dict)  # name: [CField]
    own_records: list = dataclasses.field(default_factory=list)
    codes: dict = dataclasses.field(default_factory=dict)  # CodeName: value
    defines: dict = dataclasses.field(default_factory=dict)  # TL_NAME: value, of the result codes
    numbers: dict = dataclasses.field(default_factory=dict)  # TL_NAME: value, of every numeric #define
    problems: list = dataclasses.field(default_factory=list)

    def own_functions(self):
        return {name: function for name, function in self.functions.items() if function.own}

    def field_width(self, field):
        """Bytes of one field, packed; None when it is not a type the headers are known to use."""
        if field.base in self.records:
            width = self.record_size(field.base)
        else:
            width = SCALAR_WIDTHS.get(field.base)
        if width is None:
            return None
        return width * (field.count or 1)

    def record_size(self, name):
        return sum(self.field_width(field) or 0 for field in self.records[name])

    def packed_layout(self, name):
        """[(field, offset, width)] of a record as the headers pack it."""
        layout, offset = [], 0
        for field in self.records[name]:
            width = self.field_width(field) or 0
            layout.append((field.name, offset, width))
            offset += width
        return layout


def strip_c_comments(text):
    return re.sub(r"/\*.*?\*/|//[^\n]*", " ", text, flags=re.S)


def _parse_type(text, where, problems):
    """'const char *pcPath' as a CType; None (with a problem) for a form this check cannot read:
    a scalar of an unknown type, or anything but a scalar or a pointer to one type."""
    text = " ".join(text.replace("*", " * ").split())
    parsed = re.fullmatch(r"(const )?(\w+)( \*)?(?: (\w+))?", text)
    if not parsed or (not parsed.group(3) and parsed.group(2) not in SCALAR_WIDTHS):
        problems.append(f"{where}: type '{text}' is not one this check knows")
        return None
    const, base, pointer, name = parsed.groups()
    return CType(base=base, pointer=bool(pointer), const=bool(const), name=name or "")


def read_headers(own_header, legacy_header=None):
    """The C interface of the headers. legacy_header: None reads termlink.h alone."""
    api = CApi()
    for path, own in ((own_header, True), (legacy_header, False)):
        if path is None:
            continue
        text = pathlib.Path(path).read_text()
        for match in re.finditer(RESULT_CODE_DEFINE, text):
            api.codes[match.group(3)] = int(match.group(2))
            api.defines[match.group(1)] = int(match.group(2))
        for match in re.finditer(r"^#define\s+(TL_\w+)\s+\(?(-?\d+)\)?(?:\s|$)", text, re.M):
            api.numbers[match.group(1)] = int(match.group(2))
        if "#pragma pack(push, 1)" not in text:
            api.problems.append(f"{pathlib.Path(path).name}: the records are no longer packed to 1 byte")
        code = strip_c_comments(text)
        for match in re.finditer(r"typedef\s+struct\s+(\w+)\s*\{(.*?)\}\s*(\w+)\s*;", code, re.S):
            name, body = match.group(1), match.group(2)
            fields = []
            for field in filter(None, (part.strip() for part in body.split(";"))):
                parsed = re.fullmatch(r"(\w+)\s+(\w+)\s*(?:\[(\d+)\])?", field)
                if not parsed or (parsed.group(1) not in SCALAR_WIDTHS and parsed.group(1) not in api.records):
                    api.problems.append(f"header: {name}: field '{field}' is not one this check reads")
                    continue
                base, field_name, count = parsed.groups()
                fields.append(CField(field_name, base, int(count) if count else 0))
            api.records[name] = fields
            if own:
                api.own_records.append(name)
        for match in re.finditer(r"TL_EXPORT\s+([\w\s\*]+?)\s*TL_API\s+(\w+)\s*\(([^)]*)\)\s*;", code):
            result_text, name, arguments_text = match.groups()
            result = _parse_type(result_text, f"header: {name}: result", api.problems)
            arguments = []
            for index, argument in enumerate(arguments_text.split(",")):
                argument = argument.strip()
                if argument in ("void", ""):
                    continue
                parsed = _parse_type(argument, f"header: {name}: argument {index + 1}", api.problems)
                if parsed is not None:
                    arguments.append(parsed)
            if result is not None:
                api.functions[name] = CFunction(name, result, arguments, own)
    return api


def read_export_list(path):
    """The names library/termlink.def exports, in its order."""
    names = []
    for line in pathlib.Path(path).read_text().splitlines():
        match = re.match(r"^([A-Za-z_]\w*)=\1@\d+\s*$", line)
        if match:
            names.append(match.group(1))
        elif re.match(r"^[A-Za-z_]\w*=", line):
            names.append(line.split("=", 1)[0])
    return names

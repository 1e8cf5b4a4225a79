#!/usr/bin/env python3
"""Checks the record layouts that a page documents against the headers that declare them.

The page gives each record as a heading "### Name (N bytes)" followed by a table whose rows
start "| offset | size | `field` |". Every such record becomes C11 static assertions on
sizeof(Name), offsetof(Name, field) and the size of each field, compiled against the headers;
the compiler names each assertion that fails.

Usage: check_documented_layouts.py PAGE INCLUDE_DIR C_COMPILER
"""
import re
import subprocess
import sys
import tempfile

HEADING = re.compile(r"^### (\w+) \((\d+) bytes\)\s*$")
ROW = re.compile(r"^\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*`(\w+)`\s*\|")


def documented_records(page):
    """[(record, size, [(offset, size, field), ...])] in the order of the page."""
    records = []
    with open(page, encoding="utf-8") as lines:
        for line in lines:
            heading = HEADING.match(line)
            row = ROW.match(line)
            if heading:
                records.append((heading.group(1), int(heading.group(2)), []))
            elif row and records:
                records[-1][2].append((int(row.group(1)), int(row.group(2)), row.group(3)))
    return records


def assertions(records):
    text = ['#include <stddef.h>', '#include "termlink.h"', '#include "termlink_legacy.h"', ""]
    for record, size, fields in records:
        text.append(f'_Static_assert(sizeof({record}) == {size}, "{record}: {size} bytes");')
        for offset, field_size, field in fields:
            text.append(f'_Static_assert(offsetof({record}, {field}) == {offset}, '
                        f'"{record}.{field}: offset {offset}");')
            text.append(f'_Static_assert(sizeof((({record} *)0)->{field}) == {field_size}, '
                        f'"{record}.{field}: {field_size} bytes");')
    return "\n".join(text) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_documented_layouts.py PAGE INCLUDE_DIR C_COMPILER")
    page, include, compiler = sys.argv[1:]
    records = documented_records(page)
    if not records or any(not fields for _, _, fields in records):
        sys.exit(f"layouts: {page} documents no record, or a record without fields")
    with tempfile.NamedTemporaryFile("w", suffix=".c") as source:
        source.write(assertions(records))
        source.flush()
        result = subprocess.run([compiler, "-std=c11", "-fsyntax-only", "-I", include, source.name],
                                capture_output=True, text=True, check=False)
    if result.returncode != 0:
        print("\n".join(line for line in result.stderr.splitlines() if "static assert" in line.lower()
                        or "error" in line.lower()))
        print(f"layouts: {page} and the headers in {include} disagree")
        return 1
    fields = sum(len(fields) for _, _, fields in records)
    print(f"layouts: {len(records)} records, {fields} fields, as {page} documents them")
    return 0


if __name__ == "__main__":
    sys.exit(main())

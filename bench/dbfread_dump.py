#!/usr/bin/env python3
"""DBF to comma-separated text with python3-dbfread: a peer of tlDbfToTxt in bench/run.sh."""
import sys
from dbfread import DBF
table = DBF(sys.argv[1], encoding="cp1252", load=False)
with open(sys.argv[2], "w", encoding="cp1252", errors="replace", newline="") as out:
    for record in table:
        out.write(",".join("" if v is None else str(v) for v in record.values()) + "\r\n")

#!/usr/bin/env python3
"""Fails when a grid column's pick list spells its codes into its texts ("1 已记账").

A column over a coded field shows the word of the field's code only when the codes are its KeyList and the words
its PickList; a pick list of "code word" texts matches no field value, so the cell shows the bare code.

usage: coded_columns.py ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing", "frame",
           "interfaces"]
PICK_LIST = re.compile(r"PickList\s*=\s*\{([^}]*)\}", re.S)
CODED_TEXT = re.compile(r'u"\s*[0-9A-Za-z]{1,2}\s+[^"\s]')


def main(root):
    root = pathlib.Path(root)
    findings = []
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*.cpp")):
            text = path.read_text(encoding="utf-8")
            for m in PICK_LIST.finditer(text):
                if CODED_TEXT.search(m.group(1)):
                    line = text.count("\n", 0, m.start()) + 1
                    findings.append(f"{path.relative_to(root).as_posix()}:{line}: a pick list of \"code word\" texts "
                                    f"shows the bare code: give the codes to KeyList and the words to PickList")
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

#!/usr/bin/env python3
"""Fails when a grid column's pick list spells its codes into its texts ("1 已记账").

A column over a coded field shows the word of the field's code only when the codes are its KeyList and the words
its PickList; a pick list of "code word" texts matches no field value, so the cell shows the bare code (a column
given its KeyList too shows the entry of its code, which may spell it). A pick list
is read wherever it is filled: a brace list, QStringList{...} or (...), << and append, a lambda run in place, and a
named list or a function of the tree that it is given (its brace lists, << and appends, and what it returns).

usage: coded_columns.py ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing", "frame",
           "interfaces"]
PICK_LIST = re.compile(r"\bPickList\s*(=|<<|\+=|\.\s*(append|push_back|insert)\s*\()")
CODED_TEXT = re.compile(r'(u8|u|L)?"\s*[0-9A-Za-z]{1,2}\s+[^"\s]')
NAMED = re.compile(r"\s*(\w+)\s*(\(\s*\))?\s*$")


def statement_end(text, i):
    """Index of the ';' that ends the statement going on at text[i], brackets and literals passed over."""
    depth, j = 0, i
    while j < len(text):
        c = text[j]
        if c == '"':
            j += 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == ";" and depth <= 0:
            return j
        j += 1
    return len(text)


def definitions(texts, name):
    """The texts that fill a named list or make a function's value: its initialisers, << and appends, and the
    body of a function of that name."""
    found = []
    for text in texts:
        for m in re.finditer(r"\b" + re.escape(name) + r"\b", text):
            after = text[m.end():]
            head = re.match(r"\s*(\([^;{}()]*\)\s*(const\s*)?)?(=\s*)?(QStringList\s*)?[{(]|\s*(<<|\+=|\.\s*append\s*\()",
                            after)
            if not head:
                continue
            found.append(text[m.end():statement_end(text, m.end() + head.end() - 1)])
            if head.group(1) and after[head.end() - 1] == "{":
                depth, j = 0, m.end() + head.end() - 1
                while j < len(text):
                    depth += {"{": 1, "}": -1}.get(text[j], 0)
                    if depth == 0:
                        break
                    j += 1
                found.append(text[m.end():j])
    return found


def main(root):
    root = pathlib.Path(root)
    findings = []
    paths = [path for folder in FOLDERS if (root / folder).is_dir()
             for path in sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h"))]
    sources = {path: path.read_text(encoding="utf-8") for path in paths}
    for path in paths:
        if path.suffix != ".cpp":
            continue
        text = sources[path]
        for m in PICK_LIST.finditer(text):
            # A column given the codes as its KeyList shows the entry of its code, however the entry reads.
            start = max(text.rfind(c, 0, m.start()) for c in ";{}") + 1
            receiver = re.sub(r"\s+", "", text[start:m.start()])
            if receiver and re.search(r"(^|[;{}])\s*" + r"\s*".join(map(re.escape, receiver)) + r"\s*KeyList\s*(=|<<)",
                                      text, re.M):
                continue
            filled = [text[m.end():statement_end(text, m.end())]]
            named = NAMED.match(filled[0]) if m.group(1) == "=" else None
            if named:
                filled += definitions(sources.values(), named.group(1))
            if any(CODED_TEXT.search(f) for f in filled):
                line = text.count("\n", 0, m.start()) + 1
                findings.append(f"{path.relative_to(root).as_posix()}:{line}: a pick list of \"code word\" texts "
                                f"shows the bare code: give the codes to KeyList and the words to PickList")
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

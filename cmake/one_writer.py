#!/usr/bin/env python3
"""Fails when one write statement stands in more than one file of the module.

Each document kind is written by its own service alone; the other places call it. A write statement is a whole
SQL text literal (`"..."_sql`, adjacent literals joined, neither end joined to more text with '+') that begins
with insert, update, delete or merge. Texts are compared with their white space folded and their letter case
ignored. The same statement twice in one file is that file's business.

usage: one_writer.py ROOT
"""
import pathlib
import re
import sys

from window_writes import MODULE_FOLDERS, tokens

WRITE_RE = re.compile(r"^\s*(?:insert|update|delete|merge)\b", re.I)
PREFIX_RE = re.compile(r"^\s*(?:u8|u|U|L)?$")


def statements(source):
    """Yields (line, text) for each whole SQL text literal of a C++ source."""
    parts = list(tokens(source))
    chain, start, lead = [], 0, ""
    for i, (kind, text, line) in enumerate(parts):
        if kind == "text":
            if not chain:
                start = line
                lead = parts[i - 1][1] if i > 0 and parts[i - 1][0] == "code" else ""
            chain.append(text)
        elif chain and not PREFIX_RE.match(text):
            joined = re.sub(r"(?:u8|u|U|L)$", "", lead.rstrip()).rstrip().endswith("+") \
                or text[4:].lstrip().startswith("+")
            if text.startswith("_sql") and not joined:
                yield start, "".join(chain)
            chain = []


def normal(text):
    folded = " ".join(text.split()).lower()
    return re.sub(r"\s*([,=()<>+*/|-])\s*", r"\1", folded)


def main():
    root = pathlib.Path(sys.argv[1])
    places = {}
    for folder in MODULE_FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h")):
            name = path.relative_to(root).as_posix()
            for line, text in statements(path.read_text(encoding="utf-8", errors="replace")):
                if WRITE_RE.match(text):
                    places.setdefault(normal(text), []).append((name, line, " ".join(text.split())))
    errors = []
    for found in places.values():
        files = sorted({name for name, _, _ in found})
        if len(files) < 2:
            continue
        first = found[0]
        others = ", ".join(f"{name}:{line}" for name, line, _ in found[1:])
        errors.append(f"{first[0]}:{first[1]}: \"{first[2][:80]}\" stands also in {others}: "
                      "one service of the document kind writes it, the others call it")
    for e in sorted(errors):
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

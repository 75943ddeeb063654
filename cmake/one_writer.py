#!/usr/bin/env python3
"""Fails when one write statement stands in more than one file of the module.

Each document kind is written by its own service alone; the other places call it. A statement is the text of a
string literal of any kind ("..."_sql, u"..."_s, QStringLiteral("..."), raw or plain), adjacent literals joined,
and the pieces joined to it with '+' read with it as one text; a piece that is no literal counts by its code.
A write statement begins with "insert into", "delete from", "merge into" or "update <table> [alias] set". Statements are compared by their shape: white
space, letter case and the names of their parameters aside. The same statement twice in one file is that
file's business.

usage: one_writer.py ROOT
"""
import pathlib
import re
import sys

from window_writes import MODULE_FOLDERS, tokens

# Read on a statement's text with each piece of code as \1: a message that begins with "Update" is none.
WRITE_RE = re.compile(r"^\s*(?:insert\s+into|delete\s+from|merge\s+into|update\s+\S+(?:\s+\w+)?\s+set)\b", re.I)
# A literal stands in the flattened code as \0 its index \0.
MARK_RE = re.compile(r"\x00(\d+)\x00")
PREFIX_RE = re.compile(r"(?<![\w\x00])(?:u8|u|U|L)(?=\x00)")
SUFFIX_RE = re.compile(r"(\x00\d+\x00)_\w+")
WRAPPED_RE = re.compile(
    r"\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QStringView|QByteArrayLiteral|QString|"
    r"QString::fromUtf8|QString::fromLatin1|Sql)\s*\(\s*((?:\x00\d+\x00\s*)+)\)")
ADJACENT_RE = re.compile(r"\x00(\d+)\x00\s*\x00(\d+)\x00")
ESCAPE_RE = re.compile(r"\\(.)", re.S)
ESCAPES = {"n": "\n", "t": "\t", "r": "\r"}
OPEN, CLOSE = "([{", ")]}"


class Flat:
    """The code of a source with comments left out and each literal (its prefix, suffix and wrapper too) as
    one mark, with the marks' texts (adjacent literals joined, escapes read) and lines."""

    def __init__(self, source):
        self.texts, self.lines, out = [], [], []
        for kind, text, line in tokens(source):
            if kind == "text":
                out.append(f"\x00{len(self.texts)}\x00")
                self.texts.append(ESCAPE_RE.sub(lambda e: ESCAPES.get(e.group(1), e.group(1)), text))
                self.lines.append(line)
            else:
                out.append(text)
        code = PREFIX_RE.sub("", "".join(out))
        code = SUFFIX_RE.sub(r"\1", code)
        while True:
            joined = ADJACENT_RE.sub(self._join, code)
            joined = WRAPPED_RE.sub(lambda m: m.group(1).strip(), joined)
            if joined == code:
                break
            code = joined
        self.code = code

    def _join(self, m):
        first, second = int(m.group(1)), int(m.group(2))
        self.texts[first] += self.texts[second]
        return m.group(0)[: m.group(0).index("\x00", 1) + 1]


def arrow_at(code, i):
    return i >= 0 and code.startswith("->", i)


def operand_end(code, i):
    """The end of the postfix expression (names, member access, calls, subscripts, literals) that starts at i."""
    depth = 0
    while i < len(code):
        c = code[i]
        if c == "\x00":
            i = code.index("\x00", i + 1) + 1
            continue
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and not (c.isalnum() or c in "_.:" or arrow_at(code, i) or arrow_at(code, i - 1)):
            break
        i += 1
    return i


def operand_start(code, i):
    """The start of the postfix expression that ends just before i."""
    depth = 0
    while i > 0:
        c = code[i - 1]
        if c == "\x00":
            i = code.rindex("\x00", 0, i - 1)
            continue
        if c in CLOSE:
            depth += 1
        elif c in OPEN:
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and not (c.isalnum() or c in "_.:" or arrow_at(code, i - 1) or arrow_at(code, i - 2)):
            break
        i -= 1
    return i


def plus_at(code, i):
    """True when code[i] is a binary '+' (neither '++' nor '+=')."""
    return 0 <= i < len(code) and code[i] == "+" and code[i + 1:i + 2] not in ("+", "=") \
        and (i == 0 or code[i - 1] != "+")


def space_before(code, i):
    """The index of the last character before i that is no white space (-1 when none)."""
    i -= 1
    while i >= 0 and code[i].isspace():
        i -= 1
    return i


def space_after(code, i):
    while i < len(code) and code[i].isspace():
        i += 1
    return i


def statements(source):
    """Yields (line, pieces) for each whole text of a C++ source: its pieces, in order, are ("text", literal)
    and ("code", expression); the line is its first literal's."""
    flat = Flat(source)
    code = flat.code
    taken = set()
    for m in MARK_RE.finditer(code):
        if m.start() in taken:
            continue
        operands = [(m.start(), m.end())]
        while True:
            j = space_before(code, operands[0][0])
            if not plus_at(code, j):
                break
            e = space_before(code, j) + 1
            s = operand_start(code, e)
            if s == e:
                break
            operands.insert(0, (s, e))
        while True:
            j = space_after(code, operands[-1][1])
            if not plus_at(code, j):
                break
            s = space_after(code, j + 1)
            e = operand_end(code, s)
            if e == s:
                break
            operands.append((s, e))
        pieces, line = [], None
        for s, e in operands:
            mark = MARK_RE.fullmatch(code, s, e)
            if mark:
                taken.add(s)
                index = int(mark.group(1))
                line = flat.lines[index] if line is None else line
                pieces.append(("text", flat.texts[index]))
            else:
                pieces.append(("code", render(flat, code[s:e])))
        yield line, pieces


def render(flat, expression):
    """An expression's code with its literals written out, its white space left out."""
    text = MARK_RE.sub(lambda m: '"' + flat.texts[int(m.group(1))] + '"', expression)
    return "".join(text.split())


def merged(pieces):
    """The pieces with neighbouring literals read as one text."""
    out = []
    for kind, text in pieces:
        if out and kind == "text" and out[-1][0] == "text":
            out[-1] = ("text", out[-1][1] + text)
        else:
            out.append((kind, text))
    return out


def shown(pieces):
    return " ".join("".join(t if k == "text" else f"<{t}>" for k, t in merged(pieces)).split())


def normal(pieces):
    """The shape of a statement: white space folded, letter case and the names of parameters left out; a piece
    of code stands as its code."""
    parts = []
    for kind, text in merged(pieces):
        if kind == "code":
            parts.append(f"\x01{text}\x01")
        else:
            folded = " ".join(text.split()).lower()
            parts.append(re.sub(r"(?<![:\w]):[a-z_]\w*", ":?", folded))
    return re.sub(r"\s*([,=()<>+*/|\x01-])\s*", r"\1", " ".join(parts))


def main():
    root = pathlib.Path(sys.argv[1])
    places = {}
    for folder in MODULE_FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h")):
            name = path.relative_to(root).as_posix()
            for line, pieces in statements(path.read_text(encoding="utf-8", errors="replace")):
                if WRITE_RE.match("".join(t if k == "text" else " \x01 " for k, t in pieces)):
                    places.setdefault(normal(pieces), []).append((name, line, shown(pieces)))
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

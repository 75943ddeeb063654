#!/usr/bin/env python3
"""Fails when a window's source opens a transaction, ends one, or writes.

A window reads, shows and asks; the service of its document kind writes. A window file is a source of the
module's folders that defines a member of a widget class (a class whose bases lead to a Qt widget). In it, with
comments left out, these are refused: the transaction objects and calls, a statement text that writes, locks
rows or ends the work, and a stored-procedure object. The allowed list names files that may still do so, one a
line with the reason after '#'; an entry that no longer needs its place is refused too, so the list only shrinks.

usage: window_writes.py ROOT ALLOWED_LIST
"""
import pathlib
import re
import sys

MODULE_FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing",
                  "frame", "interfaces"]
CLASS_FOLDERS = MODULE_FOLDERS + ["platform"]
QT_WIDGETS = {"QWidget", "QDialog", "QFrame", "QMainWindow", "QAbstractScrollArea", "QLineEdit", "QComboBox",
              "QTableView", "QTreeView", "QTreeWidget", "QLabel", "QAbstractButton", "QPushButton",
              "QToolButton", "QScrollArea", "QTabWidget", "QTextEdit", "QPlainTextEdit", "QSpinBox",
              "QDoubleSpinBox", "QGroupBox", "QSplitter", "QCheckBox", "QRadioButton", "QStackedWidget",
              "QListView", "QListWidget", "QDateEdit", "QDateTimeEdit", "QTimeEdit", "QToolBar", "QStatusBar",
              "QProgressBar", "QMenu", "QHeaderView", "QAbstractItemView", "QTableWidget"}

CLASS_RE = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{")
MEMBER_RE = re.compile(r"^[ \t]*(?:[\w:<>,*&~ \t]+[ \t*&])?(\w+)::~?\w+\s*\(", re.M)

CODE_RULES = [
    (re.compile(r"\b(?:Whole)?Transaction\b"), "a transaction object"),
    (re.compile(r"\bStartTransaction\s*\("), "starts a transaction"),
    (re.compile(r"(?:\.|->)\s*(?:Commit|Rollback)\s*\("), "ends a transaction"),
    (re.compile(r"\b(?:T?StoredProc|ExecProc)\b"), "a stored-procedure call"),
]
TEXT_RULES = [
    (re.compile(r"\b(?:insert\s+into|delete\s+from|merge\s+into|truncate\s+table)\b", re.I), "a write statement"),
    (re.compile(r"\bupdate\s+[\w.]+(?:\s+\w+)?\s+set\b", re.I), "a write statement"),
    (re.compile(r"^\s*update\s+[\w.]+\s*$", re.I), "a write statement"),
    (re.compile(r"\bfor\s+update\b", re.I), "a row lock"),
    (re.compile(r"^\s*(?:commit|rollback)(?:\s+work)?\s*;?\s*$", re.I), "ends a transaction as text"),
]


def tokens(source):
    """Yields (kind, text, line) for the code and string literals of a C++ source, comments left out."""
    i, n, line = 0, len(source), 1
    code_start, code_line = 0, 1
    while i < n:
        c = source[i]
        if source.startswith("//", i) or source.startswith("/*", i):
            yield "code", source[code_start:i], code_line
            end = source.find("\n", i) if source[i + 1] == "/" else source.find("*/", i) + 2
            end = n if end <= 1 else end
            line += source.count("\n", i, end)
            i = end
            code_start, code_line = i, line
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', source[i:i + 24]) if c in "uULR" else None
        if raw and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            yield "code", source[code_start:i], code_line
            close = ")" + raw.group(1) + '"'
            start = i + raw.end()
            end = source.find(close, start)
            end = n if end < 0 else end
            yield "text", source[start:end], line
            line += source.count("\n", i, end)
            i = end + len(close)
            code_start, code_line = i, line
            continue
        if c == '"':
            yield "code", source[code_start:i], code_line
            j = i + 1
            while j < n and source[j] != '"':
                j += 2 if source[j] == "\\" else 1
            yield "text", source[i + 1:j], line
            i = j + 1
            code_start, code_line = i, line
            continue
        if c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
            continue
        if c == "\n":
            line += 1
        i += 1
    yield "code", source[code_start:], code_line


def widget_classes(root):
    bases = {}
    for folder in CLASS_FOLDERS:
        for header in sorted((root / folder).rglob("*.h")):
            code = "".join(t for k, t, _ in tokens(header.read_text(encoding="utf-8", errors="replace"))
                           if k == "code")
            for name, base_list in CLASS_RE.findall(code):
                names = re.findall(r"(?:public|protected|private)?\s*([\w:]+)\s*(?:<[^>]*>)?\s*(?:,|$)",
                                   base_list.strip())
                bases.setdefault(name, set()).update(b.split("::")[-1] for b in names if b)
    widgets = set(QT_WIDGETS)
    grew = True
    while grew:
        grew = False
        for name, its_bases in bases.items():
            if name not in widgets and its_bases & widgets:
                widgets.add(name)
                grew = True
    return widgets - QT_WIDGETS


def findings(path, widgets):
    source = path.read_text(encoding="utf-8", errors="replace")
    parts = list(tokens(source))
    code = "".join(t if k == "code" else '""' for k, t, _ in parts)
    if not any(m in widgets for m in MEMBER_RE.findall(code)):
        return None
    found = []
    for kind, text, line in parts:
        rules = CODE_RULES if kind == "code" else TEXT_RULES
        for rule, what in rules:
            for m in rule.finditer(text):
                found.append((line + text.count("\n", 0, m.start()), what))
    return found


def main():
    root, allowed_path = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    allowed = {}
    for raw in allowed_path.read_text(encoding="utf-8").splitlines():
        entry = raw.split("#", 1)
        if entry[0].strip():
            allowed[entry[0].strip()] = entry[1].strip() if len(entry) > 1 else ""
    widgets = widget_classes(root)
    errors = []
    offending = set()
    for folder in MODULE_FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")):
            found = findings(path, widgets)
            if not found:
                continue
            name = path.relative_to(root).as_posix()
            offending.add(name)
            if name in allowed:
                continue
            for line, what in sorted(set(found)):
                errors.append(f"{name}:{line}: {what} in a window: it belongs in the service of its document")
    for name, why in allowed.items():
        if not why:
            errors.append(f"{allowed_path.name}: {name} is allowed without a reason")
        if name not in offending:
            errors.append(f"{allowed_path.name}: {name} no longer opens a transaction or writes: remove it")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when a window shows an error's own text in a control without taking its user part.

A refusal the server raises reads "SP_YF_X:yf_guard_y:words!*": the user sees only the words (ExtractUserMessage,
or ExtractErrorMessage / ExtractMessageText of the grid helpers, which call it). The message boxes take the user
part themselves (ShowErrorDetail and the other wrappers, the handler guard); a label, a memo, a status bar, a list
or a title does not. A text setter whose argument holds an error's text (.Message(), .what(), .ErrorText(),
.Detail(), ErrorMessageOf()) and no extraction is named.

usage: server_texts.py ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing", "frame",
           "interfaces", "platform", "host"]
SETTER = re.compile(r"\b(setText|setPlainText|appendPlainText|insertPlainText|setHtml|showMessage|setEditText|addItem|"
                    r"addItems|insertItem|setItemText|setToolTip|setWindowTitle|SetCaption|setTitle|setTabText)\s*\(")
ERROR_TEXT = re.compile(r"\.\s*(Message|what|ErrorText|Detail)\s*\(\s*\)|\bErrorMessageOf\s*\(")
EXTRACTED = re.compile(r"\b(ExtractUserMessage|ExtractErrorMessage|ExtractMessageText)\s*\(")


def argument(text, start):
    """The text between the parenthesis before start and the one that closes it."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def main(root):
    root = pathlib.Path(root)
    findings = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")):
            text = path.read_text(encoding="utf-8", errors="replace")
            for m in SETTER.finditer(text):
                shown = argument(text, m.end())
                if ERROR_TEXT.search(shown) and not EXTRACTED.search(shown):
                    line = text.count("\n", 0, m.start()) + 1
                    findings.append(f"{path.relative_to(root).as_posix()}:{line}: {m.group(1)} shows an error's own "
                                    f"text: show its user part (ExtractUserMessage)")
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

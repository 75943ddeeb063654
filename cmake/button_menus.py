#!/usr/bin/env python3
"""Fails when a button that runs an action of its own on a click is also given a menu directly.

A push button given a menu (setMenu) opens the menu on every click and never emits clicked; a tool button does
the same in instant-popup mode. Such a button gets its menu through AttachButtonMenu, which hangs the menu on an
arrow and leaves the click to the button's own handler. A unit's files are the source files of one folder whose
names differ only by a trailing "_Part" (UnitYF_MZCFFY.cpp and UnitYF_MZCFFY_Review.cpp).

usage: button_menus.py ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing", "frame",
           "interfaces"]
HELPER = "controls/uGridFilterMenu.cpp"
SET_MENU = re.compile(r"\b(\w+)\s*->\s*setMenu\s*\(\s*(?!nullptr\b)")
TAKEN_BACK = re.compile(r"\b(\w+)\s*->\s*setMenu\s*\(\s*nullptr\s*\)")
INSTANT = re.compile(r"\b(\w+)\s*->\s*setPopupMode\s*\(\s*QToolButton::InstantPopup\s*\)")
CLICKED = re.compile(r"\bconnect\s*\(\s*(\w+)\s*,\s*&\s*Q\w*Button::clicked\b")
UNIT = re.compile(r"(_[A-Z][a-z]\w*)+$")


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def main(root):
    root = pathlib.Path(root)
    units = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) if (root / folder).is_dir() else []:
            units.setdefault((path.parent, UNIT.sub("", path.stem)), []).append(path)
    findings = []
    for files in units.values():
        texts = {path: path.read_text(encoding="utf-8") for path in files}
        # A button whose menu the unit takes back again shows it by its own handler.
        taken_back = {m.group(1) for text in texts.values() for m in TAKEN_BACK.finditer(text)}
        clicked = {m.group(1) for text in texts.values() for m in CLICKED.finditer(text)} - taken_back
        for path, text in texts.items():
            name = path.relative_to(root).as_posix()
            if name == HELPER:
                continue
            for pattern, what in ((SET_MENU, "is given its menu by setMenu"),
                                  (INSTANT, "opens its menu on every click")):
                for m in pattern.finditer(text):
                    if m.group(1) in clicked:
                        findings.append(f"{name}:{line_of(text, m.start())}: {m.group(1)} {what} but has an action "
                                        f"of its own: give it the menu with AttachButtonMenu")
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

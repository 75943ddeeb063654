#!/usr/bin/env python3
"""Fails when a button that runs an action of its own on a click is also given a menu directly.

A push button given a menu (setMenu) opens the menu on every click and never emits clicked; a tool button does
the same in instant-popup mode. Such a button gets its menu through AttachButtonMenu, which hangs the menu on an
arrow and leaves the click to the button's own handler. A unit's files are the source files of one folder whose
names differ only by a trailing "_Part" (UnitYF_MZCFFY.cpp and UnitYF_MZCFFY_Review.cpp).

A button may be made, or given its menu or click, by a factory: a function or a lambda that gives a menu or a click
to a button it returns or to one it is handed. Each name such a factory's call is assigned to or handed counts as
given that menu or click where the call stands, in any folder.

usage: button_menus.py ROOT
"""
import pathlib
import re
import sys

FOLDERS = ["ward", "inpatient", "store", "stockcontrol", "outpatient", "dispensing", "controls", "printing", "frame",
           "interfaces", "platform"]
HELPER = "controls/uGridFilterMenu.cpp"
SET_MENU = re.compile(r"\b(\w+)\s*->\s*setMenu\s*\(\s*(?!nullptr\b)")
TAKEN_BACK = re.compile(r"\b(\w+)\s*->\s*setMenu\s*\(\s*nullptr\s*\)")
INSTANT = re.compile(r"\b(\w+)\s*->\s*setPopupMode\s*\(\s*QToolButton::InstantPopup\s*\)")
CLICKED = re.compile(r"\bconnect\s*\(\s*(\w+)\s*,\s*(&\s*Q\w*Button::clicked\b|SIGNAL\s*\(\s*clicked\b)")
UNIT = re.compile(r"(_[A-Z][a-z]\w*)+$")
PARAMS = r"((?:[^;{}()]|\([^;{}()]*\))*)"
LAMBDA = re.compile(r"\b(\w+)\s*=\s*\[[^\]]*\]\s*\(" + PARAMS + r"\)[^{;()]*\{")
FUNCTION = re.compile(r"\b(\w+)\s*\(" + PARAMS + r"\)\s*(?:const\s*)?(?:override\s*)?(?:->\s*[\w:<>*&\s]+)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return"}


def blanked(source):
    """The source with comments and the insides of string and character literals made blanks, lines kept."""
    out, i, n = [], 0, len(source)
    keep = lambda text: re.sub(r"[^\n]", " ", text)
    while i < n:
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
        elif source.startswith("/*", i):
            end = source.find("*/", i)
            end = n if end < 0 else end + 2
        elif source[i] in "\"'":
            raw = re.match(r'R"([^(\s]*)\(', source[i - 1:i + 24]) if i and source[i - 1] == "R" else None
            if raw:
                end = source.find(")" + raw.group(1) + '"', i)
                end = n if end < 0 else end + len(raw.group(1)) + 2
            else:
                end = i + 1
                while end < n and source[end] != source[i]:
                    end += 2 if source[end] == "\\" else 1
                end += 1
            out.append(source[i] + keep(source[i + 1:end - 1]) + source[i])
            i = end
            continue
        else:
            out.append(source[i])
            i += 1
            continue
        out.append(keep(source[i:end]))
        i = end
    return "".join(out)


def body_end(text, brace):
    """Index after the brace that closes the one at text[brace]."""
    depth = 0
    for j in range(brace, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)


def given(body):
    """The names the body gives a menu (that opens on every click) and the names it connects a click to."""
    menus = {m.group(1) for pattern in (SET_MENU, INSTANT) for m in pattern.finditer(body)}
    menus -= {m.group(1) for m in TAKEN_BACK.finditer(body)}
    return menus, {m.group(1) for m in CLICKED.finditer(body)}


def factories(texts):
    """{name: (gives menu?, gives click?, returned?, positions of the parameters given)} of the functions and
    lambdas that give a menu or a click to the button they return or to one handed to them."""
    found = {}
    for text in texts:
        for pattern in (LAMBDA, FUNCTION):
            for m in pattern.finditer(text):
                name = m.group(1)
                if name in NOT_FUNCTIONS:
                    continue
                body = text[m.end() - 1:body_end(text, m.end() - 1)]
                menus, clicks = given(body)
                params = [re.findall(r"\w+", p)[-1] if re.findall(r"\w+", p) else ""
                          for p in call_arguments("(" + m.group(2) + ")", 0)]
                returned = set(re.findall(r"\breturn\s+(\w+)\s*;", body))
                for kind, names in (("menu", menus), ("click", clicks)):
                    for n in names:
                        if n in returned:
                            found.setdefault(name, set()).add((kind, -1))
                        if n in params:
                            found.setdefault(name, set()).add((kind, params.index(n)))
    return found


def made_by_factories(text, made):
    """(kind, name, offset) for each button the text makes or hands to a factory."""
    out = []
    for name, gives in made.items():
        for m in re.finditer(r"\b" + re.escape(name) + r"\s*\(", text):
            args = call_arguments(text, m.end() - 1)
            assigned = re.search(r"\b(\w+)\s*=\s*(new\s+)?$", text[max(0, m.start() - 80):m.start()])
            for kind, position in gives:
                if position < 0 and assigned:
                    out.append((kind, assigned.group(1), m.start()))
                elif 0 <= position < len(args) and re.fullmatch(r"\s*(this\s*->\s*)?\w+\s*", args[position]):
                    out.append((kind, args[position].split(">")[-1].strip(), m.start()))
    return out


def call_arguments(text, paren):
    """The top-level arguments of the call whose parenthesis is at text[paren]."""
    args, depth, start = [], 0, paren + 1
    for j in range(paren, len(text)):
        c = text[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:j])
                return args
        elif c == "," and depth == 1:
            args.append(text[start:j])
            start = j + 1
    return args


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def main(root):
    root = pathlib.Path(root)
    units = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) if (root / folder).is_dir() else []:
            units.setdefault((path.parent, UNIT.sub("", path.stem)), []).append(path)
    sources = {path: blanked(path.read_text(encoding="utf-8")) for files in units.values() for path in files}
    made = factories(text for path, text in sources.items() if path.relative_to(root).as_posix() != HELPER)
    findings = []
    for files in units.values():
        texts = {path: sources[path] for path in files}
        by_factory = {path: made_by_factories(text, made) for path, text in texts.items()}
        # A button whose menu the unit takes back again shows it by its own handler.
        taken_back = {m.group(1) for text in texts.values() for m in TAKEN_BACK.finditer(text)}
        clicked = {m.group(1) for text in texts.values() for m in CLICKED.finditer(text)}
        clicked |= {n for found in by_factory.values() for kind, n, _ in found if kind == "click"}
        clicked -= taken_back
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
            for kind, button, at in by_factory[path]:
                if kind == "menu" and button in clicked:
                    findings.append(f"{name}:{line_of(text, at)}: {button} is given its menu by a factory but has an "
                                    f"action of its own: give it the menu with AttachButtonMenu")
    for f in sorted(findings, key=lambda f: (f.split(":")[0], int(f.split(":")[1]))):
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

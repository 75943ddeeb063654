#!/usr/bin/env python3
"""Fails when the module's SQL composes a text with a part PostgreSQL types as text.

Text columns are varchar2, whose || skips an empty part as an Oracle database does; a text part (a trim, substr,
to_char, decode or other text function, a case, a cast to text, a scalar sub-select of one or a function such as
coalesce or nvl that hands one on) turns || into PostgreSQL's own, and an empty part then blanks the whole. So each such part of a || in the SQL text of the module's sources is cast to varchar2
("trim(X)::varchar2", "cast(... as varchar2)"), and so is a chain of nothing but literals and parameters (an empty
parameter is bound as NULL). The SQL text of a statement is its string literals joined, pieces added with '+' too.

The functions that return text are read from the catalogue of the database YF_TEMPLATE_DB (default yf_template,
through psql and the PG* variables): every function of the module's search path with an overload that returns
text, varchar, char or name, besides those of the tree's own db/ folder.

usage: text_concat.py ROOT
"""
import os
import pathlib
import re
import subprocess
import sys

from window_writes import MODULE_FOLDERS, tokens

# trim is no function of the catalogue but the syntax of btrim, ltrim and rtrim.
TEXT_FUNCTIONS = {"trim"}
CATALOGUE_QUERY = """select distinct lower(p.proname) from pg_proc p join pg_namespace n on n.oid = p.pronamespace
  where n.nspname = any (current_schemas(false))
  and p.prorettype in ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype, 'name'::regtype, '"char"'::regtype)"""
KEYWORDS = {"select", "from", "where", "and", "or", "as", "on", "then", "else", "when", "in", "not", "is", "like",
            "by", "between", "exists", "join", "values", "set", "distinct", "union", "all", "end", "case", "return"}
VARCHAR2 = re.compile(r"(::\s*(oracle\.)?varchar2(\s*\(\s*\d+\s*\))?|\bas\s+(oracle\.)?varchar2(\s*\(\s*\d+\s*\))?\s*\))$",
                      re.I)
WORD = re.compile(r"[\w.$#]+")
SCHEMA_FUNCTIONS = set()
# Functions whose value is of their arguments' type: a text argument makes the whole a text part.
HANDING_ON = {"coalesce", "nvl", "nvl2", "greatest", "least", "nullif", "max", "min"}


def skip_literal(s, i):
    """Index after the SQL literal that starts at s[i] ("'")."""
    j = i + 1
    while j < len(s):
        if s[j] == "'":
            if j + 1 < len(s) and s[j + 1] == "'":
                j += 2
                continue
            return j + 1
        j += 1
    return len(s)


def close_of(s, i):
    """Index after the parenthesis that closes the one at s[i]."""
    depth = 0
    j = i
    while j < len(s):
        c = s[j]
        if c == "'":
            j = skip_literal(s, j)
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return j + 1
        j += 1
    return len(s)


def end_of_case(s, i):
    depth = 0
    for m in re.finditer(r"\b(case|end)\b", s[i:], re.I):
        depth += 1 if m.group(1).lower() == "case" else -1
        if depth == 0:
            return i + m.end()
    return len(s)


def operand(s, i):
    """(text, end) of the operand of || that starts at or after s[i]: a literal, a parameter, a name, a call, a
    parenthesis or a case, with its casts."""
    while i < len(s) and s[i].isspace():
        i += 1
    start = i
    if i >= len(s):
        return "", i
    if s[i] == "'":
        end = skip_literal(s, i)
    elif s[i] == "(":
        end = close_of(s, i)
    elif s[i] == ":":
        m = WORD.match(s, i + 1)
        end = m.end() if m else i + 1
    else:
        m = WORD.match(s, i)
        if not m:
            return "", i
        end = m.end()
        if m.group(0).lower() == "case":
            end = end_of_case(s, i)
        else:
            k = end
            while k < len(s) and s[k].isspace():
                k += 1
            if k < len(s) and s[k] == "(":
                end = close_of(s, k)
    while True:
        m = re.match(r"\s*::\s*[\w.]+(\s*\(\s*\d+\s*\))?", s[end:])
        if not m:
            break
        end += m.end()
    return s[start:end], end


def operand_start(s, end):
    """Where the operand of || that ends before s[end] begins."""
    j = end - 1
    while j >= 0 and s[j].isspace():
        j -= 1
    if j < 0:
        return end
    if s[j] == "'":
        k = j - 1
        while k >= 0:
            if s[k] == "'" and (k == 0 or s[k - 1] != "'"):
                break
            k -= 2 if s[k] == "'" else 1
        return max(k, 0)
    if s[j] == ")":
        depth, k = 0, j
        while k >= 0:
            if s[k] == ")":
                depth += 1
            elif s[k] == "(":
                depth -= 1
                if depth == 0:
                    break
            k -= 1
        m = re.search(r"[\w.$#]+\s*$", s[:max(k, 0)])
        if m and m.group(0).strip().lower() not in KEYWORDS:
            return m.start()
        return max(k, 0)
    m = re.search(r"[\w.$#:]+$", s[:j + 1])
    if not m:
        return j + 1
    word = m.group(0)
    if word.lower() == "end":
        depth = 0
        for w in reversed(list(re.finditer(r"\b(case|end)\b", s[:m.end()], re.I))):
            depth += 1 if w.group(1).lower() == "end" else -1
            if depth == 0:
                return w.start()
    if "::" in word and not word.startswith(":"):
        head = word[:word.index("::")]
        if not head:
            return operand_start(s, m.start() + word.index("::"))
    if word.startswith("::"):
        return operand_start(s, m.start())
    before = s[:m.start()]
    if before.endswith("::"):
        return operand_start(s, m.start() - 2)
    return m.start()


def case_results(case):
    """The results (after then and else) of the outermost case of the text."""
    results, depth, paren, current = [], 0, 0, None
    for m in re.finditer(r"\(|\)|'(?:[^']|'')*'|\b(case|when|then|else|end)\b", case, re.I):
        token = m.group(0).lower()
        if token == "(":
            paren += 1
        elif token == ")":
            paren -= 1
        elif token.startswith("'") or paren:
            continue
        elif token == "case":
            depth += 1
        elif depth == 1 and token in ("when", "else", "end") and current is not None:
            results.append(case[current:m.start()])
            current = None
        if paren == 0 and depth == 1 and token in ("then", "else"):
            current = m.end()
        if token == "end":
            depth -= 1
    return results


def schema_text_functions(root):
    """Names of the schema's functions that return text or varchar (not varchar2)."""
    names = set()
    for path in sorted((root / "db").rglob("*.sql")):
        source = re.sub(r"--[^\n]*", "", path.read_text(encoding="utf-8", errors="replace"))
        for m in re.finditer(r"\bfunction\s+([\w.]+)\s*\(", source, re.I):
            end = close_of(source, m.end() - 1)
            kind = re.match(r"\s*returns\s+(text|varchar|character\s+varying)\b", source[end:], re.I)
            if kind:
                names.add(m.group(1).lower().split(".")[-1])
    return names


def catalogue_text_functions():
    """Names of the catalogue's functions that return text, in the search path the module's role has."""
    database = os.environ.get("YF_TEMPLATE_DB", "yf_template")
    role = os.environ.get("YF_MODULE_ROLE", "yf_module")
    query = f"set role \"{role}\"; " + CATALOGUE_QUERY
    try:
        out = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", query],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"text_concat: cannot read the functions of the catalogue of {database}: "
                 f"{getattr(e, 'stderr', '') or e}")
    names = {line.strip() for line in out.splitlines() if line.strip()}
    if not names:
        sys.exit(f"text_concat: the catalogue of {database} names no function that returns text")
    # Their value is of their arguments' type: their arguments decide.
    return names - HANDING_ON


def text_kind(part):
    """Why PostgreSQL types the part as text, or None."""
    p = part.strip()
    low = p.lower()
    if VARCHAR2.search(low):
        return None
    if re.search(r"(::\s*(text|varchar|character varying|char)\b(\s*\(\s*\d+\s*\))?|\bas\s+(text|varchar|char)\b"
                 r"(\s*\(\s*\d+\s*\))?\s*\))$", low):
        return "a cast to text"
    if low.startswith("case") or re.match(r"^\(\s*case\b.*\bend\s*\)$", low, re.S):
        results = case_results(low.strip("()"))
        typed = [r.strip() for r in results if not re.fullmatch(r"'(?:[^']|'')*'|null", r.strip(), re.I)]
        return None if typed and all(VARCHAR2.search(r) for r in typed) else "a case"
    m = re.match(r"^([\w.]+)\s*\(", p)
    name = m.group(1).lower().split(".")[-1] if m else ""
    if m and name in TEXT_FUNCTIONS | SCHEMA_FUNCTIONS and p.endswith(")"):
        return m.group(1) + "()"
    if m and name in HANDING_ON and close_of(p, m.end() - 1) == len(p):
        args = arguments(p[m.end() - 1:])
        for arg in args[1:] if name == "nvl2" else args[:1] if name == "nullif" else args:
            why = text_kind(arg)
            if why:
                return f"{m.group(1)}() of {why}"
        return None
    if low.startswith("(") and close_of(p, 0) == len(p):
        inner = p[1:-1]
        if re.match(r"\s*select\b", inner, re.I):
            value = select_value(inner)
            why = text_kind(value) if value is not None and "||" not in value else None
            return f"a sub-select of {why}" if why else None
        if "||" in inner:
            return None
        return text_kind(inner)
    return None


def arguments(call):
    """The top-level arguments of the parenthesis the text starts with."""
    args, depth, start, j = [], 0, 1, 0
    while j < len(call):
        c = call[j]
        if c == "'":
            j = skip_literal(call, j)
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                args.append(call[start:j])
                break
        elif c == "," and depth == 1:
            args.append(call[start:j])
            start = j + 1
        j += 1
    return args


def select_value(select):
    """The one value a scalar sub-select gives, its alias left out; None when it lists more or none."""
    body = re.sub(r"^\s*select\s+(distinct\s+)?", "", select, flags=re.I)
    depth, j = 0, 0
    while j < len(body):
        c = body[j]
        if c == "'":
            j = skip_literal(body, j)
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif depth == 0 and (c == "," or re.match(r"\bfrom\b", body[j:], re.I) and (j == 0 or not
                                                                                     re.match(r"[\w.$#]", body[j - 1]))):
            if c == ",":
                return None
            break
        j += 1
    value = body[:j].strip()
    alias = re.search(r"(\s+as)?\s+[\w$#]+$", value, re.I)
    if alias and not re.search(r"\b(end|null)$", value, re.I) and not value.endswith("'"):
        value = value[:alias.start()]
    return value or None


def findings(text):
    """(offset, message) for each part of a || chain in the SQL text that stays text."""
    found = []
    i = 0
    while True:
        i = text.find("||", i)
        if i < 0:
            return found
        start = operand_start(text, i)
        parts = [text[start:i]]
        pos = i
        while True:
            part, end = operand(text, pos + 2)
            parts.append(part)
            k = end
            while k < len(text) and text[k].isspace():
                k += 1
            if text.startswith("||", k):
                pos = k
                continue
            break
        for part in parts:
            why = text_kind(part)
            if why:
                found.append((start, f"'{' '.join(part.split())}' is {why}: cast it to varchar2"))
        if all(p.strip().startswith(("'", ":")) for p in parts) and any(p.strip().startswith(":") for p in parts):
            found.append((start, f"'{' '.join(text[start:end].split())}' joins only literals and parameters: "
                                 "cast a parameter to varchar2"))
        i = end


def statements(source):
    """(text, lines) of each SQL text: its string literals joined across whitespace, suffixes and '+' (a piece that
    is no literal stands as '?'), one of them an SQL literal ("..."_sql); lines maps offsets of the text to the
    lines of its pieces."""
    out = []
    text, lines, sql = None, [], False
    for kind, piece, at in tokens(source):
        if kind == "text":
            if text is None:
                text, lines, sql = "", [], False
            lines.append((len(text), at))
            text += piece
            continue
        code = re.sub(r"\s+", "", piece)
        if text is not None and code.startswith("_sql"):
            sql = True
        if text is not None and re.fullmatch(r"(_sql|_s)?(\+(u8|u|U|L)?)?|(u8|u|U|L)", code):
            continue
        if text is not None and re.fullmatch(r"(_sql|_s)?\+[^;{}]*\+(u8|u|U|L)?", code):
            text += " ? "
            continue
        if text is not None and sql:
            out.append((text, lines))
        text = None
    if text is not None and sql:
        out.append((text, lines))
    return out


def line_of(lines, offset):
    return max((at for start, at in lines if start <= offset), default=lines[0][1])


def main():
    root = pathlib.Path(sys.argv[1])
    SCHEMA_FUNCTIONS.update(schema_text_functions(root))
    TEXT_FUNCTIONS.update(catalogue_text_functions())
    errors = []
    for folder in MODULE_FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h")):
            for text, lines in statements(path.read_text(encoding="utf-8", errors="replace")):
                if "||" not in text:
                    continue
                for offset, message in findings(text):
                    at = line_of(lines, offset)
                    errors.append(f"{path.relative_to(root).as_posix()}:{at}: {message}")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

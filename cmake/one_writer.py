#!/usr/bin/env python3
"""Fails when one write statement stands in more than one file of the module, the host or the benchmarks.

Each document kind is written by its own service alone; the other places call it. A statement is the text of a
string literal of any kind ("..."_sql, u"..."_s, QStringLiteral("..."), std::string("..."), "..."s, raw or
plain), adjacent literals joined, the pieces joined to it with '+' or '%', the pieces a variable holding it is given
with '+=' or '.append()' in the same block, the values of its '.arg()' and '.append()', and the literal items of a
QStringList {...}.join(separator), read as one text; a piece that is no literal counts by its code. A text may
hold several statements, split at ';'. A write statement begins with "insert into", "delete [from]", "merge into"
or "update <table> [alias] set", after a "with" list if it has one. Statements are compared by their shape: white
space, comments, letter case, quotes around names, a "public." before a name, a table's alias (and its name before
a column), a "with" list the statement does not read, a "returning" list, the names and the marks of parameters
(:NAME, $1, ?), the order of the columns of an insert or a set list, the order of the "and"-ed conditions of a
where and the sides of an "=" or "<>" in them all aside. The same statement twice in one file is that file's
business. A file of the allowed list (one a line, the reason after
'#') may hold a copy: a benchmark that sends a window's statements raw is no second writer; an entry whose file
shares no statement any more is refused, so the list only shrinks.

It reads the C++ files (.cpp, .cc, .cxx, .h, .hh, .hpp, .hxx, .inl, .ipp) of every top-level folder but those
named below.

What it does not see (said on every run too): a statement whose text is not built in the source from literals
(read from a file, a setting or a table, built in another function and passed in, or put together in a loop or
in a list filled with '<<' or '.append()' and joined later: such a piece counts by its code's text); the same work
written another way (a join for an "in", "merge" for "update", a write inside a "with" list, "or"-ed or nested
conditions reordered, an expression rewritten); a '+=' or '.append()' made only under a condition, read as if it
were always made; other files than C++ sources; and the folders it does not read: db/ (the routines), tests/
(their fixtures write on purpose), standins/, platform/ and the build folders (a folder whose name begins with
"build" or that holds CMakeCache.txt).

usage: one_writer.py ROOT [ALLOWED_LIST]
"""
import pathlib
import re
import sys

from window_writes import tokens

NOT_READ = ["db", "tests", "standins", "platform"]
SOURCE_SUFFIXES = {".cpp", ".cc", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp"}
NOT_SEEN = ("not seen: a statement whose text is not built from literals in the source (read from a file, a "
            "setting or a table, built in another function, in a loop, or in a list filled with '<<' or '.append()' and joined "
            "later: a code piece counts by its code), the same work written another way (a join for an \"in\", "
            "merge for update, a write inside a \"with\" list, \"or\"-ed or nested conditions reordered, an "
            "expression rewritten), a '+=' or "
            "'.append()' made only under a condition (read as always made), files other than C++ sources, and the "
            "folders db/, tests/, standins/, platform/ and the build folders")
# A literal stands in the flattened code as \0 its index \0.
MARK_RE = re.compile(r"\x00(\d+)\x00")
PREFIX_RE = re.compile(r"(?<![\w\x00])(?:u8|u|U|L)(?=\x00)")
SUFFIX_RE = re.compile(r"(\x00\d+\x00)(?:_\w+|sv|s)(?!\w)")
WRAPPED_RE = re.compile(
    r"\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QStringView|QByteArrayLiteral|QByteArray|QString|"
    r"QString::fromUtf8|QString::fromLatin1|Sql|std::string|std::string_view|std::u16string|std::u16string_view)"
    r"\s*\(\s*((?:\x00\d+\x00\s*)+)\)")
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
    """True when code[i] joins two pieces: a binary '+' (neither '++' nor '+=') or '%' (QStringBuilder's; not
    '%=')."""
    if not 0 <= i < len(code):
        return False
    if code[i] == "%":
        return code[i + 1:i + 2] != "="
    return code[i] == "+" and code[i + 1:i + 2] not in ("+", "=") and (i == 0 or code[i - 1] != "+")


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


def chain(flat, code, m):
    """The operands joined with '+' around the literal at m: a list of (start, end)."""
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
    return operands


def piece(flat, code, s, e):
    mark = MARK_RE.fullmatch(code, s, e)
    if mark:
        return "text", flat.texts[int(mark.group(1))]
    return "code", render(flat, code[s:e])


def split_top(code, i, stop):
    """The parts of code from i, split at its top-level commas, up to the first top-level character in stop: the
    parts as (start, end) and the index of that character."""
    parts, depth, start = [], 0, i
    while i < len(code):
        c = code[i]
        if c == "\x00":
            i = code.index("\x00", i + 1) + 1
            continue
        if depth == 0 and c in stop:
            break
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0:
            parts.append((start, i))
            start = i + 1
        i += 1
    parts.append((start, i))
    return parts, i


def expression_pieces(flat, code, s, e):
    """The pieces of an expression joined with top-level '+'."""
    pieces, depth, start, i = [], 0, s, s
    while i < e:
        c = code[i]
        if c == "\x00":
            i = code.index("\x00", i + 1) + 1
            continue
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
        elif depth == 0 and plus_at(code, i):
            pieces.append((start, i))
            start = i + 1
        i += 1
    pieces.append((start, e))
    out = []
    for a, b in pieces:
        a, b = space_after(code, a), space_before(code, b) + 1
        if a < b:
            out.append(piece(flat, code, a, b))
    return out


def with_args(flat, code, pieces, i):
    """The pieces with the values of each '.arg(...)' that follows at i put in for the lowest %N, as QString does,
    and those of each '.append(...)' added; and the index past the last."""
    while True:
        m = re.compile(r"\s*\.\s*(arg|append)\s*\(").match(code, i)
        if not m:
            return pieces, i
        parts, close = split_top(code, m.end(), ")")
        i = close + 1
        values = [expression_pieces(flat, code, *part) for part in parts]
        if m.group(1) == "append":
            pieces = pieces + values[0]
            continue
        # arg(a, b, ...) of texts fills %1, %2 ...; any other takes its first value (the rest are widths, bases).
        if not all(len(v) == 1 and v[0][0] == "text" for v in values):
            values = values[:1]
        for value in values:
            numbers = [int(n) for k, t in pieces if k == "text" for n in re.findall(r"%(\d+)", t)]
            if not numbers:
                break
            low = f"%{min(numbers)}"
            out = []
            for k, t in pieces:
                if k != "text" or low not in t:
                    out.append((k, t))
                    continue
                bits = re.split(rf"{low}(?!\d)", t)
                for n, bit in enumerate(bits):
                    if n:
                        out.extend(value)
                    out.append(("text", bit))
            pieces = out


def block_end(code, i):
    """The index of the '}' that closes the block holding i (the end of the code when none)."""
    depth = 0
    while i < len(code):
        c = code[i]
        if c == "\x00":
            i = code.index("\x00", i + 1) + 1
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            if depth == 0:
                return i
            depth -= 1
        i += 1
    return i


LIST_JOIN_RE = re.compile(r"\bQStringList\s*(\(\s*)?\{")
CHAR_RE = re.compile(r"(?:u8|u|U|L)?'(\\?.)'")


def separator_pieces(flat, code, s, e):
    """The pieces of a join's separator: a character literal reads as its text."""
    a, b = space_after(code, s), space_before(code, e) + 1
    char = CHAR_RE.fullmatch(code, a, b)
    if char:
        return [("text", ESCAPE_RE.sub(lambda x: ESCAPES.get(x.group(1), x.group(1)), char.group(1)))]
    return expression_pieces(flat, code, a, b)


# A variable given a text (or a piece more) just before it.
HELD_RE = re.compile(r"([A-Za-z_]\w*)\s*(?:\+=|(?<![=!<>+\-*/])=)\s*$")


def statements(source):
    """Yields (line, pieces) for each whole text of a C++ source: its pieces, in order, are ("text", literal)
    and ("code", expression); the line is its first literal's. A variable given a text and then '+=' pieces in
    the same block yields the whole."""
    flat = Flat(source)
    code = flat.code
    found, taken = [], set()
    # A list of pieces joined: QStringList {a, b}.join(separator), or QStringList({a, b}).join(...).
    for m in LIST_JOIN_RE.finditer(code):
        items, close = split_top(code, m.end(), "}")
        i = space_after(code, close + 1)
        if m.group(1):
            if not code.startswith(")", i):
                continue
            i = space_after(code, i + 1)
        join = re.compile(r"\.\s*join\s*\(").match(code, i)
        if not join:
            continue
        parts, end = split_top(code, join.end(), ")")
        separator = separator_pieces(flat, code, *parts[0])
        pieces, line = [], None
        for n, (a, b) in enumerate(items):
            if n:
                pieces += separator
            pieces += expression_pieces(flat, code, a, b)
            for mark in MARK_RE.finditer(code, a, b):
                taken.add(mark.start())
                line = flat.lines[int(mark.group(1))] if line is None else line
        if line is not None:
            found.append((m.start(), end + 1, line, pieces))
    for m in MARK_RE.finditer(code):
        if m.start() in taken:
            continue
        operands = chain(flat, code, m)
        pieces, line = [], None
        for s, e in operands:
            mark = MARK_RE.fullmatch(code, s, e)
            if mark:
                taken.add(s)
                line = flat.lines[int(mark.group(1))] if line is None else line
            pieces.append(piece(flat, code, s, e))
        pieces, end = with_args(flat, code, pieces, operands[-1][1])
        found.append((operands[0][0], end, line, pieces))
    appended = set()
    for start, end, line, pieces in found:
        if start in appended:
            continue
        held = HELD_RE.search(code, max(0, start - 200), start)
        if held:
            name = held.group(1)
            stop = block_end(code, end)
            for a in re.finditer(rf"(?<![\w.>])({re.escape(name)})\s*(\+=|=(?!=)|\.\s*append\s*\()",
                                 code[end:stop]):
                at = end + a.end()
                if a.group(2) == "=":
                    break
                if a.group(2) == "+=":
                    _, semi = split_top(code, at, ";")
                else:
                    parts, semi = split_top(code, at, ")")
                    semi = parts[0][1]
                pieces = pieces + expression_pieces(flat, code, at, semi)
                appended.update(s for s, _, _, _ in found if at <= s < semi)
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


SQL_TOKEN_RE = re.compile(
    r"\s+|--[^\n]*|/\*.*?\*/|\x01[^\x01]*\x01|'(?:[^']|'')*'?|\"[^\"]*\"?|::|:[A-Za-z_]\w*|\$\d+|\?"
    r"|[A-Za-z_][\w$#]*|\d+(?:\.\d*)?|<>|!=|<=|>=|\|\||.", re.S)
# The words after a table's name that are no alias.
NOT_ALIAS = {"set", "where", "values", "select", "returning", "using", "default", "on", "with", "from", "as",
             "partition", "log", "only"}


def sql_tokens(pieces):
    """The tokens of a statement's text, comments left out: words lower-cased and unquoted, parameters as ':?',
    a "public." before a name left out, a piece of code as one token."""
    text = "".join(t if k == "text" else f"\x01{t}\x01" for k, t in merged(pieces))
    out = []
    for m in SQL_TOKEN_RE.finditer(text):
        t = m.group(0)
        if t.isspace() or t.startswith("--") or t.startswith("/*"):
            continue
        if t.startswith('"'):
            t = t.strip('"') or '""'
        if t.startswith("$") or t == "?" or (t.startswith(":") and t != "::"):
            t = ":?"
        elif t[0] != "'" and t[0] != "\x01":
            t = t.lower()
        if t == "!=":
            t = "<>"
        if t == "." and out and out[-1] == "public":
            out.pop()
            continue
        out.append(t)
    while out and out[-1] == ";":
        out.pop()
    return out


def skip_group(tokens, i):
    """The index past the parenthesised group that starts at i."""
    depth = 0
    while i < len(tokens):
        depth += tokens[i] == "("
        depth -= tokens[i] == ")"
        i += 1
        if depth == 0:
            break
    return i


def with_list_end(tokens):
    """The index of the statement after a leading "with" list (0 without one)."""
    if not tokens or tokens[0] != "with":
        return 0
    i = 1
    while i < len(tokens):
        if tokens[i] == "recursive":
            i += 1
        i += 1  # the name
        if i < len(tokens) and tokens[i] == "(":
            i = skip_group(tokens, i)
        if i < len(tokens) and tokens[i] == "as":
            i += 1
        if i < len(tokens) and tokens[i] in ("materialized", "not"):
            i += 1 + (tokens[i] == "not")
        if i < len(tokens) and tokens[i] == "(":
            i = skip_group(tokens, i)
        if i < len(tokens) and tokens[i] == ",":
            i += 1
            continue
        return i
    return i


def is_word(t):
    return bool(re.fullmatch(r"[a-z_][\w$#]*", t))


def table_at(tokens, i):
    """The table named at i (a qualified name read whole) and the index past it, or (None, i)."""
    if i >= len(tokens) or not (is_word(tokens[i]) or tokens[i].startswith("\x01")):
        return None, i
    name = [tokens[i]]
    i += 1
    while i + 1 < len(tokens) and tokens[i] == "." and is_word(tokens[i + 1]):
        name += [".", tokens[i + 1]]
        i += 2
    return "".join(name), i


def write_target(tokens):
    """For a write statement: (index of its verb, its table, index past the table, index past an alias, alias);
    None for any other text."""
    v = with_list_end(tokens)
    if v >= len(tokens):
        return None
    verb = tokens[v]
    i = v + 1
    if verb in ("insert", "merge"):
        if i >= len(tokens) or tokens[i] != "into":
            return None
        i += 1
    elif verb == "delete":
        if i < len(tokens) and tokens[i] == "from":
            i += 1
    elif verb == "update":
        if i < len(tokens) and tokens[i] == "only":
            i += 1
    else:
        return None
    table, past = table_at(tokens, i)
    if table is None:
        return None
    j, alias = past, None
    if j < len(tokens) and tokens[j] == "as":
        j += 1
    if j < len(tokens) and is_word(tokens[j]) and tokens[j] not in NOT_ALIAS:
        alias, j = tokens[j], j + 1
    else:
        j = past
    follows = tokens[j] if j < len(tokens) else ""
    if verb == "update" and follows != "set":
        return None
    if verb == "delete" and follows not in ("", "where", "returning", "using") and not tokens[v + 1] == "from":
        return None
    return v, table, past, j, alias


def split_at(tokens, words):
    """Top-level parts of tokens split at the given separators."""
    parts, depth, part = [], 0, []
    for t in tokens:
        if t in "([":
            depth += 1
        elif t in ")]":
            depth -= 1
        if depth == 0 and t in words:
            parts.append(part)
            part = []
            continue
        part.append(t)
    parts.append(part)
    return parts


def top_index(tokens, words, start=0):
    depth = 0
    for i in range(start, len(tokens)):
        t = tokens[i]
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif depth == 0 and t in words:
            return i
    return len(tokens)


def condition(tokens):
    """The "and"-ed conditions in order, each "=" or "<>" with its sides in order; as it stands with an "or" or a
    "between" at the top."""
    if top_index(tokens, ("or", "between")) < len(tokens):
        return " ".join(tokens)
    out = []
    for part in split_at(tokens, ("and",)):
        sides = split_at(part, ("=", "<>"))
        if len(sides) == 2:
            op = part[len(sides[0])]
            part = sorted([" ".join(sides[0]), " ".join(sides[1])])
            out.append(f" {op} ".join(part))
        else:
            out.append(" ".join(part))
    return " and ".join(sorted(out))


def texts_of(pieces):
    """The statements of a text, split at its top-level ';', as token lists."""
    return [part for part in split_at(sql_tokens(pieces), (";",)) if part]


def normal(tokens):
    """The shape of a write statement (see the top of this file); None for a text that is no write statement."""
    target = write_target(tokens)
    if target is None:
        return None
    v, table, past, after_alias, alias = target
    verb = tokens[v]
    names = {alias, table, table.split(".")[-1]} - {None}
    body, i = [], after_alias
    # A column named through the alias or the table reads as the column alone.
    while i < len(tokens):
        if i + 2 < len(tokens) and tokens[i] in names and tokens[i + 1] == "." and is_word(tokens[i + 2]):
            i += 2
            continue
        body.append(tokens[i])
        i += 1
    # What the statement returns is no part of what it writes.
    body = body[:top_index(body, ("returning",))]
    # A "with" list the statement does not read is no part of its shape.
    cte, depth = set(), 0
    for k in range(1, v):
        depth += tokens[k] == "("
        depth -= tokens[k] == ")"
        if depth == 0 and is_word(tokens[k]) and k + 1 < v and tokens[k + 1] in ("as", "("):
            cte.add(tokens[k])
    read = cte & set(tokens[v:])
    head = " ".join((tokens[:v] if read else []) + [verb, table])
    if verb == "insert" and body and body[0] == "(":
        close = skip_group(body, 0)
        columns = split_at(body[1:close - 1], (","))
        rest = body[close:]
        if rest[:2] == ["values", "("] and skip_group(rest, 1) == len(rest):
            values = split_at(rest[2:-1], (","))
            if len(values) == len(columns):
                pairs = sorted(zip((" ".join(c) for c in columns), (" ".join(x) for x in values)))
                return (f"{head} ({', '.join(c for c, _ in pairs)}) values "
                        f"({', '.join(x for _, x in pairs)})")
        return f"{head} ({', '.join(' '.join(c) for c in columns)}) {' '.join(rest)}"
    if verb == "update":
        w = top_index(body, ("where", "from", "returning"), 1)
        settings = sorted(" ".join(a) for a in split_at(body[1:w], (",",)))
        body = body[w:]
        head = f"{head} set {', '.join(settings)}"
    if body and body[0] == "where":
        w = top_index(body, ("returning",), 1)
        return f"{head} where {condition(body[1:w])} {' '.join(body[w:])}".rstrip()
    return f"{head} {' '.join(body)}".rstrip()


def main():
    root = pathlib.Path(sys.argv[1])
    allowed = {}
    if len(sys.argv) > 2:
        for raw in pathlib.Path(sys.argv[2]).read_text(encoding="utf-8").splitlines():
            entry = raw.split("#", 1)
            if entry[0].strip():
                allowed[entry[0].strip()] = entry[1].strip() if len(entry) > 1 else ""
    places = {}
    count, files = 0, set()
    folders = sorted(d.name for d in root.iterdir() if d.is_dir() and not d.name.startswith(".")
                     and d.name not in NOT_READ and not d.name.startswith("build")
                     and not (d / "CMakeCache.txt").exists())
    paths = [p for p in sorted(root.iterdir()) if p.is_file()]
    for folder in folders:
        paths += sorted(p for p in (root / folder).rglob("*") if p.is_file())
    for path in paths:
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        name = path.relative_to(root).as_posix()
        for line, pieces in statements(path.read_text(encoding="utf-8", errors="replace")):
            for tokens_of_one in texts_of(pieces):
                shape = normal(tokens_of_one)
                if shape is not None:
                    places.setdefault(shape, []).append((name, line, shown(pieces)))
                    count += 1
                    files.add(name)
    errors, sharing = [], set()
    for found in places.values():
        names = {name for name, _, _ in found}
        if len(names) < 2:
            continue
        sharing |= names
        if len(names - allowed.keys()) < 2:
            continue
        first = found[0]
        others = ", ".join(f"{name}:{line}" for name, line, _ in found[1:])
        errors.append(f"{first[0]}:{first[1]}: \"{first[2][:80]}\" stands also in {others}: "
                      "one service of the document kind writes it, the others call it")
    for name, why in allowed.items():
        if not why:
            errors.append(f"{sys.argv[2]}: {name} is allowed without a reason")
        if name not in sharing:
            errors.append(f"{sys.argv[2]}: {name} shares no write statement with another file: remove it")
    for e in sorted(errors):
        print(e)
    print(f"one_writer: {count} write statements in {len(files)} files of {', '.join(folders)} compared; "
          + NOT_SEEN)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The one-writer check against copies of a service's write statement planted in another file, one kind a case.

Each case writes a small tree: the orders' service (store/uOrders.cpp) and one more file holding the planted
statement; the check must name both places when the case says it sees the copy, and pass when it says the
statement is another (or is one of those the check says it does not see, which its output must say).

usage: one_writer_cases.py ONE_WRITER_SCRIPT
"""
import contextlib
import importlib.util
import io
import pathlib
import sys
import tempfile

SERVICE = '''// The service of the orders: it writes them.
void Orders(Database* db, const QVariantMap& v)
{
    db->Execute(u"update ORDERS set STATE='2', CLOSED=sysdate where ID=:ID and STATE='1'"_sql, v);
    db->Execute(u"insert into ORDER_LOG (ID, NOTE, AT) values (:ID, 'renamed', sysdate)"_sql, v);
    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE='0'"_sql, v);
    db->Execute(u"delete from "_sql + Table() + u" where ID=:ID"_sql, v);
}
'''


def planted(body):
    return "// A copy planted in a caller.\nvoid Copy(Database* db, const QVariantMap& v)\n{\n" + body + "\n}\n"


# (kind, file of the copy, its body, whether the check names it as a second writer)
SEEN, PASSES = True, False
CASES = [
    ("white space and letter case", "ward/uCopy.cpp",
     '    db->Execute(u"UPDATE orders   SET state = \'2\' ,\\n closed = SYSDATE WHERE id = :ID AND state = \'1\'"_sql,'
     ' v);', SEEN),
    ("parameters renamed", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDERS set STATE=\'2\', CLOSED=sysdate where ID=:ORDER_ID and STATE=\'1\'"_sql, v);',
     SEEN),
    ("another kind of literal", "ward/uCopy.cpp",
     '    db->Execute(QStringLiteral("delete from ORDER_LINES where ID=:ID and STATE=\'0\'"), v);', SEEN),
    ("a raw literal", "ward/uCopy.cpp",
     '    db->Execute(uR"(delete from ORDER_LINES where ID=:ID and STATE=\'0\')"_s, v);', SEEN),
    ("pieces joined with '+'", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDERS set STATE=\'2\',"_sql + u" CLOSED=sysdate where ID=:ID"_sql'
     ' + u" and STATE=\'1\'"_sql, v);', SEEN),
    ("adjacent literals", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES"\n                " where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("the same piece of code", "ward/uCopy.cpp",
     '    db->Execute(u"DELETE FROM "_sql + Table() + u" WHERE ID = :ID"_sql, v);', SEEN),
    ("a table alias", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDERS o set o.STATE=\'2\', o.CLOSED=sysdate where o.ID=:ID and o.STATE=\'1\'"_sql,'
     ' v);', SEEN),
    ("a table alias with as", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES as l where l.ID=:ID and l.STATE=\'0\'"_sql, v);', SEEN),
    ("columns named through the table", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ORDER_LINES.ID=:ID and ORDER_LINES.STATE=\'0\'"_sql, v);',
     SEEN),
    ("a public. prefix", "ward/uCopy.cpp",
     '    db->Execute(u"delete from public.ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("quoted identifiers", "ward/uCopy.cpp",
     '    db->Execute(u"delete from \\"ORDER_LINES\\" where \\"ID\\"=:ID and \\"STATE\\"=\'0\'"_sql, v);', SEEN),
    ("insert columns reordered", "ward/uCopy.cpp",
     '    db->Execute(u"insert into ORDER_LOG (AT, NOTE, ID) values (sysdate, \'renamed\', :ID)"_sql, v);', SEEN),
    ("set list reordered", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDERS set CLOSED=sysdate, STATE=\'2\' where ID=:ID and STATE=\'1\'"_sql, v);',
     SEEN),
    ("where sides swapped", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where :ID=ID and \'0\'=STATE"_sql, v);', SEEN),
    ("where conditions reordered", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where STATE=\'0\' and ID=:ID"_sql, v);', SEEN),
    ("a comment inside", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES /* the open lines */ where ID=:ID -- of the order\\n'
     ' and STATE=\'0\'"_sql, v);', SEEN),
    ("$1 parameters", "ward/uCopy.cpp",
     '    Prepare(c, "lines", "delete from ORDER_LINES where ID=$1 and STATE=\'0\'");', SEEN),
    ("? parameters", "ward/uCopy.cpp",
     '    Prepare(c, "lines", "delete from ORDER_LINES where ID=? and STATE=\'0\'");', SEEN),
    ("a semicolon at the end", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\';"_sql, v);', SEEN),
    ("delete without from", "ward/uCopy.cpp",
     '    db->Execute(u"delete ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("built with +=", "ward/uCopy.cpp",
     '    Sql sql = u"update ORDERS set STATE=\'2\', "_sql;\n    sql += u"CLOSED=sysdate where ID=:ID"_sql;\n'
     '    sql += u" and STATE=\'1\'"_sql;\n    db->Execute(sql, v);', SEEN),
    ("built with += from nothing", "ward/uCopy.cpp",
     '    QString sql;\n    sql += u"delete from ORDER_LINES "_s;\n    sql += u"where ID=:ID and STATE=\'0\'"_s;\n'
     '    db->Execute(sql, v);', SEEN),
    ("built with .arg()", "ward/uCopy.cpp",
     '    db->Execute(u"delete from %1 where ID=:ID and STATE=\'%2\'"_s.arg(u"ORDER_LINES"_s, u"0"_s), v);', SEEN),
    ("a piece of code put in by .arg()", "ward/uCopy.cpp",
     '    db->Execute(u"delete from %1 where ID=:ID"_s.arg(Table()), v);', SEEN),
    ("a with list before the update", "ward/uCopy.cpp",
     '    db->Execute(u"with o as (select 1) update ORDERS set STATE=\'2\', CLOSED=sysdate'
     ' where ID=:ID and STATE=\'1\'"_sql, v);', SEEN),
    ("a copy in the host", "host/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("a copy in the benchmarks", "bench/BenchCopy.cpp",
     '    Prepare(c, "open", "UPDATE ORDERS SET STATE=\'2\', CLOSED=sysdate WHERE ID=$1 AND STATE=\'1\'");', SEEN),
    ("pieces joined with '%'", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES"_s % u" where ID=:ID and STATE=\'0\'"_s, v);', SEEN),
    ("a piece appended with .append()", "ward/uCopy.cpp",
     '    QString sql = u"delete from ORDER_LINES"_s;\n    sql.append(u" where ID=:ID and STATE=\'0\'"_s);\n'
     '    db->Execute(sql, v);', SEEN),
    ("pieces appended in one expression", "ward/uCopy.cpp",
     '    db->Execute(QString(u"delete from ORDER_LINES"_s).append(u" where ID=:ID").append(u" and STATE=\'0\'"),'
     ' v);', SEEN),
    ("a list of pieces joined", "ward/uCopy.cpp",
     '    db->Execute(QStringList {u"delete from ORDER_LINES"_s, u"where ID=:ID and STATE=\'0\'"_s}.join(u\' \'),'
     ' v);', SEEN),
    ("a list of pieces joined by a text", "ward/uCopy.cpp",
     '    db->Execute(QStringList({u"delete from ORDER_LINES where ID=:ID"_s, u"STATE=\'0\'"_s})'
     '.join(u" and "_s), v);', SEEN),
    ("two statements in one text", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDER_LOG set NOTE=\'x\' where ID=:ID;'
     ' delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("a copy in a .hpp file", "ward/uCopy.hpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("a copy in a .inl file", "ward/uCopy.inl",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("a copy in a new top-level folder", "pharmacy/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', SEEN),
    ("a returning list", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\' returning ID"_sql, v);', SEEN),
    ("std::string pieces joined with '+'", "ward/uCopy.cpp",
     '    Prepare(c, "lines", std::string("delete from ORDER_LINES") + " where ID=$1 and STATE=\'0\'");', SEEN),
    ("std::string pieces with the s suffix", "ward/uCopy.cpp",
     '    Prepare(c, "lines", "delete from ORDER_LINES"s + " where ID=$1 and STATE=\'0\'"s);', SEEN),
    # Other statements: no copy.
    ("a with list the update reads", "ward/uCopy.cpp",
     '    db->Execute(u"with o as (select :ID ID) update ORDERS set STATE=\'2\', CLOSED=sysdate'
     ' where ID=(select ID from o) and STATE=\'1\'"_sql, v);', PASSES),
    ("another value", "ward/uCopy.cpp",
     '    db->Execute(u"update ORDERS set STATE=\'3\', CLOSED=sysdate where ID=:ID and STATE=\'1\'"_sql, v);',
     PASSES),
    ("another column", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and KIND=\'0\'"_sql, v);', PASSES),
    ("the values given to other columns", "ward/uCopy.cpp",
     '    db->Execute(u"insert into ORDER_LOG (ID, NOTE, AT) values (:ID, sysdate, \'renamed\')"_sql, v);', PASSES),
    ("another piece of code", "ward/uCopy.cpp",
     '    db->Execute(u"delete from "_sql + OtherTable() + u" where ID=:ID"_sql, v);', PASSES),
    ("a read", "ward/uCopy.cpp",
     '    Query q(u"select STATE from ORDERS where ID=:ID and STATE=\'1\'"_sql);', PASSES),
    ("a message that begins with Update", "ward/uCopy.cpp",
     '    Prompt().ShowWarning(u"Update ORDERS set first!"_s);', PASSES),
    ("a '+=' after the text was given again", "ward/uCopy.cpp",
     '    Sql sql = u"delete from ORDER_LINES where ID=:ID"_sql;\n    db->Execute(sql, v);\n'
     '    sql = u"delete from ORDER_LOG where ID=:ID"_sql;\n    sql += u" and STATE=\'0\'"_sql;', PASSES),
    # What the check says it does not see.
    ("a copy in the tests (not read)", "tests/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', PASSES),
    ("the same work as a join (another way)", "ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where (ID, STATE) in (select :ID, \'0\')"_sql, v);', PASSES),
    ("a copy in the build folder (made by the build, not read)", "build/ward/uCopy.cpp",
     '    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE=\'0\'"_sql, v);', PASSES),
    ("a list filled with << and joined later (not seen)", "ward/uCopy.cpp",
     '    QStringList parts;\n    parts << u"delete from ORDER_LINES"_s << u"where ID=:ID and STATE=\'0\'"_s;\n'
     '    db->Execute(parts.join(u\' \'), v);', PASSES),
]


class Result:
    def __init__(self, returncode, stdout, stderr=""):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


def run(script, tree, *extra):
    """The check's exit code and output on the tree, run in this process (a process a case is slow)."""
    if script not in LOADED:
        sys.path.insert(0, str(pathlib.Path(script).parent))
        found = importlib.util.spec_from_file_location("one_writer", script)
        LOADED[script] = importlib.util.module_from_spec(found)
        found.loader.exec_module(LOADED[script])
    out = io.StringIO()
    argv, sys.argv = sys.argv, [script, str(tree), *extra]
    try:
        with contextlib.redirect_stdout(out):
            code = LOADED[script].main()
    finally:
        sys.argv = argv
    return Result(code, out.getvalue())


LOADED = {}


def main():
    script = sys.argv[1]
    failures = []
    for kind, path, body, seen in CASES:
        with tempfile.TemporaryDirectory() as top:
            tree = pathlib.Path(top)
            (tree / "store").mkdir()
            (tree / "store" / "uOrders.cpp").write_text(SERVICE, encoding="utf-8")
            (tree / path).parent.mkdir(parents=True, exist_ok=True)
            (tree / path).write_text(planted(body), encoding="utf-8")
            result = run(script, tree)
            named = f"{path}:" in result.stdout and "store/uOrders.cpp:" in result.stdout
            if result.returncode != (1 if seen else 0) or named != seen or "not seen:" not in result.stdout:
                failures.append(f"{kind}: exit code {result.returncode}, expected {1 if seen else 0}:\n"
                                f"{result.stdout}{result.stderr}")

    # The allowed list: a file on it may hold a copy; an entry whose file shares nothing, or has no reason, fails.
    with tempfile.TemporaryDirectory() as top:
        tree = pathlib.Path(top)
        (tree / "store").mkdir()
        (tree / "bench").mkdir()
        (tree / "store" / "uOrders.cpp").write_text(SERVICE, encoding="utf-8")
        (tree / "bench" / "BenchCopy.cpp").write_text(
            planted('    Prepare(c, "lines", "delete from ORDER_LINES where ID=$1 and STATE=\'0\'");'),
            encoding="utf-8")
        lists = [
            ("allowed with its reason", "bench/BenchCopy.cpp  # sends the service's statement raw\n", 0, ""),
            ("allowed without a reason", "bench/BenchCopy.cpp\n", 1, "allowed without a reason"),
            ("an entry that shares nothing", "bench/BenchCopy.cpp  # raw\nbench/Gone.cpp  # gone\n", 1,
             "bench/Gone.cpp shares no write statement"),
        ]
        for what, text, code, said in lists:
            allowed = tree / "allowed.txt"
            allowed.write_text(text, encoding="utf-8")
            result = run(script, tree, str(allowed))
            if result.returncode != code or said not in result.stdout:
                failures.append(f"{what}: exit code {result.returncode}, expected {code}:\n"
                                f"{result.stdout}{result.stderr}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

/*
 * Cuts SQL text into tokens, classifies the statement by its words, and writes the text back with
 * named parameters numbered and sysdate and sequence expressions rewritten. Parse runs the three
 * steps in that order, so the kind comes from the text as given, not from the rewritten one. The
 * tokens cover the text without gaps, which lets whatever is not rewritten be copied through
 * unchanged. ParamNames uses the same tokenizer, so both find the same parameters. Nothing is kept
 * between calls.
 */
#include "SqlText.h"

#include <vector>

namespace sqltext {
namespace {

enum class Tok { Space, Comment, String, QuotedName, Word, Param, Cast, Punct };

// Holds positions, not a copy: Text and the helpers below need the same string that was tokenized.
struct Token
{
    Tok kind;
    qsizetype begin;
    qsizetype end; // one past the last character
    QString Text(const QString& s) const { return s.mid(begin, end - begin); }
};

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// A PostgreSQL dollar quote "$tag$" starting at i, or an empty text.
QString DollarTag(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) {
        ++j;
    }
    // "$$" and "$fn$" are tags. "$1" has no closing '$' and "$1$" starts with a digit, so neither
    // opens a quote.
    if (j < s.size() && s[j] == u'$' && (j == i + 1 || !s[i + 1].isDigit())) {
        return s.mid(i, j - i + 1);
    }
    return {};
}

// The order of the branches matters: comments and quotes are tried before names and parameters, so
// that their contents never become tokens of their own. Each branch moves i forward, which ends
// the loop.
std::vector<Token> Tokenize(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Past the end this gives a null character, so looking ahead needs no bounds check.
    auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) {
                ++i;
            }
            out.push_back({Tok::Space, start, i});
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && s[i] != u'\n') {
                ++i;
            }
            out.push_back({Tok::Comment, start, i});
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment runs to the end of the text; the quote branches below do the
            // same.
            i = close < 0 ? n : close + 2;
            out.push_back({Tok::Comment, start, i});
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    // A doubled quote stays inside the string: 'it''s' is one token.
                    if (at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Tok::String, start, i});
        } else if (c == u'"') {
            const qsizetype close = s.indexOf(u'"', i + 1);
            i = close < 0 ? n : close + 1;
            out.push_back({Tok::QuotedName, start, i});
        } else if (c == u'$' && (i == 0 || !IsWordChar(s[i - 1])) && !DollarTag(s, i).isEmpty()) {
            const QString tag = DollarTag(s, i);
            const qsizetype close = s.indexOf(tag, i + tag.size());
            i = close < 0 ? n : close + tag.size();
            // A dollar quote counts as a string, so a ":NAME" in its body is not a parameter.
            out.push_back({Tok::String, start, i});
        } else if (c == u':' && at(i + 1) == u':') {
            // Taken before the parameter test: in "x::date" the second colon would otherwise start
            // a parameter named "date".
            i += 2;
            out.push_back({Tok::Cast, start, i});
        } else if (c == u':' && IsWordStart(at(i + 1))) {
            ++i;
            while (i < n && IsWordChar(s[i])) {
                ++i;
            }
            out.push_back({Tok::Param, start, i});
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(s[i])) {
                ++i;
            }
            out.push_back({Tok::Word, start, i});
        } else {
            // Any other character is a token by itself, digits and a lone ':' included, so the
            // colon in "[1:2]" stays as written.
            ++i;
            out.push_back({Tok::Punct, start, i});
        }
    }
    return out;
}

bool Significant(const Token& t)
{
    return t.kind != Tok::Space && t.kind != Tok::Comment;
}

// Index of the next significant token after k, or -1.
qsizetype NextSig(const std::vector<Token>& toks, qsizetype k)
{
    for (qsizetype j = k + 1; j < qsizetype(toks.size()); ++j) {
        if (Significant(toks[j])) {
            return j;
        }
    }
    return -1;
}

// Mirror of NextSig, also -1 when there is none; the tests below answer false for a negative
// index, so a result can be passed on unchecked.
qsizetype PrevSig(const std::vector<Token>& toks, qsizetype k)
{
    for (qsizetype j = k - 1; j >= 0; --j) {
        if (Significant(toks[j])) {
            return j;
        }
    }
    return -1;
}

bool IsPunct(const std::vector<Token>& toks, const QString& s, qsizetype k, QChar c)
{
    return k >= 0 && toks[k].kind == Tok::Punct && s[toks[k].begin] == c;
}

bool IsWord(const std::vector<Token>& toks, const QString& s, qsizetype k, QLatin1StringView w)
{
    return k >= 0 && toks[k].kind == Tok::Word && toks[k].end - toks[k].begin == w.size()
        && QStringView(s).mid(toks[k].begin, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

bool IsName(const std::vector<Token>& toks, qsizetype k)
{
    return k >= 0 && (toks[k].kind == Tok::Word || toks[k].kind == Tok::QuotedName);
}

// Works on significant tokens alone, so comments and blanks never change the kind.
StatementKind Classify(const std::vector<Token>& toks, const QString& s)
{
    std::vector<qsizetype> sig;
    for (qsizetype k = 0; k < qsizetype(toks.size()); ++k) {
        if (Significant(toks[k])) {
            sig.push_back(k);
        }
    }
    // Trailing semicolons are dropped first: "commit work;" counts as two words, and a text of
    // only ";" is Empty.
    while (!sig.empty() && IsPunct(toks, s, sig.back(), u';')) {
        sig.pop_back();
    }
    if (sig.empty()) {
        return StatementKind::Empty;
    }
    const bool single = sig.size() == 1;
    const bool withWork = sig.size() == 2 && IsWord(toks, s, sig[1], QLatin1StringView("work"));
    if ((single || withWork) && IsWord(toks, s, sig[0], QLatin1StringView("commit"))) {
        return StatementKind::Commit;
    }
    if ((single || withWork) && IsWord(toks, s, sig[0], QLatin1StringView("rollback"))) {
        return StatementKind::Rollback;
    }
    if (!IsWord(toks, s, sig[0], QLatin1StringView("select")) && !IsWord(toks, s, sig[0], QLatin1StringView("with"))) {
        return StatementKind::Other;
    }
    // A select that locks rows, creates a table or writes through a WITH clause needs a transaction.
    static const QLatin1StringView writers[] = {QLatin1StringView("insert"), QLatin1StringView("update"),
        QLatin1StringView("delete"), QLatin1StringView("merge"), QLatin1StringView("into"), QLatin1StringView("lock")};
    // Looks at every unquoted word, wherever it stands: "for update" gives Other, and so does a
    // column named lock. A word inside a string or a quoted name does not count.
    for (qsizetype k : sig) {
        for (const auto& w : writers) {
            if (IsWord(toks, s, k, w)) {
                return StatementKind::Other;
            }
        }
    }
    return StatementKind::Read;
}

} // namespace

ParsedSql Parse(const QString& s)
{
    const std::vector<Token> toks = Tokenize(s);
    ParsedSql out;
    out.kind = Classify(toks, s);
    QString text;
    text.reserve(s.size() + 16);
    const qsizetype count = qsizetype(toks.size());
    for (qsizetype k = 0; k < count; ++k) {
        const Token& t = toks[k];
        if (t.kind == Tok::Param) {
            const QString name = s.mid(t.begin + 1, t.end - t.begin - 1);
            qsizetype index = -1;
            for (qsizetype p = 0; p < out.paramNames.size(); ++p) {
                // Names match without regard to case and keep their first spelling: ":Id",
                // ":NAME", ":ID" become $1, $2, $1, with paramNames holding "Id" and "NAME".
                if (out.paramNames[p].compare(name, Qt::CaseInsensitive) == 0) {
                    index = p;
                    break;
                }
            }
            if (index < 0) {
                out.paramNames.append(name);
                index = out.paramNames.size() - 1;
            }
            text += u'$' + QString::number(index + 1);
            continue;
        }
        // After a dot, sysdate is a column, as in t.sysdate, and stays; one already followed by
        // '(' stays too, or it would get a second pair of parentheses.
        if (t.kind == Tok::Word && !IsPunct(toks, s, PrevSig(toks, k), u'.')) {
            // Bare sysdate: the pinnable clock function in public.
            if (IsWord(toks, s, k, QLatin1StringView("sysdate")) && !IsPunct(toks, s, NextSig(toks, k), u'(')) {
                text += QStringLiteral("sysdate()");
                continue;
            }
        }
        // Starts only at the first name of a dotted chain, since a name after a dot was already
        // looked at from there.
        if (IsName(toks, k) && !IsPunct(toks, s, PrevSig(toks, k), u'.')) {
            // SEQ.NEXTVAL / SCHEMA.SEQ.CURRVAL -> nextval('SEQ') / currval('SCHEMA.SEQ')
            qsizetype last = k;
            QString name = t.Text(s);
            // Two rounds allow for a schema: in S.Q.CURRVAL the first makes the name "S.Q", the
            // second finds currval and writes currval('S.Q'). Longer chains are left alone.
            for (int parts = 0; parts < 2; ++parts) {
                const qsizetype dot = NextSig(toks, last);
                // When dot is -1 this finds the first token of the text, which does no harm
                // because the test of dot comes first.
                const qsizetype word = NextSig(toks, dot);
                if (!IsPunct(toks, s, dot, u'.') || !IsName(toks, word)) {
                    break;
                }
                const bool next = IsWord(toks, s, word, QLatin1StringView("nextval"));
                if (next || IsWord(toks, s, word, QLatin1StringView("currval"))) {
                    QString quoted = name;
                    // The name goes into a string literal, so its single quotes are doubled.
                    // Double quotes of a quoted name are kept, and with them its exact case.
                    quoted.replace(u'\'', QStringLiteral("''"));
                    text += (next ? QStringLiteral("nextval('") : QStringLiteral("currval('")) + quoted
                        + QStringLiteral("')");
                    // Skips the tokens just replaced, along with any blanks or comments between
                    // them.
                    k = word;
                    // An empty name marks the rewrite as done; a name token is never empty, so the
                    // mark cannot be mistaken.
                    name.clear();
                    break;
                }
                name += u'.' + toks[word].Text(s);
                last = word;
            }
            if (name.isEmpty()) {
                continue;
            }
        }
        // Only the current token is copied, even after a chain was searched in vain; the loop
        // reaches the rest of it in turn.
        text += QStringView(s).mid(t.begin, t.end - t.begin);
    }
    out.text = text.toUtf8();
    return out;
}

QStringList ParamNames(const QString& sql)
{
    QStringList names;
    const std::vector<Token> toks = Tokenize(sql);
    for (const Token& t : toks) {
        if (t.kind != Tok::Param) {
            continue;
        }
        const QString name = sql.mid(t.begin + 1, t.end - t.begin - 1);
        // Same comparison as in Parse, so position n-1 here matches "$n" there.
        if (!names.contains(name, Qt::CaseInsensitive)) {
            names.append(name);
        }
    }
    return names;
}

} // namespace sqltext

/*
 * Reads and rewrites ini files as lists of lines. A read goes through ValuesOf, which parses the
 * lines into a hash keyed by folded section and key, or takes the hash kept while a cache is open.
 * A write works on the lines themselves, freshly read from disk, so comments, blank lines and
 * order survive, and then replaces the kept hash. Both paths use the same two line tests, so they
 * agree on what a section or a key is.
 */
#include "uIniFile.h"

#include "uTextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool IsSectionLine(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(u'[') || !trimmed.contains(u']'))
        return false;
    if (name)
        *name = TrimText(trimmed.mid(1, trimmed.indexOf(u']') - 1));
    return true;
}

// Splits "Key=Value"; false for lines without '=' and comments.
bool SplitKeyLine(const QString& line, QString& key, QString& value)
{
    const QString trimmed = TrimText(line);
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return false;
    const int eq = trimmed.indexOf(u'=');
    // The first '=' divides, so "a=b=c" gives key a and value b=c; a line starting with '=' has no
    // key.
    if (eq <= 0)
        return false;
    key = TrimText(trimmed.left(eq));
    value = TrimText(trimmed.mid(eq + 1));
    // Trimming came first, so blanks inside the quotes survive; the size test keeps a lone quote
    // from counting as a pair.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return true;
}

QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece; kept, it would add a blank line at each
    // WriteString, which ends the file with a break itself.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The values of one file by section and key, both folded to ASCII upper case; of two equal keys in a
// section (or in two sections of one name) the first counts.
using IniValues = QHash<QString, QHash<QString, QString>>;

std::shared_ptr<const IniValues> Parse(const QStringList& lines)
{
    auto parsed = std::make_shared<IniValues>();
    QString section;
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (IsSectionLine(TrimText(line), &name)) {
            section = UpperCaseAscii(name);
            (*parsed)[section];
            inSection = true;
            continue;
        }
        QString k, v;
        if (inSection && SplitKeyLine(line, k, v)) {
            QHash<QString, QString>& values = (*parsed)[section];
            const QString folded = UpperCaseAscii(k);
            if (!values.contains(folded))
                values.insert(folded, v);
        }
    }
    return parsed;
}

// The files read while a cache is open, by absolute path.
struct OpenCache
{
    int depth = 0;
    QHash<QString, std::shared_ptr<const IniValues>> files;
};

OpenCache& Cache()
{
    static OpenCache cache;
    return cache;
}

std::shared_ptr<const IniValues> ValuesOf(const QString& fileName)
{
    OpenCache& cache = Cache();
    if (cache.depth == 0)
        return Parse(ReadLines(fileName));
    // The absolute path lets a relative and a full name of one file share an entry.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    auto it = cache.files.find(path);
    if (it == cache.files.end())
        it = cache.files.insert(path, Parse(ReadLines(fileName)));
    return it.value();
}

} // namespace

TIniFileCache::TIniFileCache()
{
    ++Cache().depth;
}

TIniFileCache::~TIniFileCache()
{
    if (--Cache().depth == 0)
        Cache().files.clear();
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // Holds the hash while s and k point into it; with no cache open nothing else owns it.
    const auto values = ValuesOf(fileName_);
    const auto s = values->constFind(UpperCaseAscii(TrimText(section)));
    if (s == values->constEnd())
        return defaultValue;
    const auto k = s->constFind(UpperCaseAscii(TrimText(key)));
    return k == s->constEnd() ? defaultValue : k.value();
}

bool TIniFile::SectionExists(const QString& section) const
{
    return ValuesOf(fileName_)->contains(UpperCaseAscii(TrimText(section)));
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    QStringList lines = ReadLines(fileName_);
    const QString wantedSection = TrimText(section);
    const QString wantedKey = TrimText(key);
    int sectionLine = -1;
    int lastLineOfSection = -1;
    bool inSection = false;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        QString name;
        if (IsSectionLine(TrimText(lines[i]), &name)) {
            // The next section line ends the search, even if the same section opens again later. A
            // key added here still wins on reading, since Parse keeps the first of two.
            if (inSection)
                break;
            inSection = SameTextAscii(name, wantedSection);
            if (inSection)
                sectionLine = lastLineOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the mark: for "[A]", "x=1", "", "[B]" it stays at 1 and a new
        // key goes in at 2, above the gap.
        if (!TrimText(lines[i]).isEmpty())
            lastLineOfSection = i;
        QString k, v;
        if (SplitKeyLine(lines[i], k, v) && SameTextAscii(k, wantedKey)) {
            lines[i] = wantedKey + u'=' + value;
            written = true;
        }
    }
    if (!written) {
        if (sectionLine < 0) {
            lines << (u'[' + wantedSection + u']');
            lines << (wantedKey + u'=' + value);
        } else {
            lines.insert(lastLineOfSection + 1, wantedKey + u'=' + value);
        }
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the old file in place.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    if (!file.commit())
        return false;
    // Done after the commit, so a failed write leaves the kept hash as it was. With no cache open,
    // an entry stored here would linger into the next one.
    if (Cache().depth > 0)
        Cache().files.insert(QFileInfo(fileName_).absoluteFilePath(), Parse(lines));
    return true;
}

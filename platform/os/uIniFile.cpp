#include "uIniFile.h"

#include "uTextRules.h"

#include <QFile>
#include <QSaveFile>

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
    if (eq <= 0)
        return false;
    key = TrimText(trimmed.left(eq));
    value = TrimText(trimmed.mid(eq + 1));
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return true;
}

} // namespace

QStringList TIniFile::ReadLines() const
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    bool inSection = false;
    for (const QString& line : ReadLines()) {
        QString name;
        if (IsSectionLine(TrimText(line), &name)) {
            inSection = SameTextAscii(name, TrimText(section));
            continue;
        }
        QString k, v;
        if (inSection && SplitKeyLine(line, k, v) && SameTextAscii(k, TrimText(key)))
            return v;
    }
    return defaultValue;
}

bool TIniFile::SectionExists(const QString& section) const
{
    for (const QString& line : ReadLines()) {
        QString name;
        if (IsSectionLine(TrimText(line), &name) && SameTextAscii(name, TrimText(section)))
            return true;
    }
    return false;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    QStringList lines = ReadLines();
    const QString wantedSection = TrimText(section);
    const QString wantedKey = TrimText(key);
    int sectionLine = -1;
    int lastLineOfSection = -1;
    bool inSection = false;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        QString name;
        if (IsSectionLine(TrimText(lines[i]), &name)) {
            if (inSection)
                break;
            inSection = SameTextAscii(name, wantedSection);
            if (inSection)
                sectionLine = lastLineOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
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
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    return file.commit();
}

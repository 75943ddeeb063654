#pragma once
// Ini files of the workstation: "[Section]" lines and "Key=Value" lines, sections and keys matched
// without regard to letter case, values trimmed (one pair of surrounding double quotes dropped).
// Files are UTF-8 text; each call reads or rewrites the whole file, as the workstation's own API did.

#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName) : fileName_(fileName) {}
    const QString& FileName() const { return fileName_; }

    // The value, or Default when the file, section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool SectionExists(const QString& section) const;
    // Replaces the first Key of the section, or adds it (and the section); creates the file when missing.
    // False when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value) const;

private:
    QStringList ReadLines() const;
    QString fileName_;
};

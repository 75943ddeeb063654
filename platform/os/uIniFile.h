#pragma once
// Ini files of the workstation: "[Section]" lines and "Key=Value" lines, sections and keys matched
// without regard to letter case, values trimmed (one pair of surrounding double quotes dropped).
// Files are UTF-8 text; each call reads or rewrites the whole file, as the workstation's own API did,
// except while a TIniFileCache is open.

#include <QString>

class TIniFile
{
public:
    explicit TIniFile(const QString& fileName)
        : fileName_(fileName)
    { }
    const QString& FileName() const { return fileName_; }

    // The value, or Default when the file, section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool SectionExists(const QString& section) const;
    // Replaces the first Key of the section, or adds it (and the section); creates the file when missing.
    // False when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value) const;

private:
    QString fileName_;
};

// A settings load reads many keys of one file: while a cache is open, each file is read from disk once,
// at its first read, and later reads answer from what was read then (a change made to the file by
// another program is seen by the next load); writes through TIniFile are seen at once. Caches nest:
// the outermost one decides. UI thread only.
class TIniFileCache
{
public:
    TIniFileCache();
    ~TIniFileCache();
    TIniFileCache(const TIniFileCache&) = delete;
    TIniFileCache& operator=(const TIniFileCache&) = delete;
};

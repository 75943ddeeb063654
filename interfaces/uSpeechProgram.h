#pragma once
// The workstation's speech program and its exchange folder: host settings OTHER/SPEAKEXE (default Speak in
// the host folder), OTHER/SPEAKDIR (default the host folder) and OTHER/SPEAKWAIT (seconds to wait for its
// answer, default 30). A text goes in <prefix>InPutFile.txt; the program answers by writing
// <prefix>OutPutFile.txt.

#include <QString>

struct TSpeechProgram
{
    QString Folder;
    QString Program;
    QString Prefix;
    int WaitLimitMs = 30000;

    static TSpeechProgram FromHostSettings(const QString& filePrefix);
    QString InputFileName() const { return Prefix + QStringLiteral("InPutFile.txt"); }
    QString OutputFileName() const { return Prefix + QStringLiteral("OutPutFile.txt"); }
    QString InputFilePath() const;
    QString OutputFilePath() const;
    void DeleteFiles() const;
    // One line in GBK; false when the file could not be written.
    bool WriteText(const QString& text) const;
    // Starts the program on the written text without waiting for it; false (the log says why) when it
    // cannot run. `silent` adds the "-s" switch.
    bool Start(bool silent) const;
};

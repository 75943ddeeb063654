#pragma once
// The workstation's speech program and its exchange folder: host settings OTHER/SPEAKEXE (default Speak in
// the host folder), OTHER/SPEAKDIR (default the host folder) and OTHER/SPEAKWAIT (seconds to wait for its
// answer, default 30). A text goes in <prefix>InPutFile.txt; the program answers by writing
// <prefix>OutPutFile.txt.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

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

// Starts the speech program on the text already written and waits for its answer without holding the
// window: the output file is looked for every 50 ms until it appears or the program's wait limit runs
// out; then both exchange files are deleted and `then` runs (answered: whether the program wrote back).
class TSpeechWait : public QObject
{
public:
    explicit TSpeechWait(QObject* parent = nullptr);
    // False when the program cannot run; nothing waits then and `then` is not called.
    bool StartAndWait(const TSpeechProgram& program, bool silent, std::function<void(bool answered)> then);
    bool Waiting() const;
    // Stops waiting; `then` is not called.
    void Cancel();

private:
    void Poll();
    TSpeechProgram program_;
    QTimer* poll_;
    QElapsedTimer waited_;
    std::function<void(bool)> then_;
};

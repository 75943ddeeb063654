#pragma once
// Speaks a text through the workstation's speech program, as the queue call-out does: the program and its
// exchange folder are the host settings OTHER/SPEAKEXE and OTHER/SPEAKDIR (default: Speak and the host
// folder). The text goes in "ZYDJInPutFile.txt"; the caller does not wait for the speaking, and the two
// files are removed once the program answered (or after OTHER/SPEAKWAIT seconds, default 30).

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

class TDecoctionSpeech : public QObject
{
    Q_OBJECT
public:
    explicit TDecoctionSpeech(QObject* parent = nullptr);
    // False when the text could not be handed over (the log says why).
    bool Speak(const QString& text);
    QString InputFilePath() const;
    QString OutputFilePath() const;

private:
    void Configure();
    void DeleteFiles();
    void Poll();
    QString folder_;
    QString program_;
    int waitLimitMs_ = 30000;
    QTimer* poll_;
    QElapsedTimer waited_;
};

#pragma once
// Speaks a text through the workstation's speech program without waiting for it; the exchange files
// ("ZYDJ" prefix) are removed once the program answered or its wait ran out.

#include "uSpeechProgram.h"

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
    QString InputFilePath() const { return program_.InputFilePath(); }
    QString OutputFilePath() const { return program_.OutputFilePath(); }

private:
    void Poll();
    TSpeechProgram program_;
    QTimer* poll_;
    QElapsedTimer waited_;
};

/*
 * Hands a text to the speech program through exchange files and returns at once; a 50 ms timer
 * then looks for the answer and clears the files.
 */
#include "uDecoctionSpeech.h"

#include "uLogFile.h"

#include <QFile>
#include <QTimer>

using namespace Qt::StringLiterals;

TDecoctionSpeech::TDecoctionSpeech(QObject* parent)
    : QObject(parent)
    , poll_(new QTimer(this))
{
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &TDecoctionSpeech::Poll);
}

bool TDecoctionSpeech::Speak(const QString& text)
{
    // A poll still running for an earlier text would delete the new text's files.
    poll_->stop();
    program_ = TSpeechProgram::FromHostSettings(u"ZYDJ"_s);
    program_.DeleteFiles();
    if (!program_.WriteText(text)) {
        WriteLog(u"无法创建语音文件: "_s + program_.InputFilePath());
        return false;
    }
    if (!program_.Start(true))
        return false;
    waited_.start();
    poll_->start();
    return true;
}

void TDecoctionSpeech::Poll()
{
    if (!QFile::exists(OutputFilePath()) && waited_.elapsed() < program_.WaitLimitMs)
        return;
    poll_->stop();
    program_.DeleteFiles();
}

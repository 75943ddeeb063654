#pragma once
// What every stand-in shares: its scenario (YF_STANDIN_DIR/<name>.json, read again on every call so a
// test can change it between calls) and its call log (one JSON object a line in <name>.calls.jsonl).

#include "YfOutside.h"

#include <QJsonObject>
#include <QString>

#define YF_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

QJsonObject StandinScenario(const QString& name);
void RecordStandinCall(const QString& name, const QJsonObject& call);
// Writes a file whole or not at all (a reader never sees half of it).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
// A length-prefixed text as a string; an answer written into one, cut to `size` bytes when size >= 0.
QString ShortTextString(const YfShortText text);
void AnswerShortText(YfShortText target, int32_t size, const QString& text);

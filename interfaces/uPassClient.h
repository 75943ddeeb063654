#pragma once
// The rational-drug-use client's five entry points. The library is named by host setting PASS/DLL (its
// Windows file name) and bound on first use; without it, or when it cannot be bound, PassStart answers 0
// and the windows skip the screening.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

int PassStart(const QString& text);
void PassSetPatient(const QStringList& tenTexts);
void PassAddDrug(const QStringList& twelveTexts);
void PassRunCommand(int code);
int PassLineWarning(const QString& lineNo);
// Unbinds the library (module unload, tests).
void PassUnbind();

// One screened line: the prescription it belongs to, the twelve texts of PassAddDrug (its ordinal first),
// and whether its prescription takes the colour code here: another pharmacy's is that pharmacy's to mark.
struct PassLine
{
    QString PrescriptionNo;
    QStringList Texts;
    bool Marked = true;
};

// The windows' screening: PassStart("0"), 402, the patient, the lines, 3, then each marked line's level + 1
// stored in its prescription's TSYS00 and committed line by line. Nothing happens when the client is not ready;
// client failures are discarded. A failed update rolls back and shows "修改美康提示颜色时出错.".
// Answers the highest colour code stored, 0 when nothing was screened.
int ScreenLinesWithPass(const QStringList& patientTexts, const QList<PassLine>& lines);

// The colour of a colour code (1 blue, 2 yellow, 3 red, 4 black, 5 the warning yellow); invalid for others.
QColor PassWarningColour(int code);

// The frequency text of a line for the client: ZQCS00 × 24 + "/" + HSZQCD of BM_PC0000, "1" when the
// frequency is blank or unknown.
QString ScreeningFrequency(const QString& frequencyId);

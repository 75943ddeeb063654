#pragma once
// The hand-off of a ward oral dispensing to the dispensing devices: the order-file folder check before a
// run, the granule device's prescriptions of a slip, and the dispensing machine's order files (one per
// order and extraction of the slip).

#include <QString>
#include <QStringList>

// True once a ward oral dispensing call succeeded in this module; never reset.
bool& WardDispensingSucceeded();

// With the machine files on and a drug of this pharmacy that has an interface code, the ward order folder
// (made when missing) must take a file; false after "接口文件路径不存在!" or "无法连接服务器!".
bool CheckWardOrderFolder();

// Every order and extraction of the slip to the granule device (nothing while its link is down). Never
// reports to the user: a failure is logged with the slip and the order.
void ExportSlipGranulePrescriptions(const QString& slipNo);

// The file of one order and extraction: its name and its bytes (GBK, CR LF).
struct TWardOrderFile
{
    QString Name;
    QByteArray Bytes;
};

// The order files of the slip in the slip's order. The first order without a drug that has an interface
// code ends the list: no later order of the slip gets a file. currentYear ('YYYY') gives the age line.
QList<TWardOrderFile> WardOrderFiles(const QString& slipNo, const QString& currentYear);

// Writes the slip's order files into the ward order folder, each written aside first and copied in whole
// (replacing a file of that name). A file that cannot be written is shown naming it and ends the export;
// false then. A name that is not a plain file name is refused the same way.
bool ExportSlipOrderFiles(const QString& slipNo, const QString& currentYear);

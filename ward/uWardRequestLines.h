#pragma once
// The status a ward dispensing window sets on its request lines (正常, 错误, 缺药 ...), written without a
// window.

#include <QList>
#include <QString>

class Database;

struct TLineStatus
{
    qint64 LineId = 0; // YPQLPC
    QString Status; // THBZ00
};

// Every line's THBZ00 in one transaction, committed. A line that is gone raises "Update failed" and a
// database error reaches the caller; either way nothing is kept.
void SaveRequestLineStatuses(const QList<TLineStatus>& lines, Database* db = nullptr);

#pragma once
// The two read-only record windows of the unit-dose list's popup menu: a patient's use of one drug, and
// the lines of one ward order.

#include "ModalDialog.h"

class QPushButton;
class Query;
class TcxGridDBBandedTableView;

// A grid over one statement with "刷新(&F)", "过滤", "还原" and "退出".
class TUnitDoseRecordWindow : public TModalDialog
{
    Q_OBJECT
public:
    TcxGridDBBandedTableView* cxGridDB_BYMX;
    Query* QueryMX;
    QPushButton *btnSX, *btnGL, *btnHY, *btnTC;

    void Reload();

protected:
    TUnitDoseRecordWindow(const QString& exitCaption, QWidget* parent);
    void AddColumns(const QList<std::pair<QString, QString>>& columns);
};

class TfrmYF_BQZYBRYYJL : public TUnitDoseRecordWindow
{
    Q_OBJECT
public:
    explicit TfrmYF_BQZYBRYYJL(QWidget* parent = nullptr);
    // Creates the window for the stay and drug, shows it modally and frees it.
    static void ShowForDrug(const QString& stayId, const QString& drugNo, const QString& drugName);
    void Fill(const QString& stayId, const QString& drugNo, const QString& drugName);
};

class TfrmYF_BQYZXX : public TUnitDoseRecordWindow
{
    Q_OBJECT
public:
    explicit TfrmYF_BQYZXX(QWidget* parent = nullptr);
    static void ShowForOrder(const QString& orderId, const QString& bed, const QString& patientName);
    void Fill(const QString& orderId, const QString& bed, const QString& patientName);
};

#pragma once
// The prescriptions of an outpatient department collection with their lines.

#include "uBaseDLLForm.h"

class QPushButton;
class Query;
class TcxGridDBTableView;

class TFrmYF_MZKSLYMX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TFrmYF_MZKSLYMX(QWidget* parent = nullptr);

    // Set by the opener before the refresh.
    QString DeptNo;
    QString Mode = QStringLiteral("*"); // "*": waiting prescriptions only
    QString DateFrom, DateTo; // 'YYYYMMDD'; no date condition without a start

    QPushButton* btnRefresh;
    QPushButton* btnTC;
    TcxGridDBTableView* cxGridCF;
    TcxGridDBTableView* cxGridCFMX;
    Query* qryCF;
    Query* qryCFMX;

    void btnRefreshClick();
    void OpenLines();
};

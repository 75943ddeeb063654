#pragma once
// The pharmacy's stock alarm: the drugs beyond their limits or below last period's use, moved into a list
// that becomes requisitions waiting for a supplier, which the requisition window then opens.

#include "uBaseDLLForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class Query;
class TcxGridDBTableView;
class TDataGrid;

class TfrmYF_YPKCYJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPKCYJ(QWidget* parent = nullptr);

    // 预警条件
    QRadioButton* RBZDXL; // 最低限量
    QRadioButton* RBZGXL; // 最高限量
    QRadioButton* RBBZKC; // 标准库存
    QRadioButton* RBSYHL;
    QCheckBox* CBoxSYHL;
    QDateEdit* cxdtBeginDate;
    QDateEdit* cxdtEndDate;
    QComboBox* cxCbb_YPLB;
    QComboBox* cbbSFDJ;
    QCheckBox* CBoxYKKC;
    QCheckBox* ChkB_GLZTYP;

    QPushButton* btnYJ; // 预警
    QPushButton* btnZCQLD; // 转成请领单
    QPushButton* btnExit;
    QPushButton* btnFilter;
    QPushButton* btnRestore;
    QPushButton* btnFilter2;
    QPushButton* btnRestore2;
    QPushButton* btnLXZ; // 列选择
    QPushButton* btnQX; // 全选
    QPushButton* btnFX; // 反选
    QPushButton* btnXR;
    QPushButton* btn2;
    QPushButton* btnXC;
    QPushButton* btn4;

    TcxGridDBTableView* TvYjCx;
    TcxGridDBTableView* TvTmpCGD;
    Query* qryCX;
    Query* qryTmpCGD;

    void AlarmClick(); // 预警
    void MoveClick(bool all);
    void MoveBackClick(bool all);
    void ConvertClick();
    void ConsumptionRadioClick();
    void ConsumptionBoxClick();
    void CategoryChange();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool Materials() const;
    TDataGrid* lastFocused_ = nullptr;
    QString defaultBegin_;
    QString defaultEnd_;
};

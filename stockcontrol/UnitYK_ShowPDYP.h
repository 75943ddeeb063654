#pragma once
// Finds a drug among the entry lines of one sub-sheet of a stock count, by code, pinyin or wubi code;
// the caller reads the chosen row's YPNM00 and LSH000 after OK.

#include "ModalDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class Query;
class TcxGridDBTableView;

class TfrmYK_ShowPDYP : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_ShowPDYP(QWidget* parent = nullptr);

    QLineEdit* edSRM;
    QRadioButton* rbYPBM00; // "按编码(&B)"
    QRadioButton* rbPYSM00; // "按拼音码(&P)"
    QRadioButton* rbWBSM00; // "按五笔码(&N)"
    QCheckBox* chkSFXSTY; // "是否显示停用"
    TcxGridDBTableView* cxGrid_PDYP;
    Query* qryGetBMBM;

    // The sheet and sub-sheet searched; the search kind from the operator's lookup default, then the
    // pharmacy's own default.
    void SetSheetFilter(const QString& sheetNo, const QString& subSheetNo);
    // Puts the text into the search edit, which searches.
    void SetSearchText(const QString& text);
    void RunSearch();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString sheetNo_;
    QString subSheetNo_;
};

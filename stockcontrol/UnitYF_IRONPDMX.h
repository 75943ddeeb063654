#pragma once
// Takes the counts the automated cabinets wrote into one sub-sheet of a stock count: the pharmacy's
// cabinet rows of the places checked, marked and read. The read commits nothing; the count window's save
// does.

#include "Database.h"
#include "ModalDialog.h"

class QListWidget;
class QPushButton;
class TcxGridDBTableView;

class TFrmYF_IRONPDMX : public TModalDialog
{
    Q_OBJECT
public:
    explicit TFrmYF_IRONPDMX(QWidget* parent = nullptr);

    QString SheetNo;
    QString SubSheetNo;

    QListWidget* cxCCBox_Iron; // the cabinet places, checked to list
    TcxGridDBTableView* cxGrid_Iron_View;
    Query* qryIron;
    StoredProc SP_YF_DQALPDXX;

    QPushButton* TBtnRefresh;
    QPushButton* TBtnYQR;
    QPushButton* TBtn_SelectAll;
    QPushButton* Tbtn_UnSelectAll;
    QPushButton* TBtn_UnSelect;
    QPushButton* cxbtnFilter;
    QPushButton* cxbtnRestore;
    QPushButton* TBtnExp;
    QPushButton* TBtnPrint;
    QPushButton* cxButton3;
    QPushButton* TBtnCancel;

    void FillPlaceChoices();
    // "," + the checked places joined by "," + ",".
    QString CheckedPlacesText() const;
    void ListRows();
    void ReadClick();
    // "Y", "N" or the opposite for every row ("" inverts).
    void MarkAll(const QString& mark);
    void ExportClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString PlacesCaption() const;
    bool listing_ = false;
};

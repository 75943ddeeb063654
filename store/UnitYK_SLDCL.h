#pragma once
// The supplying store's confirmation of the requisitions sent to it: the sent requisitions of a period
// by receiver, the lines of the current one and the batches this workstation takes them from; confirm
// into a stock-out, send back, accept, picking list, forwarding to a first-level store, and the optional
// refresh every minute. The receiver's password dialog of the confirmation.

#include "ModalDialog.h"
#include "Prompt.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <QPair>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QAction;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TExpandComboBox;

class TfrmYF_JLRCheck : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_JLRCheck(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* EdtPasswd;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;

    // The password window of the prompter (kind IdentityCheck, lookup "receiver-password"): Ok with the
    // typed password as secret.
    static PromptReply Execute(const PromptRequest& request);
};

class TfrmYK_SLDCL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYK_SLDCL(QWidget* parent = nullptr);
    ~TfrmYK_SLDCL() override;

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnOptions;
    QToolButton* TBtnAccept;
    QToolButton* TBtnBack;
    QToolButton* TBtnPicking;
    QToolButton* TBtnForward;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QCheckBox* ChkAutoRefresh;
    QWidget* PnlLeft;
    TExpandComboBox* CmbSLDW;
    QDateEdit* dtmpckr_KSRQ;
    QDateEdit* dtmpckr_JZRQ;
    QSplitter* Splitter1;
    TDBGridEh* DBGridList;
    TDBGridEh* DBGridLines;
    QLabel* LblBatches;
    QPushButton* BtnSelect;
    TDBGridEh* DBGridBatches;
    Query* QueryList;
    Query* QueryLines;
    Query* QueryBatches;
    TDBgridEhAgent* DBgridEhAgent1;
    QTimer* Timer1;

    void Refresh();
    void OpenList();
    // The current requisition changed: its work rows rebuilt, lines and batches reopened.
    void CurrentRequisitionChanged();
    // A typed issued quantity of the current line ("SFSL00" or "JLSFSL").
    void EditLineIssued(const QString& field, const QString& text);
    // A typed allocation of the current batch ("QLSL00" or "JLQLSL").
    void EditBatchAllocation(const QString& field, const QString& text);
    // "选择(&S)": false when it aborted on an error.
    bool SelectClick();
    void ConfirmClick();
    void SendBackClick();
    void AcceptClick();
    void PickingClick();
    void ForwardClick();
    void TimerTick();
    QString CurrentNumber() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // The grid that last had the focus: 1 the list (also when none had it), 2 the lines, 3 the batches.
    int LastGrid() const { return lastGrid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void SetUpToolBar();
    void SetUpListGrid();
    void WireActions();
    bool GridKey(QWidget* grid, const QKeyEvent* event);
    void ApplyLayouts();
    void OpenLines();
    void OpenBatches();
    void SetLineAmounts();
    void UpdateAcceptButton();
    // A quantity typed into a grid cell reaches the normalisation (the pair as last seen per record).
    void WatchTyped(Query* query, const QString& packs, const QString& units, bool lines);
    // Runs the act with the record whose key field holds the value as the current one, then returns to the
    // record that was current; nothing when the record is gone.
    void OnRecordOf(Query* query, const QString& key, const QString& value, const std::function<void()>& act);
    void Remember(Query* query, const QString& packs, const QString& units, QList<QPair<QString, QString>>& seen);

    QString siteCode_;
    bool dateFirst_ = false;
    bool opening_ = false;
    bool selfEdit_ = false;
    int lastGrid_ = 1;
    QList<QPair<QString, QString>> linesSeen_;
    // The issued quantities of the lines as read (the line cache writes those typed since).
    QList<QPair<QString, QString>> linesLoaded_;
    QList<QPair<QString, QString>> batchesSeen_;
};

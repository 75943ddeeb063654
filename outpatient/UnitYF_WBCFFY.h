#pragma once
// External prescriptions sent by other hospitals: listed, printed and labelled (also on a timer),
// dispensed, their decoction recorded and sent to the decoction service, and the decoction confirmed.

#include "uBaseDLLForm.h"

#include <QString>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TTimer;

// A striped grid of the external prescription windows, its (field, caption) columns named prefix + field and
// of one width.
TDBGridEh* NewExternalGrid(QWidget* parent, const QString& name, Query* data, const QString& prefix,
    std::initializer_list<std::pair<QString, QString>> columns, int width);
// The line grid both external prescription windows show under their list.
TDBGridEh* NewExternalLineGrid(QWidget* parent, Query* lines);

class TfrmYF_WBCFFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_WBCFFY(QWidget* parent = nullptr);
    ~TfrmYF_WBCFFY() override;

    QToolButton* TBtRefresh;
    QToolButton* btnFYSH;
    QToolButton* TBtnAdd;
    QToolButton* btnDY;
    QToolButton* btnPrintBQ;
    QToolButton* TBtnExit;
    QWidget* PNL;
    QCheckBox* ckRefresh;

    QLineEdit* EditCFLSH0;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    QComboBox* cbb_1;

    TExpandComboBox* ExpComJYFA;
    TExpandComboBox* ExpComJYBZL;
    QLineEdit* EditJYBZ;
    QLineEdit* EditDJS;
    QLineEdit* EditCFJE;
    TExpandComboBox* ExpComMRCS;
    QPushButton* BtnSHFS;

    Query* qryWBCF00;
    Query* qryWBCFMX;
    TDBGridEh* dbgWBCF00;
    TDBGridEh* dbgWBCFMX;
    TTimer* tmr1;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    void Search();
    void Dispense();
    void PrintPrescription();
    void PrintLabel();
    void ConfirmDecoctionDone();
    void SendToDecoction();
    void TimerTick();

    // The decoction service's address: the dictionary's, else the built-in one of the settings.
    QString DecoctionServiceAddress() const { return serviceAddress_; }
    // <host folder>/代煎LOG, or the folder the host setting OTHER/DJJKLOGDIR names.
    static QString DecoctionLogFolder();
    // Appends 'yyyy.MM.dd hh:mm:ss:zzz' + text to <log folder>/yyyymmdd.txt; errors are ignored. The stamp is
    // the line's only time: a caller passes none of its own.
    static void WriteDecoctionLog(const QString& text);

protected:
    void FormShow() override;

private:
    void CurrentRowChanged();
    void OpenLines();
    // Opens the list again and goes back to the prescription (LSH000) when it is still listed.
    void ReopenAt(const QString& lsh);
    QString Current(const QString& field) const;
    void ReadServiceAddress();

    QString serviceAddress_;
};

#pragma once
// Calls waiting outpatients to the dispensing windows by voice: the latest prepared prescriptions of the
// pharmacy's queue are announced in turn through the speech program, which is handed each text in a
// file; the other waiting prescriptions can be called again by hand. Reads the database only.

#include "uBaseDLLForm.h"
#include "uSpeechProgram.h"

#include <functional>

class Query;
class QPushButton;
class QTabWidget;
class QTimer;
class TDBGridEh;
class TDbGridEhFilter;

class TfrmYF_BRPDJH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BRPDJH(QWidget* parent = nullptr);

    QPushButton* TBtnLocate;
    QPushButton* TBtnRefresh;
    QPushButton* btnFilter;
    QPushButton* btnShow;
    QPushButton* TBtnRECALL;
    QPushButton* BtnExit;
    QTabWidget* PageControl1;
    QWidget* TabSheetJHZ;
    QWidget* TabSheetWJH;
    TDBGridEh* DBGridEh1; // the calling list
    TDBGridEh* DBGridEh2; // its lines
    TDBGridEh* DBGridEh3; // the other waiting prescriptions
    TDBGridEh* DBGridEh4; // their lines
    Query* QueryJHZ;
    Query* QueryJHZMX;
    Query* QueryWJH;
    Query* QueryWJHMX;
    QTimer* Timer1; // writes the next text when no exchange file is there
    QTimer* Timer2; // hands a written text to the speech program
    TDbGridEhFilter* DbGridEhFilter1;

    // The exchange files in the exchange folder.
    QString InputFilePath() const;
    QString OutputFilePath() const;
    // The text spoken for the current row of a list: the window's name for the automatic call, its
    // number for a call again.
    QString CallText(Query* list, bool again) const;
    // The calling list and the others, afresh.
    void LoadLists();
    bool WaitingForSpeech() const;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    void Timer1Timer();
    void Timer2Timer();
    void TBtnRECALLClick();
    void PageControl1Change();
    void StartTimers();
    void StopTimers();
    void DeleteExchangeFiles();
    void CancelWait();
    bool WriteSpeechText(const QString& text);
    bool StartAndWaitForSpeech(std::function<void()> then);
    void ReopenLines(Query* list, Query* lines);
    TDBGridEh* FocusedGridOfShownTab() const;

    TSpeechProgram speech_;
    int callCount_ = 4;
    QString callKind_ = QStringLiteral("0");
    TSpeechWait* speechWait_;
    TDBGridEh* lastFocusJHZ_ = nullptr;
    TDBGridEh* lastFocusWJH_ = nullptr;
};

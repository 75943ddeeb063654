#pragma once
// The ward oral dispensing of one ward without a window: the dispensing call for a patient or the whole
// ward, the collector's identity check, the prints of dispensed slips and pending requests, and the list
// of patients a run could not serve.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Database;
class Sql;

// Where the window's slips go; by default the ward slip routines and the template engine.
struct TWardOralPrinter
{
    // PrintWardRequisitionSlip: key, ward name, collector, source, patient, order kind, mode, kind, selector.
    std::function<void(const QStringList& args)> RequisitionSlip;
    // PrintWardRequisitionSlipLayout2: key, ward name, collector, source, patient, order kind, filter.
    std::function<void(const QStringList& args)> RequisitionSlipLayout2;
    // PrintWardSummaryRequisition: key, ward name, order kind, collector, source, mode, kind.
    std::function<void(const QStringList& args)> SummaryRequisition;
    // RunTemplateReport of the undispensed list: its SQL, the values bound to it, mode and template id.
    std::function<void(const Sql& sql, const QVariantMap& params, const QString& mode, const QString& templateId)>
        UndispensedTemplate;
    // PrintUndispensedPatients: the message and the ward name.
    std::function<void(const QString& message, const QString& wardName)> UndispensedText;

    static TWardOralPrinter Default();
};

// What one dispensing call answered.
struct TWardDispensing
{
    QString SlipNo; // empty: nothing was dispensed
    QString Message; // the patients left undispensed and why; empty when all went through
};

class TWardOralDispensing
{
public:
    TWardOralDispensing(int wardId, const QString& wardName, const QString& orderKind, Database* db = nullptr);

    // SP_YF_BQYZFY for the stay (0: every patient of the ward) with the collector (-1: none), committed
    // ("COMMIT") when it answered a slip number. A database error reaches the caller, rolled back.
    TWardDispensing Dispense(qint64 stayId, int collectorNo) const;

    // The collector's identity when YF_BQLYYZ is "Y": a staff check against the ward, or with
    // YF_YFRYYXFHKFLYD "Y" a rights check that gives no staff number (-1, empty name). False when refused.
    bool IdentifyCollector(int& collectorNo, QString& collectorName) const;

    // The slips of the list (each number followed by "*") by YF_BQKFDDYHZ; summaryFlag "2" lets the mode
    // "M" print the summary once, after which it is "0".
    void PrintDispensedSlips(
        const QString& slipList, const QString& collectorName, const QString& mode, QString& summaryFlag) const;
    // The pending requests of a patient (empty stay: of the ward).
    void PrintPendingRequests(const QString& stayId, const QString& mode) const;
    // The patients a whole-ward run left: the template YF_KFFYWFYBRXXZDYID, or the text list when it is "N".
    void PrintUndispensed(const QString& message, const QString& mode) const;

    // The message in three pieces of at most 60 GBK bytes, never splitting a character; a missing piece is
    // a single blank, and what does not fit is left out.
    static QStringList UndispensedPieces(const QString& message);

    TWardOralPrinter Printer = TWardOralPrinter::Default();

private:
    int wardId_;
    QString wardName_;
    QString orderKind_;
    Database* db_;
};

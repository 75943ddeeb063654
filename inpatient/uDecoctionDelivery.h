#pragma once
// Delivery of finished decoctions without a window: the inpatient registration by ward, the outpatient
// registration, the reprint of registers, delivery labels with their print count, free labels and
// summary labels. The window hands over the rows it collected; the reports read their work lists through
// the module's own connection while the lists are still uncommitted.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A record of the query list as the delivery steps need it.
struct TDeliveryRecord
{
    QString JYDH00;
    QString BQBMBH;
    QString ID0000; // ward split, "0" for outpatient rows
    QString SYDJID; // registration number, empty when not registered
    QString SYDJSJ; // registration time, empty when not registered
    QString SYRQ00; // check date
};

// The page's edits of a record: whether it goes in full (SFQS00) and why it is not delivered (BZ0000).
struct TDeliveryNote
{
    QString JYDH00;
    QString SFQS00;
    QString BZ0000;
};

class TDecoctionDelivery
{
public:
    // Report number and the text after the print mode; by default the report wrappers with PrintMode.
    using Printer = std::function<void(int reportNo, const QString& params)>;
    explicit TDecoctionDelivery(Printer print = {});

    // The full-delivery wards: the dictionary "中药代煎_需要全送病区部门" under the login department.
    static QString FullDeliveryWards();

    // The notes of the records in one transaction, committed; a record that is gone raises "Update failed"
    // and a database error reaches the caller, either way with nothing kept.
    static void SaveNotes(const QList<TDeliveryNote>& notes);
    // Registers the selected inpatient records per ward and prints report 11 once per ward with
    // head + "|" + ward. True when something was registered and printed.
    bool RegisterInpatient(const QList<TDeliveryRecord>& selected, const QString& head) const;
    // Registers the given outpatient records under one number and prints report 10 with head + "|" + list id.
    // `collected` empty: "请先选择记录！"; `toRegister` empty: already registered.
    bool RegisterOutpatient(const QStringList& collected, const QStringList& toRegister, const QString& head) const;
    // Prints the registers of registered records again; registers nothing.
    void Reprint(const QList<TDeliveryRecord>& selected, bool inpatient, const QString& head) const;
    // Delivery labels of the records: the label rows, report 13, and the print count raised by one.
    void PrintDeliveryLabels(const QStringList& decoctionNos, const QString& labelFilter, const QString& kind) const;
    // As many free labels of one name as the count box holds, report 13.
    void PrintFreeLabels(const QString& countText) const;
    // Report 31 with the registration numbers of the records, each once in the order met.
    void PrintSummaryLabels(const QList<TDeliveryRecord>& selected) const;

private:
    // Work lists of the inpatient registers: one per ward of the records, report 11 for each; the lists
    // go again when the printing is done.
    void PrintWardRegisters(const QStringList& decoctionNos, const QStringList& wards, const QString& head) const;
    Printer print_;
};

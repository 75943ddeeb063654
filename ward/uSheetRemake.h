#pragma once
// The unit-dose sheet re-make window's work without widgets: its ward tree and lists, the print counter and
// the reprints of one sheet or of ticked sheets, the decoction fee of an herbal order and the move of
// lines to another tablet packing machine (or the outside dispensing machine).

#include "Sql.h"
#include "uUnitDose.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Query;

// Where the window prints and which outside systems it reaches; tests replace them.
struct TSheetRemakeOutside
{
    // Reports by number: 6 detail, 7 summary, 12 serial labels, 14/16 drug labels, 17 decoction labels,
    // 20 QR labels, 27 delivery label; the arguments in each report routine's order.
    std::function<void(int reportNo, const QStringList& args)> Report;
    std::function<void(const QString& sheet)> DecoctionLabelsForSheet;
    // The dispensing-machine manager exists, its inpatient events are on and it lists the login pharmacy.
    std::function<bool()> MachineTakesSheets;
    // Below 0 is a failure.
    std::function<int(const QString& sheet)> SendWardPackingEvent;
    std::function<void(const QString& sheet)> WriteFullIngredientInterface;
    std::function<void(const QString& sheet)> WriteDecoctionInterface;
    static TSheetRemakeOutside Default();
};

// The detail sheet's layout by the pharmacy's kind and the set's MXDYHZ; empty: no detail sheet.
QString RemakeDetailLayout(const QString& pharmacyKind, const QString& mxdyhz);
// The flag of the summary and serial labels: "1" for a department-dispensing sheet ("科室摆药"), or for a
// receiver that is no ward (BMXZ00 not "9") when YF_WBYKSZYBYDY is "Y"; otherwise "0".
QString RemakeSummaryFlag(const QString& conditionName, const QString& receiverKind);

// What the lists show: the pharmacy, the dates ('YYYYMMDD'), the ward of the lookup edit ("0" none), one
// patient's stay (empty: all), and the window's switches.
struct TRemakeFilter
{
    qint64 PharmacyNo = 0;
    QString From, To;
    QString LookupWard = QStringLiteral("0");
    QString PatientStay;
    QString NodeWard; // empty: the root node
    bool ShowReturns = false; // YF_BYDCZSFXSTYD "1"
    bool PerPatient = false;
    QString AdmixtureSets; // the IV-admixture sets left out (box 静配 shown and unticked); empty: none
    bool DecoctionHidden = false; // box 代煎 shown and unticked
};

struct TRemakeWard
{
    QString WardNo, Name, Count;
};

// The wards with sheets, ordered as the departments are.
QList<TRemakeWard> RemakeWards(const TRemakeFilter& filter);
// The sheet list (its tick column XZ0000 0) and the lines of a sheet (tick column FLAG00 0); the patient's
// lines only in patient mode.
void OpenRemakeSheets(Query* sheets, const TRemakeFilter& filter);
void OpenRemakeLines(Query* lines, const QString& sheet, const QString& patientStay);
// The distinct patients of the sheet's lines.
int RemakeLinePatients(const QString& sheet, const QString& patientStay);

// The current sheet and the choices of a reprint.
struct TRemakeSheet
{
    QString Number;
    QString ConditionName;
    QString Mxdyhz;
    QString ReceiverKind;
};
struct TReprintChoice
{
    bool Whole = true, Summary = true, Detail = false, Serial = false;
    QString PharmacyKind;
    QString SortValue = QStringLiteral("0");
    QString Mode; // the print mode: the host's or "V"
    QString HostMode;
    QStringList TickedLines; // YPQLPC of the ticked lines
    QString CurrentLineClass; // CZFLBH of the current line
};

class TSheetReprint
{
public:
    explicit TSheetReprint(const TSheetRemakeOutside& outside);

    // One sheet (整单) or its ticked lines: the warnings of a missing choice, the print counter, then the
    // detail, summary and serial labels and the delivery label. False when nothing was printed.
    bool ReprintSheet(const TRemakeSheet& sheet, const TReprintChoice& choice) const;
    // The ticked sheets (整单 only), each counted once, printed as one list.
    bool ReprintSheets(const QStringList& sheets, const TRemakeSheet& current, const TReprintChoice& choice) const;

    // The print counter rises before the print, so a preview left without printing counts too; each
    // count is committed at once.
    static void CountSheet(const QString& sheet);
    static void CountSheetsOfLines(const QStringList& lines);
    static void CountSheets(const QStringList& sheets);

private:
    TSheetRemakeOutside outside_;
};

// The decoction fee of an order.
struct TFeeAnswer
{
    QString Flag;
    QString Message;
};
// The fee charged and standing ("0" when none).
QString DecoctionFeeCharged(const QString& order);
// SP_YF_ZYDJSTF: "1" charge, "2" refund. A flag other than "1" is rolled back; a database error reaches
// the caller, rolled back.
TFeeAnswer RunDecoctionFee(const QString& opFlag, const QString& order, int operatorNo, qint64 deptNo);

// The move of ticked lines to a packing machine.
struct TMachineMove
{
    int Count = 0;
    bool HandedOver = false; // sent to the outside machine
    bool HandOverFailed = false; // its lines went back to manual
};
// Writes the machine number on the lines (or "a" while the sheet goes to the outside machine), commits,
// then hands the sheet over and settles "a" to "9" or, on a failure, "0". A database error reaches the
// caller with the unsettled work rolled back.
TMachineMove MoveToPackingMachine(
    const QStringList& lines, const QString& machine, const QString& sheet, const TSheetRemakeOutside& outside);

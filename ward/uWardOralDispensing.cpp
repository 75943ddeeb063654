/*
 * Runs the dispensing procedure for one ward, settles who collects the drugs, and turns slip
 * numbers and messages into print calls. Ward, order kind and database are fixed at construction,
 * so the methods take only what varies per call. The collector number filled by IdentifyCollector
 * is what Dispense expects, and the slip number and message Dispense answers are what the print
 * methods work from. Printing goes through the function members of Printer, so a caller can
 * redirect output without touching the choice of layout made here.
 */
#include "uWardOralDispensing.h"

#include "Database.h"
#include "GbkText.h"
#include "UnitYF_UserCheck.h"
#include "Unit_TplReport.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardSlipDispatch.h"
#include "uWardTextSlips.h"

using namespace Qt::StringLiterals;

TWardOralPrinter TWardOralPrinter::Default()
{
    TWardOralPrinter p;
    // The arguments are positional, so their order must match the routine's parameters.
    // QStringList::value gives an empty string for a missing position, so a list that is too short
    // prints blanks instead of failing.
    p.RequisitionSlip = [](const QStringList& a) {
        PrintWardRequisitionSlip(
            a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6), a.value(7), a.value(8));
    };
    p.RequisitionSlipLayout2 = [](const QStringList& a) {
        PrintWardRequisitionSlipLayout2(
            a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6));
    };
    p.SummaryRequisition = [](const QStringList& a) {
        PrintWardSummaryRequisition(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6));
    };
    p.UndispensedTemplate
        = [](const Sql& sql, const QVariantMap& params, const QString& mode, const QString& templateId) {
              RunTemplateReport(sql, mode, templateId, {}, {}, params);
          };
    p.UndispensedText
        = [](const QString& message, const QString& wardName) { PrintUndispensedPatients(message, wardName); };
    return p;
}

// A null db falls back to the shared HIS database, so db_ is settled before any method runs.
TWardOralDispensing::TWardOralDispensing(int wardId, const QString& wardName, const QString& orderKind, Database* db)
    : wardId_(wardId)
    , wardName_(wardName)
    , orderKind_(orderKind)
    , db_(db ? db : HisDatabase())
{ }

// The transaction is opened before the procedure object, so it outlives the call and covers
// everything the procedure writes. Leaving without Commit, by an exception or with an empty slip
// number, drops that work.
TWardDispensing TWardOralDispensing::Dispense(qint64 stayId, int collectorNo) const
{
    Transaction tx(db_);
    StoredProc proc(u"SP_YF_BQYZFY"_s, db_);
    proc.Prepare();
    proc.ParamByName(u"P_YPNM00"_s).SetAsString({});
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ParamByName(u"P_BQBMBH"_s).SetValue(wardId_);
    proc.ParamByName(u"P_ZYID00"_s).SetValue(stayId);
    proc.ParamByName(u"P_CLBZ00"_s).SetAsString(orderKind_);
    proc.ParamByName(u"P_HZBZ00"_s).SetAsString(u"1"_s);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"P_LYRBH0"_s).SetValue(collectorNo);
    proc.ExecProc();
    // Both answers are trimmed before the test below, so a slip number made up only of blanks
    // counts as nothing dispensed and is not committed.
    TWardDispensing result {
        proc.ParamByName(u"P_CKDH00"_s).AsString().trimmed(), proc.ParamByName(u"P_MESSAGE"_s).AsString().trimmed()};
    // Nothing dispensed holds nothing to keep.
    if (!result.SlipNo.isEmpty())
        tx.Commit();
    return result;
}

bool TWardOralDispensing::IdentifyCollector(int& collectorNo, QString& collectorName) const
{
    // The outputs are reset before any setting is read, so values left from an earlier collector
    // cannot reach the next run. With the check switched off the method returns true with -1 and
    // an empty name.
    collectorNo = -1;
    collectorName.clear();
    if (GetSysParam(u"YF_BQLYYZ"_s, u"N"_s) != u"Y"_s)
        return true;
    if (GetSysParam(u"YF_YFRYYXFHKFLYD"_s, u"N"_s) == u"Y"_s)
        return VerifySystemRight(u"身份验证"_s, u"领药人"_s, QString());
    return VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, QString::number(wardId_), collectorNo, collectorName);
}

void TWardOralDispensing::PrintDispensedSlips(
    const QString& slipList, const QString& collectorName, const QString& mode, QString& summaryFlag) const
{
    const QString style = GetSysParam(u"YF_BQKFDDYHZ"_s, u"N"_s);
    const QString layout = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    // Empty parts are skipped because each number carries its own "*": "A1*A2*" gives A1 and A2,
    // without a third empty slip. A style other than N, Y, D or M prints nothing.
    for (const QString& slip : slipList.split(u'*', Qt::SkipEmptyParts)) {
        auto perPatient = [&](bool ownLayoutAllowed) {
            // The second layout takes no print mode, so mode has no effect on slips printed this
            // way. Style M passes false and keeps the standard slip whatever the layout setting
            // says.
            if (ownLayoutAllowed && (layout == u"4"_s || layout == u"6"_s || layout == u"18"_s))
                Printer.RequisitionSlipLayout2(
                    {slip, wardName_, collectorName, u"0"_s, QString(), orderKind_, u"-1"_s});
            else
                Printer.RequisitionSlip(
                    {slip, wardName_, collectorName, u"0"_s, QString(), orderKind_, mode, u"0"_s, u"1"_s});
        };
        auto summary = [&] {
            Printer.SummaryRequisition({slip, wardName_, orderKind_, QString(), u"3"_s, mode, u"0"_s});
        };
        if (style == u"N"_s) {
            perPatient(true);
        } else if (style == u"Y"_s) {
            summary();
        } else if (style == u"D"_s) {
            perPatient(true);
            summary();
        } else if (style == u"M"_s) {
            perPatient(false);
            // The flag belongs to the caller and is cleared inside the loop. With "2" and
            // "A1*A2*", A1 gets the patient slip and the summary, A2 the patient slip alone.
            if (summaryFlag == u"2"_s) {
                summary();
                summaryFlag = u"0"_s;
            }
        }
    }
}

void TWardOralDispensing::PrintPendingRequests(const QString& stayId, const QString& mode) const
{
    // Here the key is the ward number, not a slip number; source "2" goes with it, where dispensed
    // slips pass "0".
    Printer.RequisitionSlip(
        {QString::number(wardId_), wardName_, QString(), u"2"_s, stayId, orderKind_, mode, u"0"_s, u"1"_s});
}

void TWardOralDispensing::PrintUndispensed(const QString& message, const QString& mode) const
{
    const QString templateId = GetSysParam(u"YF_KFFYWFYBRXXZDYID"_s, u"N"_s);
    if (templateId == u"N"_s) {
        Printer.UndispensedText(message, wardName_);
        return;
    }
    // The ward name and the pieces are values of the report, never part of its text.
    const QStringList pieces = UndispensedPieces(message);
    // The cast width of 60 matches pieceBytes in UndispensedPieces; change the two together.
    // Blanks stand in for empty values because Oracle treats an empty string as NULL.
    Printer.UndispensedTemplate(
        u"select cast(:BQBMMC as varchar2(100)) BQBMMC,cast(:WFYXX0 as varchar2(60)) WFYXX0,"
        "cast(:WFYXX1 as varchar2(60)) WFYXX1,cast(:WFYXX2 as varchar2(60)) WFYXX2 from dual"_sql,
        {{u"BQBMMC"_s, wardName_.isEmpty() ? u" "_s : wardName_}, {u"WFYXX0"_s, pieces.value(0)},
            {u"WFYXX1"_s, pieces.value(1)}, {u"WFYXX2"_s, pieces.value(2)}},
        mode, templateId);
}

QStringList TWardOralDispensing::UndispensedPieces(const QString& message)
{
    constexpr int pieceBytes = 60;
    QStringList pieces(3);
    int piece = 0, bytes = 0;
    for (int i = 0; i < message.size() && piece < 3;) {
        // A surrogate pair is one character.
        const int width = message.at(i).isHighSurrogate() && i + 1 < message.size() ? 2 : 1;
        const QString character = message.mid(i, width);
        const int size = int(ToGbk(character).size());
        // The character that does not fit is retried in the next piece, since i has not advanced.
        // After 59 single-byte characters a two-byte one would make 61, so it opens the next piece
        // and this one stays at 59 bytes. The loop stops once the third piece is full.
        if (bytes + size > pieceBytes) {
            ++piece;
            bytes = 0;
            continue;
        }
        pieces[piece] += character;
        bytes += size;
        i += width;
    }
    for (QString& p : pieces)
        if (p.isEmpty())
            p = u" "_s;
    return pieces;
}

// Write blocks end through the transaction object: no "Commit"/"Rollback" statement text is run by hand,
// and no database transaction is begun or ended past it, in the module's folders and the host. The text
// passed to the object is kept only where a caller or a peer observes that very text; those places are
// listed here.

#include "TestPaths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList kFolders {QStringLiteral("frame"), QStringLiteral("controls"), QStringLiteral("printing"),
    QStringLiteral("interfaces"), QStringLiteral("dispensing"), QStringLiteral("outpatient"), QStringLiteral("ward"),
    QStringLiteral("inpatient"), QStringLiteral("store"), QStringLiteral("stockcontrol"), QStringLiteral("host")};

// Files that pass a statement text of their own to the transaction object: the text is what a peer or a
// test observes.
const QSet<QString> kTextPassedOn {
    QStringLiteral("controls/uWardDeposits.cpp"),
    QStringLiteral("dispensing/UnitYF_CFTHJM.cpp"),
    QStringLiteral("dispensing/uPrepaidRefund.cpp"),
    QStringLiteral("dispensing/uPrepaidRefund.h"),
    QStringLiteral("dispensing/uPrescriptionPricing.cpp"),
    QStringLiteral("dispensing/uPrescriptionReview.cpp"),
    QStringLiteral("dispensing/uPrescriptionWrites.cpp"),
    QStringLiteral("dispensing/uPricingFormBase.cpp"),
    QStringLiteral("dispensing/uPricingShared.cpp"),
    QStringLiteral("dispensing/uReturnOrder.cpp"),
    QStringLiteral("dispensing/uReturnReview.cpp"),
    QStringLiteral("frame/UnitDLL_Action_YF_QPNV.cpp"),
    QStringLiteral("frame/uDLLDM.cpp"),
    QStringLiteral("frame/uGridHelpers.cpp"),
    QStringLiteral("frame/uHisPubClass.cpp"),
    QStringLiteral("frame/uStockPeriodOperations.cpp"),
    QStringLiteral("inpatient/uDecoctionPrints.cpp"),
    QStringLiteral("inpatient/uInpatientDispensing.cpp"),
    QStringLiteral("interfaces/uCAManager.cpp"),
    QStringLiteral("interfaces/uICKManager.cpp"),
    QStringLiteral("interfaces/uKVBPTJKManager.cpp"),
    QStringLiteral("interfaces/uPassClient.cpp"),
    QStringLiteral("interfaces/uXYBJKPTManager.cpp"),
    QStringLiteral("outpatient/UnitYF_KSCFMX.cpp"),
    QStringLiteral("outpatient/UnitYF_LZCFSH.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFDTTY.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFFH.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFGJ.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFGJ_Diagnoses.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFTYKD.cpp"),
    QStringLiteral("outpatient/UnitYF_MZCFXG.cpp"),
    QStringLiteral("outpatient/UnitYF_MZDMCFGJ.cpp"),
    QStringLiteral("outpatient/UnitYF_MZLSCFGJ.cpp"),
    QStringLiteral("outpatient/UnitYF_WBCFCX.cpp"),
    QStringLiteral("outpatient/uCirculatedPrescriptions.cpp"),
    QStringLiteral("outpatient/uDeptCollection.cpp"),
    QStringLiteral("outpatient/uExternalPrescriptions.cpp"),
    QStringLiteral("outpatient/uOutpatientPrescription.cpp"),
    QStringLiteral("outpatient/uPrescriptionMaintenance.cpp"),
    QStringLiteral("outpatient/uPricingChecks.cpp"),
    QStringLiteral("printing/uYFPubFunctionLinks.cpp"),
    QStringLiteral("stockcontrol/UnitYF_KSQLGL.cpp"),
    QStringLiteral("stockcontrol/UnitYK_YPPDGL.cpp"),
    QStringLiteral("stockcontrol/uCountEntry.cpp"),
    QStringLiteral("stockcontrol/uDepartmentRequisitions.cpp"),
    QStringLiteral("stockcontrol/uDeptBorrowing.cpp"),
    QStringLiteral("stockcontrol/uRequisitionTemplates.cpp"),
    QStringLiteral("stockcontrol/uStockAlarm.cpp"),
    QStringLiteral("stockcontrol/uStockCounts.cpp"),
    QStringLiteral("store/uDepartmentReturns.cpp"),
    QStringLiteral("store/uLosses.cpp"),
    QStringLiteral("store/uRequisitions.cpp"),
    QStringLiteral("store/uStockInBooking.cpp"),
    QStringLiteral("store/uStoreConfirmation.cpp"),
    QStringLiteral("store/uStoreReturns.cpp"),
    QStringLiteral("store/uTrialWriteOffs.cpp"),
    QStringLiteral("ward/uConditionSets.cpp"),
    QStringLiteral("ward/uOrderReview.cpp"),
    QStringLiteral("ward/uSheetSteps.cpp"),
    QStringLiteral("ward/uUnitDoseRun.cpp"),
    QStringLiteral("ward/uWardCollection.cpp"),
    QStringLiteral("ward/uWardReturns.cpp"),
};

// Files that end the connection's whole work past the transaction object, and why.
const QSet<QString> kEndsAllWork {
    // A failed statement undoes the work it joined before its box shows, so no row stays locked while the box
    // waits; the caller's scope is aborted right after.
    QStringLiteral("frame/uDLLDM.cpp"),
};

struct Finding
{
    QString place;
    QString line;
};

// Every line of the folders' C++ sources that breaks a rule, as "file:line".
std::vector<Finding> Scan(const QString& root, QStringList* textPlaces)
{
    static const QRegularExpression text(QStringLiteral(R"re(u?"\s*(commit|rollback)(\s+work)?\s*;?\s*"_sql)re"),
        QRegularExpression::CaseInsensitiveOption);
    // The text is an argument of a transaction's Commit/Rollback, or of a routine that hands it to one.
    static const QRegularExpression passed(QStringLiteral(R"re((^|\W)(Commit|Rollback)\w*\([^()]*$)re"));
    static const QRegularExpression direct(QStringLiteral(R"re(StartTransaction\(|->\s*(Commit|Rollback)\(\s*\))re"));
    std::vector<Finding> found;
    for (const QString& folder : kFolders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                const QString place = relative + u':' + QString::number(i + 1);
                auto m = text.globalMatch(line);
                while (m.hasNext()) {
                    const auto hit = m.next();
                    if (!passed.match(line.left(hit.capturedStart())).hasMatch())
                        found.push_back({place, line.trimmed()});
                    else if (!kTextPassedOn.contains(relative))
                        textPlaces->append(place);
                }
                if (direct.match(line).hasMatch() && !kEndsAllWork.contains(relative))
                    found.push_back({place, line.trimmed()});
            }
        }
    }
    return found;
}

TEST(TransactionText, WriteBlocksEndOnlyThroughTheTransactionObject)
{
    QStringList unlisted;
    const std::vector<Finding> found = Scan(yftest::SourceDir(), &unlisted);
    for (const Finding& f : found)
        ADD_FAILURE() << f.place.toStdString() << ": runs a transaction statement by hand: " << f.line.toStdString();
    for (const QString& place : unlisted)
        ADD_FAILURE() << place.toStdString() << ": passes its own text to the transaction object but is not listed";
}

// The scan itself finds what it is meant to find, and passes what is allowed.
TEST(TransactionText, TheScanSeesEachWayOfEndingByHand)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("outpatient/sub")));
    QFile file(root.filePath(QStringLiteral("outpatient/sub/Unit.cpp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ExecSQLOnNewQuery(u\"COMMIT\"_sql);\n" // 1 by hand
               "q.SetSQL(u\" RollBack; \"_sql);\n" // 2 by hand
               "HisDatabase()->Commit();\n" // 3 the database itself
               "db.StartTransaction();\n" // 4
               "tx.Commit();\n" // through the object
               "tx.Rollback(u\"RollBack\"_sql);\n" // 6 a text passed on, not listed
               "Tag(request, u\"COMMIT\"_s, u\"Y\"_s);\n" // a tag of a message, no statement
               "auto s = u\"commit_log\"_sql;\n"); // another word
    file.close();
    QStringList unlisted;
    QStringList places;
    for (const Finding& f : Scan(root.path(), &unlisted))
        places.append(f.place);
    EXPECT_EQ(places,
        (QStringList {QStringLiteral("outpatient/sub/Unit.cpp:1"), QStringLiteral("outpatient/sub/Unit.cpp:2"),
            QStringLiteral("outpatient/sub/Unit.cpp:3"), QStringLiteral("outpatient/sub/Unit.cpp:4")}));
    EXPECT_EQ(unlisted, QStringList {QStringLiteral("outpatient/sub/Unit.cpp:6")});
}

} // namespace

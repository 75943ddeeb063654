/*
 * Fills the department and patient tree of a return window, turns the chosen node and dates into
 * query conditions, and shows a patient in the panel's fields. Each node carries a TNodeTYDHInfo,
 * which NodeInfo hands back when a node is picked. The selects come from the caller in a
 * TReturnTreeSql, so one fill routine serves different trees.
 */
#include "uWardReturnTree.h"

#include "uAmountColumns.h"

#include "TreeView.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

#include <QDate>
#include <QLineEdit>

using namespace Qt::StringLiterals;

void FillReturnTree(TTreeView* tree, const QString& rootBed, const TReturnTreeSql& sql, const QString& nameField,
    const QString& bedField, bool bedInRecord)
{
    // Opened before the tree is cleared, so if this query raises, the old nodes are still there.
    const std::unique_ptr<Query> departmentRows = OpenNewQuery(sql.Departments, sql.Values);
    Query& departments = *departmentRows;
    tree->BeginUpdate();
    tree->Clear();
    TNodeTYDHInfo root {CurDeptName, u"0"_s, u"0"_s, u"1"_s, rootBed};
    TTreeNode* first = tree->AddChild(nullptr, CurDeptName, root);
    for (departments.First(); !departments.Eof(); departments.Next()) {
        const QString name = departments.FieldByName(u"BMMC00"_s).AsString().trimmed();
        const QString dept = departments.FieldByName(u"BMBH00"_s).AsString().trimmed();
        // Departments stand beside the root node, not under it. The fourth value gives the level:
        // "1" for the root, "2" for a department, "3" for a patient.
        TTreeNode* node = tree->AddSibling(first, name, TNodeTYDHInfo {name, dept, u"0"_s, u"2"_s, rootBed});
        // A fresh copy for each department, with its number added under DeptParam; the patient
        // select thus runs once per department.
        QVariantMap values = sql.PatientValues;
        values[sql.DeptParam] = dept;
        const std::unique_ptr<Query> p = OpenNewQuery(sql.Patients, values);
        for (p->First(); !p->Eof(); p->Next()) {
            const QString bed = p->FieldByName(bedField).AsString().trimmed();
            const QString text = bed + u' ' + p->FieldByName(nameField).AsString().trimmed() + u' '
                + p->FieldByName(u"ZYH000"_s).AsString().trimmed();
            // The bed is always in the node's text, but enters the record only with bedInRecord.
            tree->AddChild(node, text,
                TNodeTYDHInfo {name, dept, p->FieldByName(u"ZYID00"_s).AsString().trimmed(), u"3"_s,
                    bedInRecord ? bed : QString()});
        }
    }
    tree->EndUpdate();
}

TReturnTreeSql WholeWardTreeSql(const QVariant& wardNo)
{
    // The first select finds just the given ward, so the tree gets at most that ward's node and
    // its patients.
    return {u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMBH00=:BMBH00 "_sql, {{u"BMBH00"_s, wardNo}},
        u"SELECT C.ZYID00,C.XM0000,C.RYCWH0,C.ZYH000 FROM ZY_BRXXB0 C  "
        "WHERE C.DQBQ00=:BQBMBH AND C.BRZT00 LIKE '2%' ORDER BY RYCWH0 "_sql,
        {}};
}

TNodeTYDHInfo NodeInfo(TTreeNode* node)
{
    // No node, or a node without a record, gives a default record bearing the current department's
    // name, so callers need no null test.
    if (node)
        if (const auto* info = node->DataAs<TNodeTYDHInfo>())
            return *info;
    TNodeTYDHInfo root;
    root.Name = CurDeptName;
    return root;
}

void ReturnDateRange(const QDate& from, const QDate& to, QString& start, QString& end)
{
    start = from.toString(u"yyyyMMdd"_s);
    end = to.toString(u"yyyyMMdd"_s);
    // In yyyyMMdd form text order is date order, so dates entered the wrong way round are simply
    // exchanged.
    if (end < start)
        std::swap(start, end);
}

Sql ReturnTreeValues(const QString& mode, const QString& key, const QDate& from, const QDate& to, QVariantMap& params)
{
    QString start, end;
    ReturnDateRange(from, to, start, end);
    params = {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}};
    // Modes "2" and "5" take key as a stay, "3" and "6" as a patient; other modes ignore it and
    // add no condition. The caller's select must use the aliases A and C.
    if (mode == u"2"_s || mode == u"5"_s) {
        params[u"ZYID00"_s] = key;
        return u" AND A.ZYID00=:ZYID00  "_sql;
    }
    if (mode == u"3"_s || mode == u"6"_s) {
        params[u"BRID00"_s] = key;
        return u" AND C.BRID00=:BRID00  "_sql;
    }
    return {};
}

void ShowReturnPatient(const QList<QLineEdit*>& fields, const QString& stayId, bool admixtureView)
{
    // Clearing comes first, so a stay of 0 or one that is not found leaves a blank panel and not
    // the previous patient.
    for (QLineEdit* f : fields)
        f->clear();
    if (stayId.toDouble() <= 0)
        return;
    // Both views are read with the same column names, so the loop below serves either.
    const Sql sql = admixtureView
        ? u"SELECT X.ZYH000,X.XM0000,X.XB0000,X.RYCWH0,X.KYJE00,X.ZDMC00,X.SXYSXM,X.NL0000,X.BRZJBH,X.ICKH00,X.FBXX00 "
          " FROM  VW_JP_ZYBRXX X where X.ZYID00=:ZYID00"_sql
        : u"SELECT X.ZYH000,X.XM0000,X.XB0000,X.RYCWH0,X.KYJE00,X.ZDMC00,X.SXYSXM,X.NL0000,X.BRZJBH,X.ICKH00,X.FBXX00 "
          " FROM  VW_YF_ZYBRXX X where X.ZYID00=:ZYID00"_sql;
    auto q = OpenNewQuery(sql, {{u"ZYID00"_s, stayId}});
    if (q->IsEmpty())
        return;
    const QStringList names {u"ICKH00"_s, u"XM0000"_s, u"XB0000"_s, u"NL0000"_s, u"FBXX00"_s, u"KYJE00"_s, u"ZYH000"_s,
        u"SXYSXM"_s, u"ZDMC00"_s, u"RYCWH0"_s};
    // Fields and names are paired by index, stopping at the shorter list.
    for (int i = 0; i < fields.size() && i < names.size(); ++i) {
        const QString text = q->FieldByName(names[i]).AsString().trimmed();
        // The sex is kept as a code; a view giving the word already keeps it.
        const bool sexCode = names[i] == u"XB0000"_s && (text == u"1"_s || text == u"2"_s);
        // A sex of "1" or "2" goes through GetSexText, a money column through CentsText, and other
        // text is shown as it came.
        fields[i]->setText(sexCode ? GetSexText(text) : IsMoneyField(names[i]) ? CentsText(text) : text);
    }
}

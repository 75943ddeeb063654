#include "uPrescriptionMaintenance.h"

#include "DataGrid.h"
#include "Database.h"
#include "uDLLDM.h"
#include "uHisPrivate.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

TCodeListEditor::TCodeListEditor(QWidget* parent, const QList<QPair<QString, QString>>& codes)
    : QWidget(parent)
{
    Combo = new QComboBox(this);
    Combo->setObjectName(u"CodeListCombo"_s);
    for (const auto& [code, text] : codes)
        Combo->addItem(text, code);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Combo);
    setFocusProxy(Combo);
}

QString TCodeListEditor::Code() const
{
    return Combo->currentData().toString();
}

void TCodeListEditor::SetCode(const QString& code)
{
    const int at = Combo->findData(code.trimmed());
    if (at >= 0)
        Combo->setCurrentIndex(at);
}

const QList<QPair<QString, QString>>& LineFlagNames()
{
    static const QList<QPair<QString, QString>> names {{u"0"_s, u"正常"_s}, {u"1"_s, u"错误"_s}, {u"2"_s, u"缺药"_s},
        {u"3"_s, u"缺钱"_s}, {u"4"_s, u"其他"_s}};
    return names;
}

const QList<QPair<QString, QString>>& PrescriptionStateNames()
{
    static const QList<QPair<QString, QString>> names {
        {u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"4"_s, u"未审核"_s}};
    return names;
}

const QList<QPair<QString, QString>>& InsuranceClassNames()
{
    static const QList<QPair<QString, QString>> names {
        {u"4"_s, u"甲类"_s}, {u"5"_s, u"乙类"_s}, {u"6"_s, u"民族"_s}, {u"7"_s, u"非医保"_s}};
    return names;
}

namespace {

QString NameOfCode(const QList<QPair<QString, QString>>& names, const QString& code)
{
    for (const auto& [c, text] : names)
        if (c == code.trimmed())
            return text;
    return code;
}

struct ColumnDef
{
    const char16_t* field;
    const char16_t* caption;
    int width;
};

} // namespace

void BuildPrescriptionListColumns(TDBGridEh* grid, Query* list)
{
    const ColumnDef columns[] = {{u"CFLSH0", u"处方号", 100}, {u"GHH000", u"挂号号", 110}, {u"BRXM00", u"姓名", 70},
        {u"XB0000", u"性别", 40}, {u"NL0000", u"年龄", 50}, {u"YSXM00", u"医生", 70}, {u"GHKSMC", u"科室", 80},
        {u"SRRQ00", u"开方日期", 80}, {u"JZRQ00", u"记账日期", 80}, {u"CFZT00", u"状态", 60},
        {u"DJH000", u"单据号", 100}, {u"ZYTS00", u"贴数", 40}, {u"ZYDJS0", u"代煎数", 50},
        {u"CFZJE0", u"金额", 70}, {u"LRY000", u"录入员", 70}};
    for (const ColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        grid->AddColumn(grid->objectName() + field, field, QString::fromUtf16(c.caption), c.width);
    }
    grid->ColumnByField(u"GHH000"_s)->FooterKind = TFooterKind::Count;
    TGridColumn* amount = grid->ColumnByField(u"CFZJE0"_s);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    grid->SetFooterVisible(true);
    grid->SetTitleSort(TTitleSort::Markers);
    grid->SetDataSet(list);
    // States by name ('5' as its code); dates as dates.
    grid->OnGetContentStyle = [grid, list](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = grid->Column(column)->FieldName();
        if (field != u"CFZT00"_s && field != u"SRRQ00"_s && field != u"JZRQ00"_s)
            return {};
        const int index = list->FieldIndex(field);
        const QString text = index < 0 ? QString() : list->AsStringAt(record, index);
        if (field == u"CFZT00"_s)
            return NameOfCode(PrescriptionStateNames(), text);
        return text.isEmpty() ? QVariant() : QVariant(FormatDateText(text, u"0"_s));
    };
}

void BuildPrescriptionLineColumns(TDBGridEh* grid, Query* lines, bool depositColumns)
{
    QList<ColumnDef> columns {{u"THBZ00", u"标志", 50}, {u"YPMC00", u"药品名称", 160}, {u"YPGG00", u"规格", 90},
        {u"CSL000", u"剂量", 50}, {u"JLDW00", u"单位", 40}, {u"PCMC00", u"频次", 50}, {u"YYFF00", u"用法", 90},
        {u"YPZSL0", u"数量", 50}};
    if (depositColumns)
        columns << ColumnDef {u"SJSL00", u"实际数量", 60} << ColumnDef {u"JYSL00", u"寄药数", 50};
    columns << ColumnDef {u"CFDW00", u"单位", 40} << ColumnDef {u"LSDJ00", u"单价", 60}
            << ColumnDef {u"C_YPJE", u"金额", 70} << ColumnDef {u"ZB0000", u"组别", 40}
            << ColumnDef {u"YBLB00", u"医保类别", 60} << ColumnDef {u"ZFBL00", u"自付比率", 50};
    for (const ColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        TGridColumn* column = grid->AddColumn(grid->objectName() + field, field, QString::fromUtf16(c.caption), c.width);
        column->ReadOnly = field != u"THBZ00"_s;
    }
    if (depositColumns)
        grid->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    grid->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    TGridColumn* amount = grid->ColumnByField(u"C_YPJE"_s);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    grid->ColumnByField(u"THBZ00"_s)->EditorFactory = [](QWidget* parent) -> QWidget* {
        return new TCodeListEditor(parent, LineFlagNames());
    };
    grid->SetFooterVisible(true);
    grid->SetDataSet(lines);
    grid->SetStripes(true);
    grid->OnGetContentStyle = [grid, lines](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = grid->Column(column)->FieldName();
        if (field != u"THBZ00"_s && field != u"YBLB00"_s)
            return {};
        const int index = lines->FieldIndex(field);
        const QString code = index < 0 ? QString() : lines->AsStringAt(record, index);
        return NameOfCode(field == u"THBZ00"_s ? LineFlagNames() : InsuranceClassNames(), code);
    };
    // Lines of insured drugs in green.
    grid->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const int f = q.FieldIndex(u"YBLB00"_s);
        if (f >= 0 && !q.IsNullAt(record, f) && q.AsStringAt(record, f) != u"7"_s)
            return 0x00C000;
        return std::nullopt;
    });
}

void OpenMaintenanceLines(Query* lines, const QString& number)
{
    ReopenQueryByParam(lines,
        u"select M.CFID00, M.THBZ00, M.YPNM00, M.YPMC00, M.YPGG00, M.LSDJ00, M.YPZSL0, M.CFDW00, M.CSL000, M.JLDW00,"
        u" M.PCMC00, trim(concat(trim(M.YFSMMC), trim(M.YPYFMC), trim(M.ZJYFMC), trim(M.XMYFMC))) YYFF00,"
        u" M.YYSJ00, M.ZQCD00, M.YYSJDW, M.ZB0000, M.YBLB00, M.ZFBL00, M.JYSL00,"
        u" M.YPZSL0 - coalesce(M.JYSL00, 0) SJSL00, cast(null as numeric) C_YPJE"
        u" from YF_MZCFMX M where M.CFLSH0 = :CFLSH0 and M.SFZBY0 = 'N' order by M.ZB0000, M.CFID00"_sql,
        u"CFLSH0"_s, number);
    if (!lines->Active())
        return;
    lines->DisableControls();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        try {
            const Currency product = Currency::FromDouble(
                lines->FieldByName(u"YPZSL0"_s).AsFloat() * lines->FieldByName(u"LSDJ00"_s).AsFloat());
            lines->FieldByName(u"C_YPJE"_s).SetAsFloat(RoundAmount(RxLineRoundMode, RxLineAmountDigits, product).ToDouble());
        } catch (const std::exception&) {
            lines->FieldByName(u"C_YPJE"_s).Clear();
        }
        lines->Post();
    }
    lines->First();
    lines->EnableControls();
}

void GiveBackTakenOverLines(const QString& number, const QString& source)
{
    HisDatabase()->Execute(u"UPDATE YF_MZCFMX A SET CXBZ00='Z' WHERE A.CFLSH0 = :BCCFH0 AND A.CXBZ00='+'"
                           u" AND A.YPNM00 IN (SELECT B.YPNM00 FROM YF_MZCFMX B WHERE B.CFLSH0 = :CFLSH0)"_sql,
        {{u"BCCFH0"_s, source.trimmed()}, {u"CFLSH0"_s, number}});
}

bool DeleteUnchargedPrescription(const QString& number)
{
    const QVariantMap params {{u"CFLSH0"_s, number}};
    if (HisDatabase()->Execute(u"DELETE FROM YF_MZCF00 WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4')"_sql, params) == 0)
        return false;
    HisDatabase()->Execute(u"DELETE FROM YF_MZCFMX WHERE CFLSH0 = :CFLSH0"_sql, params);
    return true;
}

bool VoidUnchargedPrescription(const QString& number, bool alsoState5)
{
    const QVariantMap params {{u"CFLSH0"_s, number}};
    const Sql sql = alsoState5 ? u"UPDATE YF_MZCF00 SET CFZT00='3' WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4','5')"_sql
                               : u"UPDATE YF_MZCF00 SET CFZT00='3' WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4')"_sql;
    return HisDatabase()->Execute(sql, params) > 0;
}

void ReportFailedWrite(const QString& detail)
{
    ExecStatement(u"Rollback"_sql);
    ShowErrorDetail(u"错误\r\n操作失败,可能该处方已被处理了."_s, detail);
}

TGuardedWrite RunGuardedWrite(const std::function<bool()>& write)
{
    try {
        if (!write()) {
            ReportFailedWrite({});
            return TGuardedWrite::NothingChanged;
        }
        ExecStatement(u"Commit"_sql);
    } catch (const DbError& e) {
        ReportFailedWrite(e.Message());
        return TGuardedWrite::Failed;
    }
    return TGuardedWrite::Done;
}

bool ShowGuardedWrite(TGuardedWrite outcome, const QString& doneMessage)
{
    if (outcome == TGuardedWrite::Done)
        ShowMsg(doneMessage);
    return outcome != TGuardedWrite::Failed;
}

bool MayVoidOrDeleteCharged(bool charged, const QString& verb)
{
    if (!charged)
        return true;
    ShowError(u"该处方已记账,不能"_s + verb + u"."_s);
    return false;
}

bool MayVoidOrDeleteEntered(double total, const QString& entrySource, const QString& verb)
{
    const QString source = entrySource.trimmed();
    if (total <= 0 || source == u"1"_s || source == u"2"_s)
        return true;
    ShowError(u"该处方应由医生处理,不能在此"_s + verb + u"."_s);
    return false;
}

TGuardedWrite DeleteGivingBack(const QString& number, const QString& followed)
{
    return RunGuardedWrite([&] {
        if (!followed.isEmpty())
            GiveBackTakenOverLines(number, followed);
        return DeleteUnchargedPrescription(number);
    });
}

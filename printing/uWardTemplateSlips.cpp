/*
 * Builds the master and detail SQL of the ward slips, medication cards and deposit or borrowing
 * slips and runs it through the template report engine. Keys and other run-time values are bound
 * as parameters, while the SQL itself is joined from fixed pieces. Where the detail depends on the
 * current master row, a callback adds that row's fields to the keys. The injection slip is
 * assembled in layers: the lines of a section, then its heading and total, then all sections with
 * closing rows, sorted by ORD0.
 */
#include "uWardTemplateSlips.h"

#include "Database.h"
#include "Unit_TplReport.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

// The per-row values a detail statement is opened with: the named fields of the master row.
std::function<QVariantMap(Query&)> RowValues(const QVariantMap& fixed, const QStringList& fields)
{
    // The lambda holds its own copies, so it stays usable after the caller's maps have gone. A row
    // field with the same name as a fixed key replaces that key's value.
    return [fixed, fields](Query& master) {
        QVariantMap values = fixed;
        for (const QString& name : fields)
            values[name] = master.FieldByName(name).AsString();
        return values;
    };
}

// Return lines only (Kind "1"), no return lines (Kind "2"), or all.
Sql ReturnCondition(const QString& kind)
{
    // Each condition begins with AND and leaves CXBZ00 unqualified, so it must be appended to an
    // existing WHERE clause over a source where that column name is unambiguous.
    if (kind == u"1"_s)
        return u" AND CXBZ00='-'"_sql;
    if (kind == u"2"_s)
        return u" AND CXBZ00<>'-'"_sql;
    return {};
}

// A list of keys as given by the forms ("1,2,3" or "'A','B'") as one bound text, items separated by
// the unit separator (chr(31)) so that no key can end the list early.
QString KeyList(const QString& keys)
{
    QStringList items;
    for (QString item : keys.split(u',')) {
        item = item.trimmed();
        // Quotes come off only as a pair, and the inside is trimmed again; the size test keeps a
        // single quote character from counting as both ends. For example 1, ' A ',, gives the two
        // items 1 and A, the empty ones being dropped below.
        if (item.size() >= 2 && item.startsWith(u'\'') && item.endsWith(u'\''))
            item = item.mid(1, item.size() - 2).trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items.join(QChar(31));
}

// The injection collection slip of a stock-out document

struct TInjectionSection
{
    Sql kind; // LX0000
    Sql order; // first ORD0 of the section
    Sql heading;
    Sql lines;
};

// kind is used directly as the index, so it must be 0, 1 or 2.
const TInjectionSection& Section(int kind)
{
    // The line conditions exclude each other: GZDJ00 '1' goes to section 1 whatever DXSYBZ says,
    // and only GZDJ00 '0' is split by DXSYBZ. No line is therefore counted in two sections. The
    // orders 0, 10 and 20 leave room for the +1 and +2 that SectionRows adds.
    static const TInjectionSection sections[3] = {
        {u"0"_sql, u"0"_sql, u"'普通针剂汇总'"_sql, u"D.DXSYBZ='0' AND X.GZDJ00='0'"_sql},
        {u"1"_sql, u"10"_sql, u"'贵重药品汇总'"_sql, u"X.GZDJ00='1'"_sql},
        {u"2"_sql, u"20"_sql, u"'大输液汇总'"_sql, u"D.DXSYBZ='1' AND X.GZDJ00='0'"_sql},
    };
    return sections[kind];
}

// The section's lines grouped by drug, name and price, with the quantity already back on the ward's
// deposit and pickup documents that name this stock-out document.
Sql SectionLines(const TInjectionSection& s)
{
    // Whoever runs the finished statement must bind :CKDH00, :CKDH00T and :YFBMBH. CKDH00T is the
    // trimmed number because it is compared with a trimmed BZ0000. NVL gives 0 for a drug with
    // nothing back; a null there would make the net quantity and amount null as well.
    return u"SELECT trim(C.YPMC00)::varchar2||'/'||trim(C.YPGG00)::varchar2 as YPMC00,C.LSDJ00,sum(C.CKSL00) CKSL00,"
           "TRIM(C.CKDW00) CKDW00,"
           "NVL((SELECT SUM(J.JCSL00) JCSL00 FROM YF_KSJY00 K,YF_KSJYMX J WHERE K.JYDH00=J.JYDH00"
           " AND J.YPNM00=C.YPNM00 AND Trim(K.BZ0000)=:CKDH00T),0) JCSL00"
           " FROM YF_YPCKMX C,BM_YD0000 D,YF_YPKCXX X"
           " WHERE C.CKDH00=:CKDH00 AND D.YPNM00=C.YPNM00 AND X.YFBMBH=:YFBMBH AND X.YPNM00=C.YPNM00 AND "_sql
        + s.lines + u" GROUP BY C.YPNM00,C.YPMC00,C.YPGG00,C.LSDJ00,C.CKDW00"_sql;
}

// Heading, items and total of a section; nothing at all when the document has no line of it.
// ORD0 keeps the rows in slip order.
Sql SectionRows(const TInjectionSection& s)
{
    const Sql& lx = s.kind;
    // For section 1 the order is 10, so its heading sorts at 10, its items at 11 and its total at
    // 12, all before section 2 starts at 20.
    const Sql& ord = s.order;
    // The same select is embedded three times: to test whether the heading is needed, to list the
    // items and to add them up. An item of 10 with 4 already back at a price of 2.5 shows a net 6
    // and an amount of 15.00. The total adds amounts already rounded, so it agrees with the
    // printed lines. HAVING removes the single row that an aggregate without GROUP BY returns even
    // for no input.
    const Sql lines = SectionLines(s);
    // The branches of the UNION ALL match by position and take their names from the first select.
    // A new column must go into every branch at the same place, the closing and signature rows
    // included, and the casts keep the text columns of one type.
    return u"SELECT "_sql + lx + u" LX0000,"_sql + ord + u" ORD0,0 XH0000,cast("_sql + s.heading
        + u" as varchar) YPMC00,cast('' as varchar) LSDJ00,cast('' as varchar) CKDW00,cast('' as varchar) CKSL00,"
          "cast('' as varchar) SFS000,cast('' as varchar) SFJE00 FROM dual WHERE EXISTS ("_sql
        + lines
        + u")"
          " UNION ALL SELECT "_sql
        + lx + u","_sql + ord
        + u"+1,row_number() over (order by G.YPMC00,G.LSDJ00),cast(G.YPMC00 as varchar),"
          "cast(TO_CHAR(G.LSDJ00,'99999990.9999') as varchar),cast(G.CKDW00 as varchar),"
          "cast(trim_scale(G.CKSL00) as varchar),cast(trim_scale(G.CKSL00-G.JCSL00) as varchar),"
          "cast(TO_CHAR(ROUND((G.CKSL00-G.JCSL00)*G.LSDJ00,2),'99999990.99') as varchar) FROM ("_sql
        + lines + u") G UNION ALL SELECT "_sql + lx + u","_sql + ord
        + u"+2,999,cast('' as varchar),cast('合计金额:' as varchar),cast('' as varchar),cast('' as varchar),"
          "cast('' as varchar),cast(TO_CHAR(SUM(ROUND((G.CKSL00-G.JCSL00)*G.LSDJ00,2)),'99999990.99') as varchar)"
          " FROM ("_sql
        + lines + u") G HAVING COUNT(*)>0"_sql;
}

Sql SignatureRow()
{
    // Begins with UNION ALL, so it can only follow another select. ORD0 91 puts it below the
    // closing row at 90. The receiver label stands in the price column and the columns after it
    // stay blank.
    return u" UNION ALL SELECT 0 LX0000,91 ORD0,999 XH0000,"
           "cast('发药人：'||(SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00=K.QRR000) as varchar),"
           "cast('领药人:' as varchar),cast('' as varchar),cast('' as varchar),cast('' as varchar),cast(' ' as varchar)"
           " FROM YF_YPCKD0 K WHERE K.CKDH00=:CKDH00"_sql;
}

Sql InjectionDetail(const QList<int>& kinds, const Sql& closing, bool style11)
{
    Sql rows;
    // kinds must name at least one section, because the closing row is always joined on with UNION
    // ALL. The test below only keeps that keyword from the front of the first section.
    for (int kind : kinds) {
        if (!rows.IsEmpty())
            rows += u" UNION ALL "_sql;
        rows += SectionRows(Section(kind));
    }
    rows += u" UNION ALL "_sql + closing;
    if (style11)
        rows += SignatureRow();
    // 0 marks a heading and 999 a total, closing or signature row; they serve sorting and are
    // blanked so that items alone show a number. Style 11 also blanks 998, which the closing row
    // of its first slip carries.
    return (style11 ? u"SELECT LX0000,CASE WHEN XH0000 IN (0,999,998) THEN NULL ELSE XH0000 END XH0000,"_sql
                    : u"SELECT LX0000,CASE WHEN XH0000 IN (0,999) THEN NULL ELSE XH0000 END XH0000,"_sql)
        + u"YPMC00,CKDW00,CKSL00,SFS000,LSDJ00,SFJE00 FROM("_sql + rows + u") T ORDER BY T.ORD0,T.XH0000"_sql;
}

} // namespace

bool PrintInjectionCollectionSlip(const QString& CKDH00, const QString&, const QString& OrderType)
{
    // Style 11 splits the document into two slips and adds a signature row to each; any other
    // style puts all three sections on one slip.
    const bool style11 = OralSlipPrintStyle == u"11"_s;
    // Style 11 turns 20240131 into 2024-01-31 in the master row. The single slip gets the stored
    // digits there and carries the formatted date in its closing row instead.
    const Sql date = style11 ? u"to_char(to_date(QRRQ00,'YYYYMMDD'),'YYYY-MM-DD') QRRQ00 "_sql : u"QRRQ00 "_sql;
    const Sql masterTail = u"(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=D.YFBMBH) YFBM00,D.CKDH00,"
                           "(SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00=D.QRR000) QRR000,"
                           "cast(:CLBZ00 as varchar2(2)) CLBZ00,"
                           "(SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00=D.LYR000) LYR000,"_sql
        + date + u"FROM YF_YPCKD0 D WHERE D.CKDH00=:CKDH00"_sql;
    const QVariantMap masterParams {{u"CLBZ00"_s, OrderType}, {u"CKDH00"_s, CKDH00}};
    const QVariantMap detailParams {
        {u"CKDH00"_s, CKDH00}, {u"CKDH00T"_s, TrimText(CKDH00)}, {u"YFBMBH"_s, PharmacyDeptNo}};
    // Ends with a comma because masterTail goes on with the select list; any other title put
    // before masterTail must end the same way.
    const Sql title = u"SELECT (SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=D.CKBMBH)||'针剂领药单' TITLE,"_sql;
    if (!style11) {
        const Sql closing
            = u"SELECT 2 LX0000,90 ORD0,999 XH0000,"
              "cast('发药日期：'||to_char(to_date(K.QRRQ00,'YYYYMMDD'),'YYYY-MM-DD')::varchar2 as varchar),"
              "cast('' as varchar),cast('' as varchar),cast('' as varchar),cast('' as varchar),"
              "cast('' as varchar) FROM YF_YPCKD0 K WHERE K.CKDH00=:CKDH00"_sql;
        return RunMasterDetailTemplateReport(title + masterTail, InjectionDetail({0, 1, 2}, closing, false), u"0"_s,
            u"2"_s, {}, u"2"_s, masterParams, detailParams);
    }
    // Large infusions go on a slip of their own.
    const auto closingRow = [](const Sql& section, const Sql& xh) {
        // Selecting from dual gives this row for any document, so the detail of a style 11 slip
        // has a row even when its sections have no lines.
        return u"SELECT "_sql + section + u" LX0000,90 ORD0,"_sql + xh
            + u" XH0000,cast(' ' as varchar),cast('' as varchar),cast('' as varchar),cast('' as varchar),"
              "cast('' as varchar),cast('' as varchar) FROM dual"_sql;
    };
    const bool first = RunMasterDetailTemplateReport(title + masterTail,
        InjectionDetail({0, 1}, closingRow(u"1"_sql, u"998"_sql), true), u"0"_s, u"2"_s, {}, u"2"_s, masterParams,
        detailParams);
    const bool second = RunMasterDetailTemplateReport(u"SELECT '大输液针剂领药单' TITLE,"_sql + masterTail,
        InjectionDetail({2}, closingRow(u"2"_sql, u"999"_sql), true), u"0"_s, u"2"_s, {}, u"2"_s, masterParams,
        detailParams);
    // Both runs have finished by now. Moving the calls into this expression would skip the
    // infusion slip whenever the first one succeeded.
    return first || second;
}

bool PrintCustomInjectionSlips(
    const QString& Key, const QString&, const QString& OrderType, const QString& Mode, const QString& Kind)
{
    // The setting is a pair, document template first and patient template second. 12,34 gives
    // both; 12 alone leaves perPatient at N, and ,34 leaves perDocument at N.
    QString perDocument = u"N"_s, perPatient = u"N"_s;
    const QString setting = GetSysParam(u"YF_SFZDYZJDY"_s, u"N"_s);
    if (setting != u"N"_s) {
        const QStringList items = setting.split(u',');
        if (!items.isEmpty() && !items[0].trimmed().isEmpty())
            perDocument = items[0].trimmed();
        if (items.size() > 1 && !items[1].trimmed().isEmpty())
            perPatient = items[1].trimmed();
    }
    const Sql title = Kind == u"1"_s ? u"'针剂退药单'"_sql : u"'针剂领药单'"_sql;
    const Sql returns = ReturnCondition(Kind);
    const QVariantMap keys {{u"CKDH00"_s, Key}, {u"YFBMBH"_s, PharmacyDeptNo}};
    bool printed = false, told = false;

    if (perDocument != u"N"_s) {
        const Sql detail
            = u"SELECT A.* FROM VW_YF_ZDYZJLYD_DSQL A WHERE A.CKDH00=:CKDH00 AND A.YFBMBH=:YFBMBH"_sql + returns;
        bool run = true;
        // With a patient template also set, a document slip without lines is skipped quietly, so
        // that the patient slips can still print without a message before them. With the document
        // template alone the run goes ahead, and told records that it did not print.
        if (perPatient != u"N"_s) {
            auto probe = OpenNewQuery(detail, keys);
            run = !probe->IsEmpty();
        }
        if (run) {
            printed = RunMasterDetailTemplateReport(u"SELECT A.*,"_sql + title
                    + u" as BT0000,cast(:CLBZ00 as varchar2(2)) CLBZ00"
                      " FROM VW_YF_ZDYZJLYD_MSQL A WHERE CKDH00=:CKDH00"_sql,
                detail, Mode, perDocument, {}, u"2"_s, {{u"CLBZ00"_s, OrderType}, {u"CKDH00"_s, Key}}, keys);
            told = !printed;
        }
    }
    if (perPatient != u"N"_s) {
        const Sql master = u" SELECT A.*,"_sql + title
            + u" as BT0000, '针剂' JXBZ00 FROM vw_yf_zdyzjlydbyfzj_msql A WHERE A.CKDH00=:CKDH00"
              " ORDER BY A.CH0000,A.ZYID00"_sql;
        // The probe keeps an empty patient list from starting a run; the check at the end then
        // speaks only if the document slip was skipped too.
        auto probe = OpenNewQuery(master, {{u"CKDH00"_s, Key}});
        if (!probe->IsEmpty()) {
            TplMasterDetailRun run;
            run.MasterSql = master;
            run.MasterParams = {{u"CKDH00"_s, Key}};
            run.DetailSql = u"SELECT * FROM vw_yf_zdyzjlydbyfzj_dsql WHERE  CKDH00=:CKDH00 AND ZYID00=:ZYID00"
                            " AND YFBMBH=:YFBMBH"_sql
                + returns;
            run.DetailParamsFor = RowValues(keys, {u"ZYID00"_s});
            run.Mode = Mode;
            run.TemplateId = perPatient;
            const bool ok = PrintMasterDetailTemplate(run);
            printed = printed || ok;
            told = told || !ok;
        }
    }
    // True only when no run was started, since a run sets either printed or told. This keeps the
    // user from getting a second message after a run that failed.
    if (!printed && !told) {
        if (perDocument == u"N"_s && perPatient == u"N"_s)
            ShowMsg(u"针剂领药单没有打印：系统参数YF_SFZDYZJDY没有设置打印模板！"_s);
        else
            ShowErrorWithDetail({}, u"没有内容可以打印！"_s, {});
    }
    return printed;
}

bool PrintOralMedicationCards(const QString& Keys, const QString&, const QString&, const QString& Selector,
    const QString& PatientId, const QString& LineKind, const QString& TemplateId, const QString& Mode,
    const QString& AsNeeded, const QString& KeyKind)
{
    const QString mark = Selector == u"1"_s ? u"(补打)"_s : u" "_s;
    const QString reviewer = WardCheckerName.isEmpty() ? u" "_s : WardCheckerName;
    QVariantMap keys;
    Sql selection, key;
    // selection filters the master view and key filters the detail under its alias Y; each pair
    // must describe the same requests, or cards and lines drift apart. Selector 2 reads Keys as a
    // ward and wins over KeyKind. Otherwise KeyKind 1 reads Keys as a list of YPQLPC numbers, and
    // any other value as a document number.
    if (Selector == u"2"_s) {
        selection = u" and BQBMBH=:KEYS and YFBMBH=:YFBMBH and QLZT00 in('0','1') and HZBZ00='1' and THBZ00='0'"
                    " and FYBZ00='1' "_sql;
        key = u"AND Y.BQBMBH=:KEYS AND Y.YFBMBH=:YFBMBH AND Y.QLZT00 IN('0','1') AND Y.HZBZ00='1'"
              " AND Y.THBZ00='0' AND Y.FYBZ00='1' "_sql;
        keys = {{u"KEYS"_s, Keys}, {u"YFBMBH"_s, PharmacyDeptNo}};
    } else if (KeyKind == u"1"_s) {
        // string_to_array splits the text from KeyList at chr(31) again, so 3,5 matches YPQLPC 3
        // or 5. An item that is not a number makes the cast, and with it the statement, fail.
        selection = u" and YPQLPC = any(string_to_array(:KEYS, chr(31))::numeric[])"_sql;
        key = u" AND Y.YPQLPC = any(string_to_array(:KEYS, chr(31))::numeric[]) "_sql;
        keys = {{u"KEYS"_s, KeyList(Keys)}};
    } else {
        selection = u" and CKDH00=:KEYS"_sql;
        key = u" AND Y.CKDH00=:KEYS "_sql;
        // The column is compared with =, so KeyList serves here to take quotes and blanks off one
        // document number.
        keys = {{u"KEYS"_s, KeyList(Keys)}};
    }
    // A copy, because the mark, the reviewer and the patient are parameters of the master alone;
    // the detail is opened with keys and the fields of its row.
    QVariantMap masterParams = keys;
    masterParams[u"BDBZ00"_s] = mark;
    masterParams[u"FHRXM0"_s] = reviewer;
    Sql patient;
    if (!PatientId.isEmpty()) {
        patient = u" and ZYID00=:ZYID00"_sql;
        masterParams[u"ZYID00"_s] = PatientId;
    }
    // Each patient keeps the request reviewed last; a request not reviewed yet (20991231) counts oldest.
    const Sql master = u" select * from (select a.*,cast(:BDBZ00 as varchar2(20)) BDBZ00,"
                       "cast(:FHRXM0 as varchar2(50)) FHRXM0,row_number()over(partition by ZYH000 order by"
                       " case when SHRQ00='20991231' then '0' else SHRQ00 end desc,nvl(SHSJ00,'0') desc) rn"
                       " from VW_YF_KFYKZDYST_MSQL a where 1=1 "_sql
        + selection + patient + u" ) t where rn = 1 order by CH0000"_sql;
    // Stays empty for a LineKind other than 0 or 1, which takes all lines. AsNeeded counts only
    // with LineKind 0: value 0 leaves out the PCMC00 'qn' lines, and any other value takes just
    // those.
    Sql lines;
    if (LineKind == u"0"_s)
        lines = AsNeeded == u"0"_s ? u" and CLBZ00 = '0'  and PCMC00<>'qn' "_sql
                                   : u" and CLBZ00 = '0'  and PCMC00 = 'qn' "_sql;
    else if (LineKind == u"1"_s)
        lines = u" and CLBZ00 = '1' "_sql;

    TplMasterDetailRun run;
    run.MasterSql = master;
    run.MasterParams = masterParams;
    // Ties the lines to the patient and dates of the current card; a line with SRRQ00 'N' is taken
    // whatever the card's date is.
    run.DetailSql = u"SELECT * from vw_yf_kfykzdyst_dsql Y WHERE Y.ZYID00=:ZYID00 "_sql + key
        + u" AND (Y.SRRQ00=:SRRQ00 or Y.SRRQ00='N' or Y.FYRQ00=:FYRQ00) and CXBZ00='Z' "_sql + lines
        + u" ORDER BY Y.YPQLPC"_sql;
    run.DetailParamsFor = RowValues(keys, {u"ZYID00"_s, u"SRRQ00"_s, u"FYRQ00"_s});
    run.Mode = Mode;
    run.TemplateId = TemplateId;
    run.RestartPageNumbers = true;
    return PrintMasterDetailTemplate(run);
}

bool PrintCustomCollectionSlips(const QString& Key, const QString&, const QString&, const QString& Source,
    const QString& PatientId, const QString& DrugForm, const QString& TemplateId, const QString& Mode,
    const QString& Kind)
{
    // Source 3 forces form 1 whatever the caller asked for. The form decides only the JXBZ00
    // heading, 针剂 for 0 and 口服 for the rest; it does not filter lines.
    const QString form = Source == u"3"_s ? u"1"_s : DrugForm;
    const Sql heading = (Kind == u"1"_s ? u"'退药单' Title,"_sql : u"'领药单' Title,"_sql)
        + (form == u"0"_s ? u"'针剂' JXBZ00 "_sql : u"'口服' JXBZ00 "_sql);
    // For Source 2 the Key is a ward, and its lines come from requests not yet tied to a document.
    // For any other source it is a CKDH00.
    const bool byWard = Source == u"2"_s;
    // The lines a ward has waiting: the same choice for the title, the page sets and their lines.
    const Sql wardLines = u" WHERE A.BQBMBH=:KEY AND A.YFBMBH=:YFBMBH AND A.QLZT00 IN('0','1') AND A.HZBZ00='1'"
                          " AND A.THBZ00='0' AND A.FYBZ00='1'"_sql;
    // YFBMBH is added only for a ward, since the statements for a document have no such parameter.
    QVariantMap keys {{u"KEY"_s, Key}};
    if (byWard)
        keys[u"YFBMBH"_s] = PharmacyDeptNo;

    const QString titleTemplate = GetSysParam(u"YF_KFLYDBTMBID"_s, u"N"_s);
    // The title prints as a run of its own ahead of the pages, with one statement serving as both
    // master and detail. N leaves it out and goes straight to the pages.
    if (titleTemplate != u"N"_s) {
        const Sql titleSql = byWard
            ? u" SELECT DISTINCT A.BQBMBH,A.BQMC00,A.YFBMBH,A.YFMC00,"_sql + heading + u"FROM VW_YF_ZDYKFLYD_DSQL A"_sql
                + wardLines
            : u" SELECT A.*,"_sql + heading + u"FROM VW_YF_ZDYKFLYDTitle_MSQL A WHERE     A.CKDH00=:KEY"_sql;
        // An empty title stops the whole print (the run says so once).
        if (!PrintMasterDetailTemplate(titleSql, titleSql, Mode, titleTemplate, keys, keys))
            return false;
    }

    QVariantMap masterParams = keys;
    Sql patient;
    // The patient filter goes into the master alone; the detail takes ZYID00 from each master row,
    // so it follows by itself.
    if (!PatientId.isEmpty()) {
        patient = u" AND A.ZYID00=:ZYID00"_sql;
        masterParams[u"ZYID00"_s] = PatientId;
    }
    TplMasterDetailRun run;
    // For a ward, DISTINCT reduces the lines to one row per page set; the constant heading columns
    // add no rows. PostgreSQL requires the ORDER BY columns of a DISTINCT select to be in its
    // select list, so a new sort column has to be added in both places.
    run.MasterSql = byWard ? u" SELECT DISTINCT A.BQBMBH,A.BQMC00,A.YFBMBH,A.YFMC00,A.ZYID00,A.ZYH000,A.BRXM00,"
                             "A.CH0000,A.YSGZH0,A.YSXM00,A.BYFL00,A.YPDLBH,A.SRRQ00,"_sql
            + heading + u"FROM VW_YF_ZDYKFLYD_DSQL A"_sql + wardLines + patient
            + u" ORDER BY A.CH0000,A.ZYID00,A.YSGZH0,A.BYFL00,A.YPDLBH,A.SRRQ00"_sql
                           : u" SELECT A.*,"_sql + heading + u"FROM VW_YF_ZDYKFLYD_MSQL A WHERE     A.CKDH00=:KEY"_sql
            + patient + u" ORDER BY A.CH0000,A.ZYID00,A.YSGZH0,A.BYFL00,A.YPDLBH,A.SRRQ00"_sql;
    run.MasterParams = masterParams;
    // The five fields compared here are the ones DetailParamsFor reads from the master row, and
    // together they identify a page set. Dropping one would repeat lines on several pages. Return
    // lines are filtered only here, not in the master.
    run.DetailSql = (byWard ? u"SELECT * FROM VW_YF_ZDYKFLYD_DSQL A"_sql + wardLines
                            : u"SELECT * FROM VW_YF_ZDYKFLYD_DSQL A WHERE  A.CKDH00=:KEY"_sql)
        + u" AND A.ZYID00=:ZYID00 AND A.YSGZH0=:YSGZH0 AND A.BYFL00=:BYFL00"_sql + ReturnCondition(Kind)
        + u" AND A.YPDLBH=:YPDLBH AND ( A.SRRQ00=:SRRQ00 OR A.SRRQ00='N') ORDER BY A.YPQLPC"_sql;
    run.DetailParamsFor = RowValues(keys, {u"ZYID00"_s, u"YSGZH0"_s, u"BYFL00"_s, u"YPDLBH"_s, u"SRRQ00"_s});
    run.Mode = Mode;
    run.TemplateId = TemplateId;
    run.RestartPageNumbers = true;
    return PrintMasterDetailTemplate(run);
}

bool PrintWardTakeDrugSlip(const QString& JYDH00)
{
    const QString templateId = CustomReportIds[3];
    // Ends without a message, so the false result is all the caller gets.
    if (templateId == u"N"_s)
        return false;
    const QVariantMap keys {{u"JYDH00"_s, JYDH00}};
    // The join to VW_YF_YPCKFX is an inner one: without a match there is no master row. The left
    // join only leaves the operator's name null. DEPTNO occurs in the master alone and is bound
    // only there. An amount is rounded per line, so 10 at 0.3333 gives 3.33.
    return RunMasterDetailTemplateReport(
        u"SELECT R.JYDH00,G.BMMC00,Y.ZWXM00 CZY000,to_date(R.CZRQ00,'YYYYMMDD') CZRQ00,R.BZ0000,R.BQBMBH,"
        "SF_XT_GETYYMC(:DEPTNO)::varchar2||(SELECT Trim(M.BMMC00) FROM BM_BMBM00 M WHERE "
        "R.YFBMBH=M.BMBH00)::varchar2||'药品取药单' Title0 "
        "FROM YF_KSJY00 R join VW_YF_YPCKFX G on R.BQBMBH=G.BMBH00 left join BM_YGBM00 Y on R.CZY000=Y.YGBH00 "
        "WHERE R.JYDH00=:JYDH00"_sql,
        u"SELECT YPMC00,YPGG00,DW0000,LSDJ00,JCSL00,round(LSDJ00*JCSL00,2) JCJE00 "
        "FROM YF_KSJYMX WHERE JYDH00=:JYDH00 ORDER BY JYLSH0"_sql,
        u"0"_s, templateId, {}, u"2"_s, {{u"JYDH00"_s, JYDH00}, {u"DEPTNO"_s, CurDeptNo}}, keys);
}

bool PrintDeptDepositSlip(const QString& JYDH00)
{
    // In the detail, lines get ORD0 0 and the total 1, so the outer sort keeps the total last
    // although its JYLSH0 is null. The sum has no GROUP BY and returns its row even when there are
    // no lines. SCCJBH comes from the deposit line, or from the drug's own entry when the line has
    // none.
    const QVariantMap keys {{u"JYDH00"_s, JYDH00}};
    // Every deposit line on its own row, the price with its four decimals, and the total row last.
    return PrintMasterDetailTemplate(u"SELECT A.*,B.BMBH00,B.BMMC00,C.BMMC00 BQBMMC,"
                                     " (SELECT Y.ZWXM00 FROM BM_YGBM00 Y WHERE Y.YGBH00=A.QRR000) ZWXM00"
                                     " FROM YF_KSJY00 A,BM_BMBM00 B,BM_BMBM00 C"
                                     " WHERE A.YFBMBH=B.BMBH00"
                                     " AND   A.JYDH00=:JYDH00"
                                     " AND   C.BMBH00=A.BQBMBH"_sql,
        u"SELECT BQBMMC,YPMC00,YPGG00,DW0000,LSDJ00,JCSL00,SYJCSL,SCPH00,YPSXRQ,SCCJZW FROM ("
        "SELECT 0 ORD0,M.JYLSH0,cast(C.BMMC00 as varchar) BQBMMC,cast(M.YPMC00 as varchar) YPMC00,"
        "cast(M.YPGG00 as varchar) YPGG00,cast(M.DW0000 as varchar) DW0000,"
        "cast(trim(TO_CHAR(M.LSDJ00,'9999999990.9999')) as varchar) LSDJ00,M.JCSL00,M.SYJCSL,"
        "cast(M.SCPH00 as varchar) SCPH00,cast(M.YPSXRQ as varchar) YPSXRQ,"
        "cast((SELECT SCCJZW FROM BM_YPSCCJ  WHERE SCCJBH=nvl(M.SCCJBH,N.SCCJBH)) as varchar) SCCJZW "
        " FROM YF_KSJY00 A,BM_BMBM00 B,VW_YF_YPCKFX C,YF_KSJYMX M,BM_YD0000 N"
        " WHERE A.YFBMBH=B.BMBH00"
        " AND   A.JYDH00=:JYDH00"
        " AND   A.BQBMBH=C.BMBH00"
        " AND   M.JYDH00=A.JYDH00"
        " AND   M.YPNM00=N.YPNM00"
        " UNION ALL"
        " SELECT 1,null,cast('总计：' as varchar),cast('' as varchar),cast('' as varchar),cast('' as varchar),"
        "cast('' as varchar),sum(M.JCSL00),SUM(M.SYJCSL),cast('' as varchar),cast('' as varchar),cast('' as varchar) "
        " FROM YF_KSJY00 A,BM_BMBM00 B,VW_YF_YPCKFX C,YF_KSJYMX M"
        " WHERE A.YFBMBH=B.BMBH00"
        " AND   A.JYDH00=:JYDH00"
        " AND   A.BQBMBH=C.BMBH00"
        " AND   A.JYDH00=M.JYDH00) T ORDER BY T.ORD0,T.JYLSH0"_sql,
        u"0"_s, CustomReportIds[1], keys, keys);
}

bool PrintBorrowSlipByTemplate(const QString& CKDH00, QChar Source)
{
    // Source '0' adds the reprint mark to the title, and the same character is handed on below as
    // the print mode.
    const Sql title = Source == u'0'
        ? u"SELECT SF_XT_GETYYMC (yfbmbh)::varchar2 || b.bmmc00 || '借药单(补打)' title0,"_sql
        : u"SELECT SF_XT_GETYYMC (yfbmbh)::varchar2 || b.bmmc00 || '借药单' title0,"_sql;
    const QVariantMap keys {{u"CKDH00"_s, CKDH00}};
    // The date falls back to hdrq00 while qrrq00 is null. Both department joins are inner, so the
    // master row appears only when yfbmbh and ckbmbh are both found.
    return PrintMasterDetailTemplate(title
            + u" nvl(qrrq00,hdrq00) qrrq00, ckdh00,c.bmmc00 ckqxbm,"
              " TO_CHAR (SYSDATE(), 'YYYYMMDD') dyrq00"
              " FROM yf_ypckd0 a, bm_bmbm00 b, VW_YF_YPCKFX c"
              " WHERE a.yfbmbh = b.bmbh00 AND a.ckbmbh = c.bmbh00 AND ckdh00 = :CKDH00"_sql,
        u"select * from VW_YF_YPJYCX where ckdh00 = :CKDH00"_sql, QString(Source),
        GetSysParam(u"YF_KSJYDMBID"_s, u"0"_s), keys, keys);
}

/*
 * Sets up the automatic print window so that only a test's own prescriptions wait for it, and
 * catches what it prints. A test builds rows with Prescription and DecoctionRecord, opens the
 * window with OpenPrinter, runs Tick, and reads the outcome through TakePrinted, Mark and Shown.
 * Output arrives in two ways: text slips go to the file port.prn, and template prints go to a
 * function that notes them in printed. TakePrinted joins both and empties them, so each call
 * covers just the time since the last one.
 */
#pragma once
// The decoction room of pharmacy 402 printing decoction prescriptions: no prescriptions waiting for their
// decoction print but the test's own (committed builders), the text printer port on a file of the test's
// folder, and the template print recorded instead of run.

#include "DecoctionSuite.h"
#include "HandlerGuard.h"
#include "ModuleGlobalsSnapshot.h"
#include "Timer.h"
#include "UnitPY_DJZYCFDY.h"
#include "uPrescriptionTextSlips.h"
#include "uTextPortPrinter.h"

#include <QFile>

// SetUp chooses print style N with no second copy. A test that wants another style or system
// parameter changes it before opening the window.
class DecoctionPrintSuite : public DecoctionSuite
{
protected:
    void SetUp() override
    {
        DecoctionSuite::SetUp();
        // A null CFBDCS is what makes a prescription wait, so all others are marked with 1, and
        // old test rows, known by their prefix 99, are removed. Without the stored interval each
        // test begins with the window's own default.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 like '99%'; delete from YF_MZCF00 where CFLSH0 like '99%';"
                     " update YF_MZCF00 set CFBDCS = 1 where CFBDCS is null;"
                     " delete from XT_XTCS00 where NAME00 = 'YF_DJZYCFDYSXSJJG'"_sql);
        host.SetSetting(u"打印参数"_s, u"打印端口"_s, folder.filePath(u"port.prn"_s));
        // The 14 is the template number that shows up in the recorded prints.
        host.SetSysParam(u"YF_CFZDYID"_s, u"N,N,14,N"_s);
        // Has to follow the host settings above, which it reads into the module.
        LoadSettings();
        PrintHospitalName = u"示范医院"_s;
        CurDeptName = u"住院药房"_s;
        Setting_YF_MZCFSFTD = u"N"_s;
        // Y at this place asks for a second copy, which the tests expect of style 6 but not of N.
        RxSlipLayout[18] = u"N"_s;
        // The switch belongs to the class and outlives its windows, so an earlier test could leave
        // it on.
        TfrmPY_DJZYCFDY::ResetAutoPrint();
        SetMasterDetailTemplateReport([this](const Sql& master, const Sql&, const QVariantMap& params, const QString&,
                                          const QString&, int templateId) {
            const QString number = params.value(u"CFLSH0"_s).toString();
            // Throws before anything is noted, so a failed print never appears among the printed
            // ones.
            if (number == failingTemplate)
                throw DbError(DbError::Kind::Statement, u"模板打印失败"_s, u"XX000"_s);
            // The two copies differ in their query text: the second one carries the words 第二联. A
            // recorded line reads, for example, "template 14 9900000001 copy 1".
            const bool second = master.Text().contains(u"第二联"_s);
            printed << u"template %1 %2 copy %3"_s.arg(templateId).arg(number).arg(second ? 2 : 1);
        });
    }
    void TearDown() override
    {
        // The print function holds a pointer to this fixture and must be gone before the fixture
        // is.
        SetMasterDetailTemplateReport({});
        FreePortPrinterLibrary();
        TfrmPY_DJZYCFDY::ResetAutoPrint();
        DecoctionSuite::TearDown();
    }

    // A dispensed outpatient herbal prescription of 刘一 at pharmacy 402 with two lines, committed.
    struct Rx
    {
        // Should begin with 99, the prefix by which SetUp clears old rows. The other defaults
        // together describe a prescription that waits for its print, so a test names just the
        // field that differs.
        QString no {};
        QString dispensedAt = u"10:10:00"_s; // FYSJ00, today
        QString dispensedOn = Today(); // FYRQ00
        // False stores null, not 0, and null is what counts as unprinted.
        bool printed = false; // CFBDCS 1
        QString state = u"2"_s; // CFZT00
        QString drugClass = u"2"_s; // YPDLBH
        int doses = 3; // ZYDJS0
        int pharmacy = 402;
        QString kind {}; // CFDGS0
    };
    void Prescription(const Rx& rx)
    {
        // An empty CFBDCS passes through nullif to become null before the cast, which would fail
        // on empty text.
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0,"
            " YSXM00, GHKS00, YPDLBH, CFZT00, CFZJE0, ZYTS00, ZYDJS0, ZYMRCS, SRRQ00, SRSJ00, JZRQ00, JZSJ00,"
            " FYRQ00, FYSJ00, CZY000, FYR000, CFBDCS, CFDGS0) values (:NO, :YFBMBH, 60001, 'MZ0000060001',"
            " 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, :YPDLBH, :CFZT00, 42, 3, :ZYDJS0, 2, :DAY,"
            " '09:00:00', :DAY, '09:30:00', :FYRQ00, :FYSJ00, 2001, 1012, nullif(:CFBDCS, '')::numeric, :CFDGS0)"_sql,
            {{u"NO"_s, rx.no}, {u"YFBMBH"_s, rx.pharmacy}, {u"YPDLBH"_s, rx.drugClass}, {u"CFZT00"_s, rx.state},
                {u"ZYDJS0"_s, rx.doses}, {u"DAY"_s, Today()}, {u"FYRQ00"_s, rx.dispensedOn},
                {u"FYSJ00"_s, rx.dispensedAt}, {u"CFBDCS"_s, rx.printed ? u"1"_s : QString()}, {u"CFDGS0"_s, rx.kind}});
        // One select makes both lines: h = 0 gives drug 1201 黄芪 marked Z, h = 1 gives drug 1202 当归
        // marked '-', the return line.
        testDb->Exec(
            u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, CSL000,"
            " JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, SFZBY0, CXBZ00, ZCXSL0, JYSL00)"
            " select nextval('SQ_YS_CFMX00_CFID00'), :NO, 1201 + h, case h when 0 then '黄芪' else '当归' end,"
            " '饮片', 0.7, 30, 'g', 10, 'g', 'bid', '水煎服', 3, '天', 1, 'N', case h when 0 then 'Z' else '-' end,"
            " 0, 0 from generate_series(0, 1) h"_sql,
            {{u"NO"_s, rx.no}});
    }
    // The decoction record of a prescription: kind "0" outpatient, "1" an inpatient order of that number.
    struct DecRec
    {
        int jydh = 0;
        QString no {};
        QString kind = u"0"_s;
        // Each of the three flags sets its date to yesterday; left false, the date is 20991231,
        // which stands for not yet done.
        bool compounded = false;
        bool received = false;
        bool cancelled = false;
        QString pickUpAt = u"15:00:00"_s; // QYSJ00, tomorrow
    };
    void DecoctionRecord(const DecRec& r)
    {
        // The barcode is the kind, a 0 and the number, so outpatient prescription 9900000001 has
        // 009900000001. Only a compounded record gets a compounding time and person.
        testDb->Exec(u"insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0, YFBMBH, BRXM00, ZYDJS0, PFRQ00, PFSJ00,"
                     " PFCZY0, LYRQ00, QXDJRQ, QYRQ00, QYSJ00) values (:JYDH, :TXM, :KIND, :NO, 402, '刘一', 3, :PF,"
                     " :PFSJ, nullif(:PFCZY, '')::numeric, :LY, :QX, :QY, :QYSJ)"_sql,
            {{u"JYDH"_s, r.jydh}, {u"TXM"_s, QString(r.kind + u'0' + r.no)}, {u"KIND"_s, r.kind}, {u"NO"_s, r.no},
                {u"PF"_s, r.compounded ? Day(-1) : u"20991231"_s},
                {u"PFSJ"_s, r.compounded ? u"09:00:00"_s : QString()},
                {u"PFCZY"_s, r.compounded ? u"1012"_s : QString()}, {u"LY"_s, r.received ? Day(-1) : u"20991231"_s},
                {u"QX"_s, r.cancelled ? Day(-1) : u"20991231"_s}, {u"QY"_s, Day(1)}, {u"QYSJ"_s, r.pickUpAt}});
    }
    // Empty means still unprinted. It reads through testDb, so a mark not yet committed by the
    // window does not show.
    QString Mark(const QString& no) const
    {
        return testDb->Scalar(u"select CFBDCS from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
    }
    // Inserts without updating, so it relies on SetUp having removed the row and is meant for one
    // call per test.
    void SetInterval(const QString& value)
    {
        testDb->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_DJZYCFDYSXSJJG', :V)"_sql, {{u"V"_s, value}});
    }
    QString StoredInterval() const
    {
        return testDb->Scalar(u"select VALUE0 from XT_XTCS00 where NAME00 = 'YF_DJZYCFDYSXSJJG'"_sql);
    }

    TfrmPY_DJZYCFDY* OpenPrinter()
    {
        auto* form = CreateForm<TfrmPY_DJZYCFDY>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // One tick of the window's timer, as the timer runs it.
    void Tick(TfrmPY_DJZYCFDY* form) { RunGuarded(form->Timer1->OnTimer); }

    // What reached the printers since the last call: "slip <number>" for each number on the port, in the
    // order given, and the template prints in order.
    QStringList TakePrinted(const QStringList& numbers)
    {
        QStringList out;
        QFile port(folder.filePath(u"port.prn"_s));
        if (port.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = port.readAll();
            port.close();
            // Removing the file makes the next call see new slips only.
            port.remove();
            // Looks for each number anywhere in the bytes, so it tells that a slip came out, but
            // not how often or in which order.
            for (const QString& no : numbers)
                if (bytes.contains(no.toLatin1()))
                    out << u"slip "_s + no;
        }
        out << printed;
        printed.clear();
        return out;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    ModuleGlobalsSnapshot globals;
    QStringList printed;
    // The prescription whose template print fails; while empty, none does.
    QString failingTemplate;
};

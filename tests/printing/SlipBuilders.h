/*
 * Writes the rows a slip reads straight into the database behind HisDatabase(). Fixed keys tie
 * them together: a prescription names patient 900001 and, unless told otherwise, staff 9901 and
 * 9902, which InsertPeople writes, and a charge line carries the same FJ0001 as the prescription
 * head. Rx gathers values and lines in memory through chained calls, and nothing reaches the
 * database before its Insert. The people therefore have to be inserted by the test as well, in a
 * step of their own, before a slip is printed.
 */
#pragma once
// Builders of what the slips read: a patient, two staff, prescriptions with lines, charge lines and
// borrowing documents, inserted in the suite's transaction.

#include "uDLLDM.h"

#include <QString>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// Rx::Lines fills the first five fields by position, so the order of name, packing, quantity, unit
// and price has to stay; there the later fields keep their defaults.
struct RxLine
{
    QString name;
    QString packing; // YPGG00
    double quantity = 1;
    QString unit = QStringLiteral("盒");
    double price = 10;
    QString dose = QStringLiteral("0.5");
    QString doseUnit = QStringLiteral("g");
    QString frequency = QStringLiteral("tid");
    QString usage = QStringLiteral("口服");
    int group = 0;
    QString insuranceClass = QStringLiteral("4");
    qint64 drugNo = 0; // 0: no drug row behind the line
};

// Call it once per test: the keys are fixed and nothing here looks for rows that are already
// there.
inline void InsertPeople()
{
    HisDatabase()->Execute(u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00) "
                           "values (900001, 'BL0001', '李明', '男', '19800101', 'ZF')"_sql);
    HisDatabase()->Execute(u"insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000) values (9901, '王发药', 'FY01'), "
                           "(9902, '赵复核', 'FH02')"_sql);
    // 990001 is the ward Rx::Insert gives an inpatient prescription; 990002 serves the tests as
    // the receiving department of borrowing and stock-out documents.
    HisDatabase()->Execute(
        u"insert into BM_BMBM00 (BMBH00, BMMC00, FLAG00, CZBZ00) values (990001, '内科病区', '1', 0), "
        "(990002, '儿科', '1', 0)"_sql);
}

// A prescription of YF_MZCF00 (outpatient) or YF_ZYCF00 with its lines; YPDLBH "2" herbal.
class Rx
{
public:
    // The number becomes CFLSH0, the key that the head, its later update and the lines share.
    Rx(bool inpatient, const QString& number)
        : inpatient_(inpatient)
        , number_(number)
    { }
    Rx& Class(const QString& ypdlbh) { return Set(u"YPDLBH"_s, ypdlbh); }
    // Insert reads back YPDLBH, CFZJE0, ZYTS00, ZYDJS0 and FHR000; a value for another column
    // stays in the map. Setting a column twice keeps the later value.
    Rx& Set(const QString& column, const QVariant& value)
    {
        values_[column] = value;
        return *this;
    }
    Rx& Line(const RxLine& line)
    {
        lines_.append(line);
        return *this;
    }
    // Appends to the lines already there. Lines(11) adds 药品1 to 药品11 with quantities 1 to 11 at
    // 2.5 each; a count of 0 adds nothing.
    Rx& Lines(int count)
    {
        for (int i = 1; i <= count; ++i)
            lines_.append({u"药品%1"_s.arg(i), u"规格%1"_s.arg(i), double(i), u"盒"_s, 2.5});
        return *this;
    }
    // Writes the head first, then the columns that just one of the two tables is given, then the
    // lines.
    void Insert()
    {
        const Sql table = inpatient_ ? u"YF_ZYCF00"_sql : u"YF_MZCF00"_sql;
        // The second argument of each value() is the default for a column that Set was not called
        // for, such as 7 for ZYTS00 or 123.45 for CFZJE0.
        HisDatabase()->Execute(u"insert into "_sql + table
                + u" (CFLSH0, YFBMBH, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, YPDLBH, CFZT00, CFZJE0,"
                  " ZYTS00, ZYDJS0, FYRQ00, FYSJ00, FYR000, FHR000, FJFDJH, BZMC00, BRDZ00) values"
                  " (:CFLSH0, 301, 900001, '李明', '男', '19800101', '孙医生', :YPDLBH, '2', :CFZJE0,"
                  " :ZYTS00, :ZYDJS0, '20260304', '10:20:30', 9901, :FHR000, 'FJ0001', '肺炎',"
                  " '福州市鼓楼区')"_sql,
            {{u"CFLSH0"_s, number_}, {u"YPDLBH"_s, values_.value(u"YPDLBH"_s, u"0"_s)},
                {u"CFZJE0"_s, values_.value(u"CFZJE0"_s, u"123.45"_s)}, {u"ZYTS00"_s, values_.value(u"ZYTS00"_s, 7)},
                {u"ZYDJS0"_s, values_.value(u"ZYDJS0"_s, 0)}, {u"FHR000"_s, values_.value(u"FHR000"_s, 9902)}});
        // An inpatient head gets its stay, bed and ward here, an outpatient head its GHH000, since
        // the shared insert names just the columns used for both tables.
        if (inpatient_)
            HisDatabase()->Execute(
                u"update YF_ZYCF00 set ZYID00 = 1, ZYH000 = 'ZY0001', CH0000 = '12床', DQBQ00 = 990001"
                " where CFLSH0 = :CFLSH0"_sql,
                {{u"CFLSH0"_s, number_}});
        else
            HisDatabase()->Execute(
                u"update YF_MZCF00 set GHH000 = 'GH0001' where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, number_}});
        const Sql lineTable = inpatient_ ? u"YF_ZYCFMX"_sql : u"YF_MZCFMX"_sql;
        // Each line draws its own CFID00 from the sequence, in the order the lines were added. A
        // drugNo of 0 is stored as 900099.
        for (const RxLine& l : lines_)
            HisDatabase()->Execute(u"insert into "_sql + lineTable
                    + u" (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, CSL000, JLDW00,"
                      " PCMC00, YYSJ00, YYSJDW, YPYFMC, ZB0000, YBLB00, SFZBY0)"
                      " values (nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, :YPNM00, :YPMC00, :YPGG00, :LSDJ00,"
                      " :YPZSL0, :CFDW00, :CSL000, :JLDW00, :PCMC00, 3, '天', :YPYFMC, :ZB0000, :YBLB00, 'N')"_sql,
                {{u"CFLSH0"_s, number_}, {u"YPNM00"_s, l.drugNo ? QVariant(l.drugNo) : QVariant(900099)},
                    {u"YPMC00"_s, l.name}, {u"YPGG00"_s, l.packing}, {u"LSDJ00"_s, l.price}, {u"YPZSL0"_s, l.quantity},
                    {u"CFDW00"_s, l.unit}, {u"CSL000"_s, l.dose}, {u"JLDW00"_s, l.doseUnit}, {u"PCMC00"_s, l.frequency},
                    {u"YPYFMC"_s, l.usage}, {u"ZB0000"_s, l.group}, {u"YBLB00"_s, l.insuranceClass}});
    }

private:
    bool inpatient_;
    QString number_;
    // Overrides by column name, read in Insert.
    QVariantMap values_;
    QList<RxLine> lines_;
};

// The decoction charge line of a prescription.
inline void InsertDecoctionFee(bool inpatient, const QString& number, const QString& amount,
    const QString& item = u"2810"_s, const QString& state = u"Z"_s)
{
    // The prescription number goes into BEIZHU, which is what links the charge to its
    // prescription; DJH000 is the same FJ0001 for each call.
    const Sql table = inpatient ? u"ZY_FYMX00"_sql : u"SF_FYMX00"_sql;
    HisDatabase()->Execute(u"insert into "_sql + table
            + u" (DJH000, XMBH00, XMMC00, HJJE00, BEIZHU, CXBZ00)"
              " values ('FJ0001', :XMBH00, '代煎费', :HJJE00, :BEIZHU, :CXBZ00)"_sql,
        {{u"XMBH00"_s, item}, {u"HJJE00"_s, amount}, {u"BEIZHU"_s, number}, {u"CXBZ00"_s, state}});
}

#include "uStoreReviewParts.h"

#include "Database.h"

using namespace Qt::StringLiterals;

Query* NewStockInLinesQuery(QObject* owner, bool perStockUnit)
{
    auto* query = new Query({}, nullptr, owner);
    query->setObjectName(u"QueryYPRKMX"_s);
    const Sql prices = perStockUnit ? u" round(A.LSDJ00*B.K2J000/nullif(A.ZHL000,0),4) LSDJ00, "
                                      u"round(A.GJDJ00*B.K2J000/nullif(A.ZHL000,0),4) GJDJ00,"
                                      u" A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,B.K2J000,B.GJBZBM,B.GJBZMC,"_sql
                                    : u"A.LSDJ00,A.GJDJ00, A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,"_sql;
    query->SetSQL(u"SELECT A.YPRKPC,A.RKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKSL00,A.RKDW00,A.ZHL000,"_sql + prices
        + u" coalesce(case when A.RKSL00>=1 then to_char(trunc(A.RKSL00))||trim(A.RKDW00) end,'')"
          u" ||coalesce(case when A.RKSL00-trunc(A.RKSL00)<>0 then"
          u" to_char(trunc((A.RKSL00-trunc(A.RKSL00))*A.ZHL000/nullif(B.ZJJL2J,0)))||trim(B.ZJJLDW) end,'') RKZSL0,"
          u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100 C_RKJE, round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_GJJE,"
          u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100-round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_JXCJ"
          u" FROM YF_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.RKDH00=:RKDH00 ORDER BY A.YPRKPC"_sql);
    return query;
}

void AddStockInLineColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> quantity, bool catalogueNote)
{
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合  计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}});
    AddReviewColumns(grid, quantity);
    AddReviewColumns(grid,
        {{u"LSDJ00"_s, u"零售价|单价"_s, 70, u"0.0000"_s},
            {u"C_RKJE"_s, u"零售价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"GJDJ00"_s, u"购进价|单价"_s, 70, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 70, u"0.00"_s, TFooterKind::Sum}, {u"SCPH00"_s, u"批号"_s},
            {u"YPSXRQ"_s, u"有效期"_s}});
    if (catalogueNote)
        AddReviewColumns(grid, {{u"YPMLBZ"_s, u"药品目录备注"_s, 100}});
}

void AddStockOutLineColumns(TDBGridEh* grid, const QString& totalText, std::initializer_list<TReviewColumn> quantity,
    std::initializer_list<TReviewColumn> tail)
{
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 80, {}, TFooterKind::Text, totalText},
            {u"YPGG00"_s, u"规格"_s, 80, {}, TFooterKind::Count}});
    AddReviewColumns(grid, quantity);
    AddReviewColumns(grid,
        {{u"GJDJ00"_s, u"购进价|单价"_s, 80, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"LSDJ00"_s, u"零售价|单价"_s, 80, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额 "_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 80, u"0.00"_s, TFooterKind::Sum}});
    AddReviewColumns(grid, tail);
}

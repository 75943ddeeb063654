/*
 * Gives each shared stored procedure object the name of its database routine, prepares the shared
 * queries, and opens a second database on request. The constructor only sets things up.
 * ConnectDbFireBird is a separate call that must have succeeded before DbFireBird is used. That
 * pointer is a plain view of the connection ownFireBird_ owns.
 */
#include "UnitYF_Pub_Components.h"

#include "FormQueries.h"
#include "FormWidgets.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

TFrmYF_Pub_Components::TFrmYF_Pub_Components(QWidget* parent)
    : TBaseDLLForm(parent)
    , SF_YK_GETDJH(u"SF_YK_GETDJH"_s)
    , SF_YK_GETLSH(u"SF_YK_GETLSH"_s)
    , SP_YF_ZLKCYPCKC(u"SP_YF_ZLKCYPCKC"_s)
    , SP_YF_YPKCJZ(u"SP_YF_YPKCJZ"_s)
    , SP_YF_YPCKMX_EDIT(u"SP_YF_YPCKMX_EDIT"_s)
    , SP_YF_YPCKD0_AUDIT(u"SP_YF_YPCKD0_AUDIT"_s)
    , SP_YF_PDZDHB(u"SP_YF_PDZDHB"_s)
    , SP_YF_YPPDQR(u"SP_YF_YPPDQR"_s)
    , SP_YF_BGPDZT(u"SP_YF_BGPDZT"_s)
    , SP_YF_YPRKD0_AUDIT(u"SP_YF_YPRKD0_AUDIT"_s)
    , SP_YK_YPQLD0_EDIT(u"SP_YK_YPQLD0_EDIT"_s)
    , SP_YF_YPSLCKQR(u"SP_YF_YPSLCKQR"_s)
    , SP_YF_YKQLD0_COPY(u"SP_YF_YKQLD0_COPY"_s)
    , SP_YF_JPSCHZBQ(u"SP_YF_JPSCHZBQ"_s)
    , SP_YF_ZYDJDJCZ(u"SP_YF_ZYDJDJCZ"_s)
    , SP_YF_JPPSD(u"SP_YF_JPPSD"_s)
    , SP_YF_JCDXJY(u"SP_YF_JCDXJY"_s)
    , SP_YF_JYDZCKD(u"SP_YF_JYDZCKD"_s)
    , SP_YF_KSJCZRKD(u"SP_YF_KSJCZRKD"_s)
    , SP_YF_KSJYZCKD(u"SP_YF_KSJYZCKD"_s)
    , SP_YF_ZYDJBQ_PRINT(u"SP_YF_ZYDJBQ_PRINT"_s)
    , SP_YF_MZCFZRKD(u"SP_YF_MZCFZRKD"_s)
    , SP_YF_PCKCMX_DISABLE_AYPLB(u"SP_YF_PCKCMX_DISABLE_AYPLB"_s)
{
    setObjectName(u"FrmYF_Pub_Components"_s);
    setWindowTitle(u"药房公共控件"_s);
    // A number drawn from a sequence is kept whatever happens next: drawing it opens no transaction.
    SF_YK_GETLSH.SetRunsOnItsOwn(true);

    // The statement has no parameter: the number is part of its text, so reading another one takes
    // another text.
    QueryCFDY = NewQuery(this, u"QueryCFDY"_s, u"select CFID00,CFMX00 from VW_YF_MZZYDY\nwhere CFLSH0='1'"_sql);
    // The model is handed the query's pointer, so the query has to be created first.
    DS_CFDY = Named<QueryModel>(u"DS_CFDY"_s, QueryCFDY, this);

    // CFLSH0 has to be bound before each opening.
    QryQCFCF = NewCachedQuery(this, u"QryQCFCF"_s,
        u"SELECT CFID00,CFLSH0,YPMC00,YPGG00,LSDJ00,YPZSL0,CFDW00,\n"
        u"       CSL000,JLDW00,PCMC00,YFSMMC,YPYFMC,ZJYFMC,XMYFMC,\n"
        u"       YYSJ00,ZQCD00,YYSJDW,ZB0000,YBLB00,ZFBL00,THBZ00\n"
        u"FROM YF_MZCFMX\n"
        u"WHERE  CFLSH0=:CFLSH0  AND SFZBY0='N'\n"
        u"order by ZB0000"_sql);
}

TFrmYF_Pub_Components::~TFrmYF_Pub_Components() = default;

bool TFrmYF_Pub_Components::ConnectDbFireBird(QString* detail)
{
    if (DbFireBird && DbFireBird->Connected())
        return true;
    // Cleared before the owner lets go, so the public pointer does not outlive the connection it
    // shows.
    DbFireBird = nullptr;
    ownFireBird_.reset();
    const THostSettingItem* setting = FindHostSetting(HostContext, u"FireBirdQCF"_s, u"CONNINFO"_s);
    const QString conninfo = setting ? GetHostSettingText(u"FireBirdQCF"_s, u"CONNINFO"_s).trimmed() : QString();
    // A setting that is absent, empty or only blanks ends here, with the setting's name as the
    // detail.
    if (conninfo.isEmpty()) {
        if (detail)
            *detail = u"[FireBirdQCF] CONNINFO"_s;
        return false;
    }
    try {
        ownFireBird_ = Database::Open(conninfo);
        ownFireBird_->SetDatabaseName(u"QCF_DB"_s);
        // Published last: if opening raises, DbFireBird is still null.
        DbFireBird = ownFireBird_.get();
        return true;
    } catch (const DbError& e) {
        if (detail)
            *detail = e.ErrorDetail();
        return false;
    }
}

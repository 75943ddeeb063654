#pragma once
// The drug-use check service client: a patient's prescription or ward orders go to an outside review
// service and its answer text comes back. Mode "hj4To3" asks the service bus and gives the answer's QR
// content; mode "sqgydll" posts an XML document as the form field "xml" and gives the reply unchanged.

#include <QString>

struct THlyyParam
{
    QString P0; // prescription number (outpatient content)
    QString MZZYBZ; // "1": the inpatient document
    QString Mode; // "hj4To3" or "sqgydll"
    QString HospitalId; // YYID00
    QString EventNo; // inpatient id ZYID00
    QString Spare1, Spare2;
};

class THlyyService
{
public:
    // One check: no failure leaves it; the answer is "" after any failure.
    static void CheckDrugUseByService(const QString& p0, const QString& mzzybz, const QString& mode,
        const QString& hospitalId, const QString& eventNo, QString& answer);

    void SetParam(const THlyyParam& param) { Param = param; }
    void BuildContent(QString& content);
    void CallEsb(const QString& content, QString& answer);
    void ExtractQrContent(const QString& answer, QString& result);
    void PostForm(const QString& content, QString& answer);
    void BuildInpatientXml(QString& xml);
    void Run(QString& answer);

    THlyyParam Param;
};

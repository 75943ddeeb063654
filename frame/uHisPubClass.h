#pragma once
// The patient record class: the module never makes an instance, it uses the class functions (allergy
// texts, the resident identity number check). Database errors reach the caller.

#include <QString>

class TgtBaseBM_BRXXB0
{
public:
    virtual ~TgtBaseBM_BRXXB0() = default;

    // "药物过敏史:", "食物过敏史:" or "其他过敏史:" (Kind "0", "1", other) and the allergies, or "未发现".
    static QString GetAllergyText(const QString& kind, const QString& extra, double patientId);
    // The three lines of kinds 0, 1 and 2 joined by CR LF; "" unless patientId is above 0.
    static QString GetAllergyHistory(const QString& extra, double patientId);
    // A blank number is valid; "SF_JKDJSSFZHSFXZSBW" = "Y" demands 18 characters.
    static bool CheckIDCardNo(const QString& idNo, bool showMsg);
};

#pragma once
// The parameter form of a print template: one input control per parameter the operator fills, and the
// choice of another grid SQL from t_SQLlist.

#include "ModalDialog.h"
#include "Unit_TplObj.h"

#include <QList>

class QLabel;
class QPushButton;
class TExpandComboBox;

class TFrm_Tpl_ParamValue : public TModalDialog
{
    Q_OBJECT
public:
    TFrm_Tpl_ParamValue(const QString& caption, QList<TSqlParamList>& params,
        const QList<TemplateParamForm::SqlChoice>& sqlList, int tempId, QWidget* parent = nullptr);

    QWidget* PnlCtrl;
    QWidget* Panel2;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    TExpandComboBox* EcmbOtherSQLs;

    // The control of parameter i (nullptr for a variable or an edit type without one).
    QWidget* ControlOf(int index) const { return controls_.value(index); }
    QLabel* LabelOf(int index) const { return labels_.value(index); }

    // Fills display texts and values of the parameters from the controls; the chosen other SQL.
    void ReadValues(QString& otherSql);

private:
    void BuildControls(int tempId);
    QWidget* MakeControl(const TSqlParam& param, bool yesterday);
    void FillFromSql(TExpandComboBox* combo, const QString& sql);
    QWidget* MakeLookup(const QString& sql);

    QList<TSqlParamList>& params_;
    QList<QWidget*> controls_;
    QList<QLabel*> labels_;
};

// Shows the form modally: true after OK with the values filled and OtherSql set; false after Cancel.
bool ShowTemplateParamForm(const QString& caption, QList<TSqlParamList>& params,
    const QList<TemplateParamForm::SqlChoice>& sqlList, QString& otherSql, int tempId);

// Makes this form the one the template loader asks (done once when the module loads).
void UseTemplateParamForm();

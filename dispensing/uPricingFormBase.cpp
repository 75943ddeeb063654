/*
 * Drives the windows in which a prescription is priced: finding or numbering it, editing its lines
 * in a grid, checking and saving or deleting it. TPricingFormBase holds the header query, the
 * cached line query and the edit mode, which decides what the buttons, edits and keys may do.
 * Lookup edits float over the grid's cells and write the chosen row into the current line, after
 * which its amount is worked out again. TRegisteredPricingForm adds the registered outpatient,
 * whose registration must be loaded before an entry starts, and the total worked out from dose,
 * frequency and duration. A derived window calls BuildLines before FormCreate.
 */
#include "uPricingFormBase.h"

#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_XZGHKS.h"
#include "UserMaskEdit.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

// Builds the toolbar and the number edit only. The line query, the grid and the drug lookup come
// from BuildLines, since they depend on the window's tables and columns. Optional buttons are made
// according to parts, so their pointers must be tested or known to exist before use.
TPricingFormBase::TPricingFormBase(QWidget* parent, const QString& caption, const TPricingFormParts& parts)
    : TBaseDLLForm(parent)
    , parts_(parts)
{
    setWindowTitle(caption);
    root_ = new QVBoxLayout(pnlBaseFormContainer);
    root_->setContentsMargins(0, 0, 0, 0);
    if (parts.ToolPanel) {
        Panel2 = Named<QWidget>(u"Panel2"_s, pnlBaseFormContainer);
    }
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, Panel2 ? Panel2 : pnlBaseFormContainer);
    auto* tools = new QHBoxLayout(ToolBar1);
    if (parts.ReadCardButton) {
        TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
        tools->addWidget(TBtnReadCard);
    }
    TBtnAdd = MakeToolButton(ToolBar1, u"TBtnAdd"_s, TToolButtonKind::Add);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnSave = MakeToolButton(ToolBar1, u"TBtnSave"_s, TToolButtonKind::Save);
    TBtnCancel = MakeToolButton(ToolBar1, u"TBtnCancel"_s, TToolButtonKind::Cancel);
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel})
        tools->addWidget(b);
    if (parts.FilterButtons) {
        btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
        Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s, u"pmFilter"_s);
        pmFilter = btnFilter->menu();
        tools->addWidget(btnFilter);
        // The grid does not exist yet at this point. The handler captures the form and reads
        // DBGridEh1 when clicked, so connecting this early works.
        connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
        connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    }
    if (parts.ColumnButton) {
        btnShow = MakeToolButton(ToolBar1, u"btnShow"_s, TToolButtonKind::Options);
        tools->addWidget(btnShow);
        connect(btnShow, &QToolButton::clicked, this, Guarded([this] { ShowGridEhColumnChooser(DBGridEh1, this); }));
    }
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    tools->addWidget(TBtnExit);
    tools->addWidget(TBtnHelp);
    DBNav = new TDBNavigator(ToolBar1, u"DBNav"_s);
    tools->addWidget(DBNav);
    tools->addStretch(1);
    if (Panel2) {
        auto* top = new QHBoxLayout(Panel2);
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(ToolBar1, 1);
        root_->addWidget(Panel2);
    } else {
        root_->addWidget(ToolBar1);
    }

    Panel1 = Named<QWidget>(u"Panel1"_s, pnlBaseFormContainer);
    UEdtCFH = DigitsEdit(Panel1, u"UEdtCFH"_s);
    root_->addWidget(Panel1);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

TPricingFormBase::~TPricingFormBase() = default;

// A refusal of kind None shows nothing, which lets a step stop the save without a box of its own
// from here.
void ShowPricingRefusal(const TPricingRefusal& refusal)
{
    switch (refusal.Kind) {
    case TPricingRefusal::None:
        return;
    case TPricingRefusal::Warning:
        ShowWarning(refusal.Text);
        return;
    case TPricingRefusal::Error:
        ShowErrorDetail(refusal.Text, refusal.Detail);
        return;
    case TPricingRefusal::Message:
        ShowMsgDetail(refusal.Text, refusal.Detail);
        return;
    }
}

QVBoxLayout* TPricingFormBase::RootLayout() const
{
    return root_;
}

// Composes the line query from the window's table and fields, remembers the table set for saving
// and deleting, and creates the grid with its drug lookup. With the single field YPMC00 and no
// dose fields the select list is "m.CFID00, m.YPMC00" followed by the empty amount column C_YPJE.
// CFID00 always leads because the updates find their line by it.
void TPricingFormBase::BuildLines(const TPricingLineSet& lines)
{
    QList<Sql> selected {u"m.CFID00"_sql};
    for (const QString& field : lines.Fields)
        selected << Sql::PlainName(u"m."_s + field);
    linesSql_ = u"select "_sql + Sql::Join(selected, u", "_sql);
    // The frequency is matched by its name, which may occur more than once. The subqueries with
    // "limit 1" take the row with the lowest PCID00, so a duplicate name cannot double a
    // prescription line as a join would. The drug table is joined from the left, keeping lines
    // whose drug has no row there.
    if (lines.DoseFields)
        linesSql_
            += u", d.LBBH00 YPDLBH, "
               u"(select p.ZQCS00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) ZQCS00, "
               u"(select p.PCID00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) PCID00"_sql;
    // C_YPJE is no stored column: it comes back null and CalcLineAmount fills it for each line
    // after opening.
    linesSql_ += u", cast(null as numeric) C_YPJE from "_sql + lines.LineTable + u" m"_sql;
    if (lines.DoseFields)
        linesSql_ += u" left join BM_YD0000 d on d.YPNM00 = m.YPNM00"_sql;
    // The condition is put directly behind the parameter, so it has to bring its own leading blank
    // and "and", or be empty.
    linesSql_ += u" where m.CFLSH0 = :CFLSH0"_sql + lines.Condition + u" order by m.CFID00"_sql;
    tables_.HeaderTable = lines.HeaderTable;
    tables_.LineTable = lines.LineTable;
    tables_.NextLineId = lines.NextLineId;
    tables_.Unprocessed = lines.Unprocessed;
    tables_.Fields = lines.Fields;
    numberKind_ = lines.NumberKind;
    processedMessage_ = lines.ProcessedMessage;
    quantityName_ = lines.QuantityName;
    quantityColumn_ = lines.QuantityColumn;
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s, linesSql_);
    DBNav->SetDataSet(QueryCFMX);
    QueryCF00 = NewQuery(this, u"QueryCF00"_s);
    UpdateSQL1 = PricedLineWrites(tables_);
    QueryCFMX->SetUpdateObject(&UpdateSQL1);
    // Edits collect in the cache and reach the tables only through the save. That is what lets
    // TBtnCancelClick drop them with CancelUpdates.
    QueryCFMX->SetCachedUpdates(true);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    BuildLineGrid();
    root_->addWidget(DBGridEh1, 1);
    DBGridEh1->installEventFilter(this);

    // A child of the grid's viewport, so that it can lie over a cell. LineKeyPress must therefore
    // tell it apart from the grid's own cell editors.
    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    const QHash<QString, QString> captions {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
        {u"YPBM00"_s, u"编码"_s}, {u"PYSM00"_s, u"拼音"_s}, {u"WBSM00"_s, u"五笔"_s}, {u"YKKC00"_s, u"库存"_s},
        {u"YBLBMC"_s, u"医保"_s}, {u"ZFBL00"_s, u"比率"_s}, {u"SPM000"_s, u"商品名"_s}};
    SetLookupTable(IEdtYPMC, lines.DrugTable, DrugLookupFields(DrugLookupColumns(lines.DrugColumns), captions),
        u"YPBM00"_s, u"YPMC00"_s);
    IEdtYPMC->DispWinWidth = 500;
    const int afterDrug = lines.ColumnAfterDrug;
    AddLineLookup(
        IEdtYPMC,
        [this] {
            ApplyChosenDrug();
            IEdtYPMC->hide();
        },
        [afterDrug] { return afterDrug; });
}

// The order is a contract with the code that reads the chosen row by position. These 15 columns
// take positions 0 to 14, so MZFYDW is 6 and the first of the window's own columns is 15.
// FinishChosenDrug reads 6, 16 and 17; inserting a column in the middle would shift them silently.
QStringList TPricingFormBase::DrugLookupColumns(const QStringList& more)
{
    return QStringList {u"YPMC00"_s, u"YPGG00"_s, u"YPBM00"_s, u"PYSM00"_s, u"WBSM00"_s, u"YPNM00"_s, u"MZFYDW"_s,
               u"K2J000"_s, u"LSJ000"_s, u"Z2J000"_s, u"M2J000"_s, u"GJJ000"_s, u"YKBMBH"_s, u"LBBH00"_s, u"YKKC00"_s}
    + more;
}

// Registers an edit with its two actions. Apply runs on Enter, or when the focus leaves the edit
// while it is visible, so it should hide the edit once done. The column is a function because it
// is asked after apply, when it may depend on the drug or usage just written.
void TPricingFormBase::AddLineLookup(TInputEditBDE* edit, std::function<void()> apply, std::function<int()> column)
{
    edit->hide();
    edit->installEventFilter(this);
    lookups_.append({edit, std::move(apply), std::move(column)});
}

void TPricingFormBase::AddMakerLookup(std::function<void()> apply, int column)
{
    IEdtCJ = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtCJ"_s);
    SetSpelledLookup(IEdtCJ, u"BM_YPSCCJ"_s, {u"SCCJZW"_s, u"生产厂家"_s, 150}, {u"SCCJBH"_s, u"编号"_s, 60},
        {u"拼音"_s, u"五笔"_s});
    AddLineLookup(IEdtCJ, std::move(apply), [column] { return column; });
}

bool TPricingFormBase::MakerKeyPress(QChar key)
{
    // A blank is the key that opens the maker list. For any other key false is answered and
    // nothing is opened.
    if (key != u' ')
        return false;
    BeginGridLookup(IEdtCJ, DBGridEh1, {});
    return true;
}

bool TPricingFormBase::DrugOrQuantityKeyPress(
    const QString& typed, int nameColumn, int quantityColumn, const std::function<void()>& narrow)
{
    // Answers true when the key was used up here. Browsing, or a key without text such as an
    // arrow, is left to the grid.
    if (EditMode == 0 || typed.isEmpty())
        return false;
    const QChar c = typed.at(0);
    const int column = DBGridEh1->Col();
    // Swallowing the minus sign and the exponent letter keeps entries like "-5" or "1E5" from
    // being typed into the quantity; digits answer false and go on to the cell.
    if (column == quantityColumn)
        return c == u'-' || c == u'E' || c == u'e';
    if (column != nameColumn || !(c.isLetterOrNumber() || c == u' '))
        return false;
    // Runs before the lookup opens, so that a filter set by the callback already holds for the
    // first search with the typed character.
    narrow();
    BeginGridDrugLookup(IEdtYPMC, DBGridEh1, typed);
    return true;
}

void TPricingFormBase::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // Browse mode touches the grid, the doctor's edit and the number edit, so all of them must
    // have been built before FormCreate runs.
    SetEditMode(0);
}

void TPricingFormBase::FormClose(TCloseAction& action)
{
    // With unsaved entries the user may refuse to close. The action caNone then keeps the window,
    // and the base class must not see the close at all.
    if (!MayCloseUnsaved(EditMode)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

// The one switch for the form's state: 0 browses, 1 enters a new prescription, 2 changes an
// existing one. Browsing and editing are mirror images here: the number can be typed and the
// window left only while browsing, and the doctor and the lines can be changed only while editing.
// ShowEditMode lets a derived window switch its own edits along.
void TPricingFormBase::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget* w : QList<QWidget*> {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UEdtCFH->setReadOnly(!browse);
    IEdtYS->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    ShowEditMode(browse);
    if (browse) {
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
        ShowModuleHint(u"浏览"_s);
        return;
    }
    const QString keys = parts_.InsertKeyAddsLine ? u"| F5--切换单位 Ctrl+Del键删除一行 Ins 插入一行"_s
                                                  : u"     F5--切换单位    Ctrl+Del键删除一行"_s;
    ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + keys);
}

// Header and lines

bool TPricingFormBase::OpenPrescriptionHeader(const QString& number)
{
    // Loads the header row and answers whether there is one. The doctor's number and department
    // are kept for a save that does not choose another doctor. HeaderOpened runs for a missing
    // prescription too, so it has to cope with an empty query; saving and deleting use an empty
    // number on purpose to blank the header.
    QueryCF00->Close();
    QueryCF00->SetSQL(HeaderSql());
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    QueryCF00->Open();
    LoadedDoctorNo_ = QueryCF00->FieldByName(u"YSGZH0"_s).AsString();
    LoadedDoctorDept_ = QueryCF00->FieldByName(u"SSKS00"_s).AsString();
    HeaderOpened();
    return !QueryCF00->IsEmpty();
}

void TPricingFormBase::OpenPrescriptionLines(const QString& number)
{
    // The amount of each line as the module's line rounding gives it.
    OpenLinesWithAmounts(*QueryCFMX, linesSql_, number, [this] { CalcLineAmount(); });
}

void TPricingFormBase::ClearLines()
{
    // Opens the query for an empty number instead of closing it, so the grid keeps its columns and
    // TBtnEditClick still finds the query active.
    OpenPrescriptionLines({});
}

void TPricingFormBase::ShowLoadedDoctor()
{
    IEdtYS->setText(QueryCF00->FieldByName(u"YSXM00"_s).AsString());
    // An empty ResultValues says that nobody was picked from the list. The name is read back from
    // the edit, so TakeDoctorGrades later compares like with like when it asks whether the loaded
    // doctor was kept.
    IEdtYS->ResultValues.clear();
    LoadedDoctorName_ = IEdtYS->text();
    ReadLoadedDoctorGrades();
}

// Doctor grades

void TPricingFormBase::TakeGradesOf(Query& doctor)
{
    // A doctor without a row gets "0" for all three grades, the same values a new prescription
    // starts with.
    NarcoticGrade = doctor.IsEmpty() ? u"0"_s : doctor.FieldByName(u"MZDJ00"_s).AsString().trimmed();
    ToxicGrade = doctor.IsEmpty() ? u"0"_s : doctor.FieldByName(u"DPDJ00"_s).AsString().trimmed();
    PsychotropicGrade = doctor.IsEmpty() ? u"0"_s : doctor.FieldByName(u"SJDJ00"_s).AsString().trimmed();
}

void TPricingFormBase::TakeDoctorGrades()
{
    // Three cases decide the grades. A doctor picked from the list brings them at positions 8 to
    // 10, hence the need for more than 10 values. Otherwise, while changing a prescription whose
    // doctor's name still stands in the edit, they are read again for that doctor. A name merely
    // typed gets "0" three times, so it carries no right to controlled drugs.
    const QStringList& v = IEdtYS->ResultValues;
    if (v.size() > 10) {
        NarcoticGrade = v.value(8).trimmed();
        ToxicGrade = v.value(9).trimmed();
        PsychotropicGrade = v.value(10).trimmed();
    } else if (EditMode == 2 && !LoadedDoctorNo_.isEmpty() && IEdtYS->text() == LoadedDoctorName_) {
        ReadLoadedDoctorGrades(); // the loaded prescription's doctor kept
    } else {
        NarcoticGrade = ToxicGrade = PsychotropicGrade = u"0"_s;
    }
}

void TPricingFormBase::IEdtYSExit()
{
    TakeDoctorGrades();
    // This only warns and the entry goes on. The drugs themselves are checked against the grades
    // line by line in ControlledLineFault.
    if (NarcoticGrade == u"0"_s && ToxicGrade == u"0"_s && PsychotropicGrade == u"0"_s)
        ShowWarning(u"该医生无毒麻处方权!"_s);
}

bool TPricingFormBase::OpenTypedPrescription(QWidget* next)
{
    // During an entry the number belongs to the prescription being written, so Enter just moves on
    // to the next edit and false tells the caller to load nothing.
    if (EditMode != 0) {
        next->setFocus();
        return false;
    }
    ExpandTypedPrescriptionNo(UEdtCFH, numberKind_);
    if (OpenPrescriptionHeader(UEdtCFH->text()))
        return true;
    // The header query is already empty here; the lines of the prescription shown before must go
    // as well, or they would stand under a number that was not found.
    ClearLines();
    ShowPrescriptionNotFound(UEdtCFH);
    return false;
}

bool TPricingFormBase::TakeOpenedPrescription(bool editable, const QString& refusal)
{
    if (!editable) {
        ShowWarning(refusal);
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        return false;
    }
    // From here on CurrentNo names the prescription the lines belong to. Saving compares the edit
    // with it, so it is set only once the prescription has proved editable.
    CurrentNo = UEdtCFH->text().trimmed();
    OpenPrescriptionLines(CurrentNo);
    return true;
}

// The product before rounding, such as 1.25 times 3 giving 3.75. CalcLineAmount applies the
// module's rounding mode and digits to it.
Currency TPricingFormBase::LineValue() const
{
    return FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString())
        * FixedValue(QueryCFMX->FieldByName(u"YPZSL0"_s).AsString());
}

void TPricingFormBase::CalcLineAmount()
{
    EditCurrentLine(*QueryCFMX);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits, LineValue());
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
}

// A drug is within the doctor's grades when its narcotic and toxic grades are at most the doctor's (as
// texts) and its psychotropic grade is 0 or, for a doctor graded above 0, at least the doctor's.
TGradeFilter DoctorGradeFilter(const QString& narcotic, const QString& toxic, const QString& psychotropic, bool insured,
    const QString& insuranceCategory, const QString& insuredCategory, const QString& feeClass)
{
    // For a doctor graded "2" the psychotropic test lets drugs graded 0, 2 and 3 pass and stops 1;
    // for a doctor graded "0" only drugs graded 0 remain. The condition ends with "and ", so
    // whoever uses it has to append a further condition, as DrugWithinGrades does.
    TGradeFilter filter {.Insured = insured,
        .Condition = u"(MZDJ00 <= :DM_MZDJ00 and DPDJ00 <= :DM_DPDJ00 and ((SJDJ00 >= cast(:DM_SJDJ00 as numeric) "
                     u"and cast(:DM_SJDJ00 as numeric) > 0) or SJDJ00 = 0)) and "_sql,
        .Params = {{u"DM_MZDJ00"_s, narcotic}, {u"DM_DPDJ00"_s, toxic}, {u"DM_SJDJ00"_s, psychotropic}}};
    // The insured view is also narrowed by insurance, fee class and patient category. The
    // parameters go in together with the text that names them, because a filter with one and not
    // the other could not run.
    if (insured) {
        filter.Condition += u"YBZXLB = :DM_YBZXLB and FBBH00 = :DM_FBBH00 and YBBRLB = :DM_YBBRLB and "_sql;
        filter.Params.insert(u"DM_YBZXLB"_s, insuranceCategory);
        filter.Params.insert(u"DM_FBBH00"_s, feeClass);
        filter.Params.insert(u"DM_YBBRLB"_s, insuredCategory);
    }
    return filter;
}

void NarrowToGrades(TInputEditBDE* lookup, const TGradeFilter& filter)
{
    // Table, condition and parameters must change together: the insured condition names columns
    // the query is expected to find in the insured view. DrugWithinGrades picks its view by the
    // same flag, so the list offered and the later check follow one rule.
    lookup->QueryOption.TableName = filter.Insured ? u"VW_YF_YBDMYPSRTS"_s : u"VW_YF_DMYPSRTS"_s;
    lookup->QueryOption.FilterStr = filter.Condition;
    lookup->QueryOption.FilterParams = filter.Params;
}

// Asks again for a single drug, since a line may have been entered before the doctor was changed.
// A count of 0 also results when the drug is not in the view for this pharmacy.
bool DrugWithinGrades(const TGradeFilter& filter, const QString& drug)
{
    const Sql view = filter.Insured ? u"VW_YF_YBDMYPSRTS"_sql : u"VW_YF_DMYPSRTS"_sql;
    QVariantMap p = filter.Params;
    p.insert(u"YFBMBH"_s, PharmacyDeptNo);
    p.insert(u"YPNM00"_s, drug);
    const std::unique_ptr<Query> q = OpenNewQuery(u"select count(1) COUNT0 from "_sql + view + u" where "_sql
            + filter.Condition + u"YFBMBH = :YFBMBH and YPNM00 = cast(:YPNM00 as numeric)"_sql,
        p);
    return q->FieldByName(u"COUNT0"_s).AsInteger() > 0;
}

bool TPricingFormBase::CheckLineQuantities(int nameColumn, int quantityColumn, const TLineQuantityCheck& more)
{
    // The line being typed must be posted first, or the check would run on its old values.
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    // Each line answers a text and the column to go to, and an empty text lets the check go on. A
    // line that passes is rewritten: its total goes into YPZSL0 and the dose unit JLDW00 becomes
    // the prescription unit CFDW00.
    return CheckEachLine(*QueryCFMX, DBGridEh1, [&]() -> std::pair<QString, int> {
        const QString name = QueryCFMX->FieldByName(u"YPMC00"_s).AsString().trimmed();
        const QString quantity = QueryCFMX->FieldByName(u"CSL000"_s).AsString().trimmed();
        if (const QString fault = LineEntryFault(name, quantity, u"数量"_s); !fault.isEmpty())
            return {fault, name.isEmpty() ? nameColumn : quantityColumn};
        // The total starts as the typed quantity, and the callback may change it through its
        // reference before it is stored. With "3" typed and the callback leaving it alone, YPZSL0
        // becomes "3".
        QString total = quantity;
        if (auto refusal = more(name, quantity, total); !refusal.first.isEmpty())
            return refusal;
        QueryCFMX->Edit();
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
        QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(QueryCFMX->FieldByName(u"JLDW00"_s).AsString());
        QueryCFMX->Post();
        return {};
    });
}

QString TPricingFormBase::ControlledLineFault(const QString& name, const Currency& total, const TGradeFilter& grades)
{
    // Stock is asked before the doctor's right, so a line failing both reports the shortage. An
    // empty answer means the line passes.
    if (!StockCoversLine(*QueryCFMX, total))
        return StockShortText(name);
    if (!DrugWithinGrades(grades, QueryCFMX->FieldByName(u"YPNM00"_s).AsString()))
        return u"药品\""_s + name + u"\"该医生无权开!"_s;
    return {};
}

bool TPricingFormBase::PatientGiven(const QString& patient, const QString& message, QWidget* edit)
{
    if (!patient.isEmpty())
        return true;
    ShowMsg(message);
    // A disabled edit cannot take the focus, so the message alone has to do then.
    if (edit->isEnabled())
        edit->setFocus();
    return false;
}

QString TPricingFormBase::LineUnitField() const
{
    return u"CFDW00"_s;
}

void TPricingFormBase::SwitchLineUnit()
{
    if (EditMode == 0 || !QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString drug = QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    if (units.isEmpty())
        return;
    // The cycle goes on from the line's own unit, so every line walks all of its drug's units; the dose
    // unit is never one F5 gives.
    const QString unitField = LineUnitField();
    const TDrugUnit* next = NextLineUnit(units, QueryCFMX->FieldByName(unitField).AsString(),
        FixedValue(QueryCFMX->FieldByName(u"ZHL000"_s).AsString()), QueryCFMX->FieldByName(u"JLDW00"_s).AsString());
    if (!next)
        return;
    // Unit, factor and both prices belong together and are replaced at once. The quantity stays: 2
    // units at 10.00 turned into 2 units at 0.50 go from 20.00 to 1.00, which is why the amount is
    // worked out again below.
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(unitField).SetAsString(next->Unit);
    QueryCFMX->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(next->RetailPrice);
    QueryCFMX->FieldByName(u"GJDJ00"_s).SetAsString(next->BuyPrice);
    CalcLineAmount();
}

void TPricingFormBase::DBGridEh1Enter()
{
    if (EditMode != 0)
        EnterInLine(DBGridEh1->Col());
}

void TPricingFormBase::FocusLine(int column)
{
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(column);
}

void TPricingFormBase::GoToNextLine()
{
    MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, 0);
}

void TPricingFormBase::NextColumnOrLine(int column, int lastColumn)
{
    // A negative answer means that no column to fill in is left up to lastColumn, so the entry
    // moves on to the next line.
    if (const int next = NextEntryColumn(DBGridEh1, column, lastColumn); next >= 0)
        DBGridEh1->SetCol(next);
    else
        GoToNextLine();
}

void TPricingFormBase::EnterInQuantityLine(int column, int nameColumn, int quantityColumn, int priceColumn)
{
    if (column == nameColumn) {
        DBGridEh1->SetCol(quantityColumn);
        return;
    }
    if (column == quantityColumn) {
        DBGridEh1->SetCol(priceColumn); // the typed quantity is posted
        // The stock test reads CSL000 from the line, so it must follow the column change above,
        // which posts the typed text. When stock does not allow it, the entry stays on this line.
        if (StockAllowsNextLine(
                *QueryCFMX, DBGridEh1, FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString()), quantityColumn))
            GoToNextLine();
        return;
    }
    NextColumnOrLine(column, quantityColumn);
}

void TPricingFormBase::EnterInNarcoticLine(int column, int nameColumn, int first, int last)
{
    if (column == nameColumn) {
        DBGridEh1->SetCol(first);
        return;
    }
    // Unlike EnterInQuantityLine this asks no stock question on the way; a shortage comes up when
    // the lines are checked by ControlledLineFault.
    if (column >= last) {
        GoToNextLine();
        return;
    }
    NextColumnOrLine(column, last);
}

// New, edit, save, delete

void TPricingFormBase::StartEntry()
{
    // The new number goes into both CurrentNo and the edit, so NumberUnchanged holds from the
    // start.
    CurrentNo = NextDocumentNo(numberKind_).trimmed();
    UEdtCFH->setText(CurrentNo);
    SetEditMode(1);
    IEdtYS->clear();
    IEdtYS->ResultValues.clear();
    // Nothing of a prescription loaded before goes into the new one.
    LoadedDoctorNo_.clear();
    LoadedDoctorDept_.clear();
    LoadedDoctorName_.clear();
    NarcoticGrade = ToxicGrade = PsychotropicGrade = u"0"_s;
}

void TPricingFormBase::TBtnEditClick()
{
    if (!QueryCFMX->Active())
        return;
    if (!IsOpenPrescription(UEdtCFH, CurrentNo)) {
        ClearLines();
        ShowMsg(u"该处方单不存在！"_s);
        return;
    }
    // Read afresh, so that editing starts from the lines as the database holds them now and not
    // from what was loaded when the prescription was first shown.
    OpenPrescriptionLines(CurrentNo);
    SetEditMode(2);
    EditStarted();
}

void TPricingFormBase::EditStarted()
{
    FocusLine(0);
}

void TPricingFormBase::TBtnCancelClick()
{
    // The cached edits go first, then the lines are reopened empty, and only then does the form
    // return to browsing.
    QueryCFMX->CancelUpdates();
    ClearLines();
    SetEditMode(0);
}

bool TPricingFormBase::NumberUnchanged()
{
    if (UEdtCFH->text().trimmed() == CurrentNo)
        return true;
    // The right number is put back but the save is still refused, so the user sees the correction
    // and has to start the save again.
    ShowWarning(u"处方号不对！"_s);
    UEdtCFH->setText(CurrentNo);
    return false;
}

bool TPricingFormBase::SaveMayStart()
{
    return NumberUnchanged();
}

void TPricingFormBase::RefuseProcessedPrescription()
{
    ShowWarning(processedMessage_);
}

void TPricingFormBase::TBtnSaveClick()
{
    if (!SaveMayStart())
        return;
    // The checks below read the line set, so the line still being typed is posted before them. An
    // empty last line left by the entry is then dropped, because it would otherwise fail the check
    // for a name.
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    DropEmptyLastLine(*QueryCFMX);
    if (!ValidatePrescriptionLines())
        return;
    if (!LinesHoldSaneAmounts(*QueryCFMX, DBGridEh1, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromRaw(Currency::Scale),
            quantityName_, quantityColumn_))
        return;
    // Taken after validation on purpose: CheckLineQuantities rewrites the totals in YPZSL0, and a
    // sum made earlier could differ from the lines saved.
    const Currency total = PrescriptionTotal();
    if (!ReadyToWrite())
        return;
    // Everything the service does is one transaction: any stop before its commit undoes all of it.
    TPricingSave save;
    save.Tables = tables_;
    save.EditMode = EditMode;
    save.Number = CurrentNo;
    // Without lines no header row is handed over. That is the case of a prescription whose lines
    // were all deleted, which the Emptied outcome below answers by blanking the whole form.
    if (!QueryCFMX->IsEmpty())
        save.Header = HeaderRow(total);
    save.BeforeHeader = [this] { return WriteBeforeHeader(); };
    save.AfterLines = [this] { return WriteAfterLines(); };
    const TPricingOutcome outcome = SavePricedPrescription(save, *QueryCFMX);
    switch (outcome.Result) {
    // After a stop, a processed prescription or a failure, this method leaves the edit mode and
    // the cached lines alone.
    case TPricingOutcome::Stopped:
        ShowPricingRefusal(outcome.Refusal);
        return;
    case TPricingOutcome::Processed:
        RefuseProcessedPrescription();
        return;
    case TPricingOutcome::Failed:
        ShowErrorDetail(u"保存出错."_s, outcome.Detail);
        SaveFailed(total);
        return;
    case TPricingOutcome::Emptied:
        // Nothing is left to edit, so the cache, number, header and lines are all emptied before
        // the form returns to browsing.
        QueryCFMX->CancelUpdates();
        UEdtCFH->clear();
        CurrentNo.clear();
        OpenPrescriptionHeader({});
        ClearLines();
        SetEditMode(0);
        return;
    case TPricingOutcome::Done:
        break;
    }
    ShowMsg(u"保存成功!"_s);
    // This method does not end the edit mode itself after a successful save; what follows, with
    // the total at hand, is up to Saved.
    Saved(total);
}

void TPricingFormBase::TBtnDeleteClick()
{
    if (!MayDelete())
        return;
    if (!PatientCardStillMatches())
        return;
    // The header is read again right before the question, so a number typed meanwhile or a
    // prescription gone since is noticed before anything is deleted.
    if (!OpenPrescriptionHeader(UEdtCFH->text())) {
        ShowPrescriptionNotFound(UEdtCFH);
        return;
    }
    if (!ConfirmYesNo(u"您真的要删除当前处方单吗？"_s, 3))
        return;
    const TPricingOutcome outcome
        = DeletePricedPrescription(tables_, UEdtCFH->text().trimmed(), [this] { return DeleteMore(); });
    if (outcome.Result == TPricingOutcome::Processed) {
        ShowWarning(processedMessage_);
        return;
    }
    if (outcome.Result == TPricingOutcome::Failed) {
        ShowErrorDetail(u"错误"_s, outcome.Detail);
        return;
    }
    if (outcome.Result == TPricingOutcome::Stopped) {
        ShowPricingRefusal(outcome.Refusal);
        return;
    }
    OpenPrescriptionHeader({});
    UEdtCFH->clear();
    IEdtYS->clear();
    // CurrentNo is forgotten before Deleted runs, so a window's own clean-up no longer sees the
    // deleted prescription as the current one.
    CurrentNo.clear();
    Deleted();
    ClearLines();
}

// Keys

void TPricingFormBase::TakeKeyToEdit(int& key, QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
    // A key set to 0 counts as used up, which the key handlers of this form rely on.
    key = 0;
}

bool TPricingFormBase::FormShortcut(int& key, Qt::KeyboardModifiers shift)
{
    QLineEdit* edit = ShortcutEdit();
    if (!edit || !(shift & Qt::AltModifier) || key != Qt::Key_1)
        return false;
    TakeKeyToEdit(key, edit);
    return true;
}

void TPricingFormBase::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    // Tab comes first, then the shortcuts, then Enter. Enter goes to the lookup edit having the
    // focus and, failing that, to the header edits.
    QWidget* focus = focusWidget();
    if (key == Qt::Key_Tab) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if (FormShortcut(key, shift))
        return;
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Stays true when a lookup took the key; only EnterInHeader can turn it to false and so let
    // Enter travel on.
    bool handled = true;
    RunGuarded([&] {
        for (const LineLookup& lookup : lookups_)
            if (focus == lookup.edit) {
                // Apply has to come before the column is asked, since the column to go to may
                // depend on what was just written to the line.
                lookup.apply();
                FocusLine(lookup.column());
                return;
            }
        handled = EnterInHeader(focus);
    });
    if (handled)
        key = 0;
}

bool TPricingFormBase::LineKeyPress(QKeyEvent* k)
{
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        QWidget* editor = QApplication::focusWidget();
        // Lookup edits are descendants of the grid just like cell editors, but they write their
        // choice through apply, so there is no cell text to commit for them.
        const bool lookup = std::any_of(
            lookups_.cbegin(), lookups_.cend(), [editor](const LineLookup& l) { return l.edit == editor; });
        const bool cell = editor && editor != DBGridEh1 && DBGridEh1->isAncestorOf(editor) && !lookup;
        // The cell's text goes to its line before Enter moves on (its editor would write it only later,
        // onto the line moved to), and the grid keeps the keys typed after it. A refused text stays in its cell.
        if (cell && !DBGridEh1->CommitEditor())
            return true;
        DBGridEh1Enter();
        return true;
    }
    if (k->key() == Qt::Key_Insert && parts_.InsertKeyAddsLine) {
        if (EditMode == 0)
            return false;
        QueryCFMX->Insert();
        return true;
    }
    if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
        // The key is used up even while browsing; the flag tells the call whether lines may be
        // deleted at all.
        DeleteCurrentLine(*QueryCFMX, EditMode != 0);
        return true;
    }
    // Other combinations with Alt or Ctrl are no typed text and must remain available to the
    // form's shortcuts.
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    return DBGridEh1KeyPress(k->text());
}

bool TPricingFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // The grid pointer is tested because the filter can be asked about other widgets before
    // BuildLines has made the grid.
    if (DBGridEh1 && watched == DBGridEh1) {
        if (event->type() == QEvent::KeyPress) {
            // The outer flag carries the answer out of the guarded call; if the handling fails
            // midway it stays false and the key goes on to the grid.
            bool consumed = false;
            RunGuarded([&] { consumed = LineKeyPress(static_cast<QKeyEvent*>(event)); });
            return consumed;
        }
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            RunGuarded([this] { SwitchLineUnit(); });
            return true;
        }
    }
    // The lookup list opening takes the focus into a window of its own: the edit's lookup is not over.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            RunGuarded([&] {
                for (const LineLookup& lookup : lookups_)
                    if (watched == lookup.edit) {
                        // A hidden lookup has already been applied or was not open, so its choice
                        // must not be written a second time.
                        if (lookup.edit->isVisible())
                            lookup.apply();
                        // Leaves only the lambda. The focus event itself still goes on to the base
                        // class, which the edit needs to finish losing the focus.
                        return;
                    }
                // Reached for any watched widget that is no lookup, the grid included, so EditLeft
                // has to pick out the edits it cares about.
                EditLeft(watched);
            });
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// A registered outpatient

TPricingFormParts WithCardButton(TPricingFormParts parts)
{
    // The flag must be set before the base constructor runs, because that is where the button is
    // made. The connection in the constructor below would otherwise meet a null button.
    parts.ReadCardButton = true;
    return parts;
}

TRegisteredPricingForm::TRegisteredPricingForm(QWidget* parent, const QString& caption, TPricingFormParts parts)
    : TPricingFormBase(parent, caption, WithCardButton(parts))
{
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
}

TRegisteredPricingForm::~TRegisteredPricingForm() = default;

void TRegisteredPricingForm::AddDoseColumns()
{
    // Column positions are used elsewhere through constants such as cUsage, cFreq and cDuration,
    // so the order here must agree with them. A bar in a caption separates a shared heading from
    // the column's own, as in the two columns under "每次剂量". The footer shows the word for total,
    // the number of lines and the sum of the amounts.
    TDBGridEh* g = DBGridEh1;
    TGridColumn* name = AddLineColumn(g, u"YPMC00"_s, u"药品名称"_s, 160, false);
    name->FooterText = u"合  计"_s;
    name->FooterKind = TFooterKind::Text;
    AddLineColumn(g, u"YPGG00"_s, u"规格"_s, 80, true)->FooterKind = TFooterKind::Count;
    AddLineColumn(g, u"CSL000"_s, u"每次剂量|数量"_s, 50, false);
    AddLineColumn(g, u"JLDW00"_s, u"每次剂量|单位"_s, 40, true);
    AddLineColumn(g, u"YPYFMC"_s, u"用法"_s, 70, false);
    AddLineColumn(g, u"PCMC00"_s, u"频次"_s, 50, false);
    AddLineColumn(g, u"YYSJ00"_s, u"持续用药|数量"_s, 50, false);
    AddLineColumn(g, u"YYSJDW"_s, u"持续用药|单位"_s, 40, true);
    AddLineColumn(g, u"YPZSL0"_s, u"药品总量|数量"_s, 60, false);
    AddLineColumn(g, u"CFDW00"_s, u"药品总量|单位"_s, 40, true);
    AddLineColumn(g, u"LSDJ00"_s, u"零售价"_s, 60, true);
    TGridColumn* amount = AddLineColumn(g, u"C_YPJE"_s, u"金额"_s, 70, true);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
}

void TRegisteredPricingForm::FinishLineGrid()
{
    TDBGridEh* g = DBGridEh1;
    FinishInsuredLineGrid(g, QueryCFMX);
    // Dose, duration and total depend on each other, so text typed into them goes through the
    // form's setters. Written straight to the field, a new dose would leave the old total and
    // amount standing.
    HandTypedTextToForm(g, u"CSL000"_s, [this](const QString& t) { QueryCFMXCSL000SetText(t); });
    HandTypedTextToForm(g, u"YYSJ00"_s, [this](const QString& t) { QueryCFMXYYSJ00SetText(t); });
    HandTypedTextToForm(g, u"YPZSL0"_s, [this](const QString& t) { QueryCFMXYPZSL0SetText(t); });
}

void TRegisteredPricingForm::AddUsageLookup(std::function<int()> column)
{
    IEdtYPYF = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPYF"_s);
    SetUsageLookup(IEdtYPYF);
    AddLineLookup(
        IEdtYPYF, [this] { IEdtYPYFExit(); }, std::move(column));
}

void TRegisteredPricingForm::AddFrequencyLookup()
{
    IEdtPC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtPC"_s);
    SetFrequencyLookup(IEdtPC);
    AddLineLookup(
        IEdtPC, [this] { IEdtPCExit(); }, [] { return int(cDuration); });
}

void TRegisteredPricingForm::ShowEditMode(bool browse)
{
    UEdtGHH->setReadOnly(!browse);
}

// Patient look-up

void TRegisteredPricingForm::LoadPatientRegistration(int kind, const QString& rawValue)
{
    // The kinds follow from the callers: 0 is a typed registration number, 1 a patient id read
    // from a card, 2 a typed case number and 3 a swiped one. The kind is kept because the check
    // before saving or deleting needs to know whether a card was read.
    LookupKind = kind;
    const bool byCase = FindsByCaseNumber(kind);
    // The window's select text has to end where a further condition can follow, since the search
    // by registration, case or patient is appended directly. All three use the same parameter.
    Sql sql = RegistrationSql();
    if (kind == 0)
        sql += u"g.GHH000 = :V"_sql;
    else if (byCase)
        sql += u"g.BRBLH0 = :V"_sql;
    else
        sql += u"g.BRID00 = :V"_sql;
    sql += u" order by g.GHH000"_sql;
    Query q(sql);
    q.ParamByName(u"V"_s).SetAsString(rawValue.trimmed());
    q.Open();
    if (q.IsEmpty()) {
        QLineEdit* focus = byCase ? static_cast<QLineEdit*>(UEdtBLH) : UEdtGHH;
        ShowMsg(kind == 0 ? u"该挂号号不存在或已经失效！"_s
                : byCase  ? u"该病历号不存在或无有效的挂号！"_s
                          : u"该病人卡未挂号！"_s);
        focus->setFocus();
        focus->selectAll();
        return;
    }
    // A card holder of another fee class is priced by the card, unless the number typed is a registration.
    if ((kind == 0 || kind == 2) && HasActiveCardAccount(q.FieldByName(u"BRID00"_s).AsString())
        && q.FieldByName(u"FBBH00"_s).AsString().trimmed() != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s)
        && !ExistsRegistration(UEdtGHH->text().trimmed())) {
        ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
        return;
    }
    // A patient can hold several registrations, so the user picks one, except when a registration
    // number was given in the first place.
    if (kind != 0 && q.RecordCount() > 1) {
        TfrmYF_XZGHKS chooser(this);
        for (q.First(); !q.Eof(); q.Next())
            chooser.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(q.FieldByName(u"XM0000"_s).AsString(),
                q.FieldByName(u"GHH000"_s).AsString(), q.FieldByName(u"GHKSMC"_s).AsString()));
        chooser.LBox->setCurrentRow(0);
        if (chooser.ShowModal() == ModalResult::Cancel || chooser.LBox->currentRow() < 0)
            return;
        // The list was filled in the query's order, but its rows count from 0 and records from 1:
        // the second row, 1, is record 2.
        q.SetRecNo(chooser.LBox->currentRow() + 1);
    }
    // The patient's fields are taken only now, after all the refusals, so a cancelled choice or a
    // failed search leaves the patient loaded before in place.
    PatientId = q.FieldByName(u"BRID00"_s).AsString();
    RegistrationNo = q.FieldByName(u"GHH000"_s).AsString().trimmed();
    UEdtGHH->setText(RegistrationNo);
    RegistrationDept = q.FieldByName(u"GHKS00"_s).AsString();
    RegistrationId = q.FieldByName(u"GHID00"_s).AsString();
    FeeClass = q.FieldByName(u"FBBH00"_s).AsString().trimmed();
    BirthDate = q.FieldByName(u"CSRQ00"_s).AsString();
    ShowRegistration(q);
    // The insurance is read after FeeClass was set from the registration, because TakeInsurance
    // may replace it with the insurance's own class.
    ReadInsurance();
    OfferUnprocessedPrescriptions();
}

void TRegisteredPricingForm::TakeInsurance(Query& row, const QString& categoryField)
{
    // "0" stands for not insured, and PrescriptionTotal tests for just that, so empty values are
    // turned into it below. Without an insurance row the fee class of the registration stays.
    InsuranceCategory = row.IsEmpty() ? QString() : row.FieldByName(categoryField).AsString().trimmed();
    InsuredCategory = row.IsEmpty() ? QString() : row.FieldByName(u"YBBRLB"_s).AsString().trimmed();
    if (!row.IsEmpty())
        FeeClass = row.FieldByName(u"FBBH00"_s).AsString().trimmed();
    if (InsuranceCategory.isEmpty())
        InsuranceCategory = u"0"_s;
    if (InsuredCategory.isEmpty())
        InsuredCategory = u"0"_s;
}

void TRegisteredPricingForm::OfferUnprocessedPrescriptions()
{
    const QStringList found = UnprocessedPrescriptions();
    if (!found.isEmpty() && ConfirmYesNo(u"该挂号号已经存在处方,是否将原处方调出修改?"_s, 3)) {
        // A single open prescription is loaded at once, while several go to the maintenance list
        // to choose from. When there is none, or the user declines, a new entry starts.
        if (found.size() == 1)
            OpenFoundPrescription(found.first());
        else
            OpenMaintenanceList();
        return;
    }
    StartNewPrescription();
}

TBaseDLLForm* TRegisteredPricingForm::OpenMaintenanceWindow(const QString& className)
{
    // A module without the maintenance window shows nothing.
    TBaseDLLForm* list = CreateFormByClassName(className);
    if (!list)
        return nullptr;
    // The list starts 10 days back: opened on the 15th, it begins with the 5th.
    list->setProperty("StartDate", QDate::currentDate().addDays(-10));
    list->setProperty("RegistrationNo", RegistrationNo);
    list->setProperty("PatientId", PatientId);
    return list;
}

void TRegisteredPricingForm::StartNewPrescription()
{
    TBtnAddClick();
}

void TRegisteredPricingForm::UEdtGHHKeyDown()
{
    if (EditMode != 0) {
        UEdtCFH->setFocus();
        return;
    }
    // A card swiped into the edit leaves the case number there. The reader empties the edit on Enter
    // before it knows whether the text was swiped: a typed registration number is put back.
    const QString typed = UEdtGHH->text();
    QChar key = u'\r';
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, key)) {
        const QString caseNo = UEdtGHH->text().trimmed();
        UEdtGHH->clear();
        LoadSwipedCase(caseNo);
        return;
    }
    // Put back before the search, not after it: the card rule in LoadPatientRegistration reads the
    // number from this edit.
    UEdtGHH->setText(typed);
    LoadPatientRegistration(0, typed);
}

void TRegisteredPricingForm::LoadSwipedCase(const QString& caseNo)
{
    LoadPatientRegistration(3, caseNo);
}

void TRegisteredPricingForm::UEdtBLHKeyDown()
{
    LoadPatientRegistration(2, UEdtBLH->text());
}

void TRegisteredPricingForm::TBtnReadCardClick()
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return;
    LoadPatientRegistration(1, patientId);
}

bool TRegisteredPricingForm::PatientCardStillMatches()
{
    return PricingCardStillMatches(LookupKind == 1, PatientId);
}

bool TRegisteredPricingForm::SaveMayStart()
{
    if (!PatientCardStillMatches())
        return false;
    // Saving under a changed number would price the loaded patient's drugs under another
    // registration. The loaded number is put back and the save refused, as NumberUnchanged does
    // for the prescription.
    if (UEdtGHH->text().trimmed() != RegistrationNo) {
        ShowWarning(u"挂号号不对！"_s);
        UEdtGHH->setText(RegistrationNo);
        return false;
    }
    return NumberUnchanged();
}

Currency TRegisteredPricingForm::PrescriptionTotal()
{
    // The lines are summed from rounded amounts and the sum is rounded once more. Insured patients
    // have their own settings for that, with mode 0 and 2 digits when unset; the others go through
    // the module's general rounding.
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromDouble(1));
    if (InsuranceCategory != u"0"_s)
        return RoundAmount(quint8(GetSysParam(u"YF_CFZJE_CZFS_YB"_s, u"0"_s).toInt()),
            GetSysParam(u"YF_CFZJE_SRWS_YB"_s, u"2"_s).toInt(), lines);
    return RoundedPrescriptionTotal(lines);
}

QString TRegisteredPricingForm::ChosenDoctorNo() const
{
    // The number is at position 4 of the picked row and the department at 5. With nobody picked,
    // the loaded prescription's doctor stays, which for a new entry is empty.
    return IEdtYS->ResultValues.size() > 4 ? IEdtYS->ResultValues.value(4) : LoadedDoctorNo_;
}

QString TRegisteredPricingForm::ChosenDoctorDept() const
{
    return IEdtYS->ResultValues.size() > 5 ? IEdtYS->ResultValues.value(5) : LoadedDoctorDept_;
}

void TRegisteredPricingForm::FocusRegistration()
{
    UEdtGHH->setFocus();
    UEdtGHH->selectAll();
}

// Quantities

QString TRegisteredPricingForm::LineTotal(const QString& dose) const
{
    // The dose is a parameter and not read from the line, so that a typed one can be tried before
    // it is stored.
    return WholeLineUnits(dose, QueryCFMX->FieldByName(u"ZHL000"_s).AsString(),
        QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(), QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
}

void TRegisteredPricingForm::CalcLineTotal()
{
    EditCurrentLine(*QueryCFMX);
    // An empty total means that it cannot be worked out from the line, and the quantity already
    // there is then kept. The amount is renewed either way.
    const QString total = LineTotal(QueryCFMX->FieldByName(u"CSL000"_s).AsString());
    if (!total.isEmpty())
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
}

void TRegisteredPricingForm::QueryCFMXCSL000SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    // Both tests come before the line is touched: a text that is no acceptable number, or a dose
    // whose total would not fit, leaves the line as it was.
    if (!AcceptTypedNumber(text, u"每次剂量"_s) || !WorkedOutQuantityFits(LineTotal(text), TotalQuantityName()))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text);
    CalcLineTotal();
}

void TRegisteredPricingForm::QueryCFMXYYSJ00SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    // A typed duration counts for every class.
    const QString total = WholeLineUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
        QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), text, QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
    if (!AcceptTypedNumber(text, u"持续用药"_s) || !WorkedOutQuantityFits(total, TotalQuantityName()))
        return;
    // The duration and the total worked out from the typed text are stored together, so the line
    // does not hold a new duration beside an old total.
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YYSJ00"_s).SetAsString(text);
    if (!total.isEmpty())
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
}

void TRegisteredPricingForm::QueryCFMXYPZSL0SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, TotalQuantityName()))
        return;
    // A line holds whole units: a typed part of one is rounded up.
    EditCurrentLine(*QueryCFMX);
    // A typed 2.3 becomes 3. The dose and duration are left alone, so changing either of them
    // later works the total out anew and replaces the typed one.
    QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(RoundedUpQuantity(text.trimmed().toDouble()));
    CalcLineAmount();
}

void TRegisteredPricingForm::IEdtYPYFExit()
{
    TakeChosenUsage(IEdtYPYF, u"YPYFMC"_s);
}

void TRegisteredPricingForm::TakeChosenUsage(TInputEditBDE* edit, const QString& field)
{
    // More than 3 values mean that a row was picked; its first one is the name. Without a choice
    // the line is not put into edit at all.
    if (edit->ResultValues.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(field).SetAsString(edit->ResultValues.value(0));
    }
    // With the choice emptied, running this again for the same edit finds nothing to write.
    edit->ResultValues.clear();
    edit->clear();
    edit->hide();
}

bool TRegisteredPricingForm::PlaceUsageOrFrequency(int column, TInputEditBDE* usage, const QString& typed)
{
    // The usage edit is passed in by the caller, while the frequency edit is the form's own. False
    // means the key belongs to neither column and is still free.
    if (column != cUsage && column != cFreq)
        return false;
    PlaceLookupEditOverCell(column == cUsage ? usage : IEdtPC, DBGridEh1, typed);
    return true;
}

void TRegisteredPricingForm::FinishChosenDrug(const QStringList& values, const QString& rowClass)
{
    // The fields are written without opening the line for editing, so the caller must have done
    // that already. The total comes after the class and the unit, and the edit's own values are
    // cleared last because the list passed in may be those very values.
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(values.value(6));
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(values.value(16));
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(values.value(17));
    QueryCFMX->FieldByName(u"YPDLBH"_s).SetAsString(rowClass);
    CalcLineTotal();
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
}

void TRegisteredPricingForm::IEdtPCExit()
{
    const QStringList v = IEdtPC->ResultValues;
    if (v.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(v.value(0));
        // The period is kept as text with a star in front: "1" and "天" give "*1天". The times per
        // period go to ZQCS00, where LineTotal later finds them.
        QueryCFMX->FieldByName(u"YYSJDW"_s).SetAsString(u"*"_s + v.value(5) + v.value(6));
        QueryCFMX->FieldByName(u"ZQCS00"_s).SetAsString(v.value(7));
        QueryCFMX->FieldByName(u"PCID00"_s).SetAsString(v.value(1));
        // The period's times per period count, whatever the class.
        const QString total = WholeLineUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
            QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(), v.value(7));
        if (!total.isEmpty())
            QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
        CalcLineAmount();
    }
    IEdtPC->ResultValues.clear();
    IEdtPC->clear();
    IEdtPC->hide();
}

// Keys

bool TRegisteredPricingForm::FormShortcut(int& key, Qt::KeyboardModifiers shift)
{
    // F2 reads the card, Alt+1 goes to the registration number and Alt+5 to the case number. Other
    // Alt combinations answer true without using up the key, so FormKeyDown stops there and
    // Alt+Enter is not taken for Enter.
    if (key == Qt::Key_F2) {
        key = 0;
        RunGuarded([this] { TBtnReadCardClick(); });
        return true;
    }
    if (!(shift & Qt::AltModifier))
        return false;
    if (key == Qt::Key_1 || key == Qt::Key_5)
        TakeKeyToEdit(key, key == Qt::Key_1 ? static_cast<QLineEdit*>(UEdtGHH) : UEdtBLH);
    return true;
}

bool TRegisteredPricingForm::EnterInHeader(QWidget* focus)
{
    // False for any other widget keeps FormKeyDown from using up Enter there.
    if (focus == UEdtGHH)
        UEdtGHHKeyDown();
    else if (focus == UEdtCFH)
        UEdtCFHKeyDown();
    else if (focus == UEdtBLH)
        UEdtBLHKeyDown();
    else
        return false;
    return true;
}

bool TRegisteredPricingForm::eventFilter(QObject* watched, QEvent* event)
{
    // Every typed character reaches the swipe reader: it tells a swipe from typing by the time since the
    // first one.
    if (watched == UEdtGHH && event->type() == QEvent::KeyPress && EditMode == 0) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Enter is left out because UEdtGHHKeyDown hands it to the reader itself, and keys without
        // text have nothing to pass on. The event is not used up, so the character still goes on
        // its normal way to the edit.
        if (!text.isEmpty() && text.at(0) != u'\r') {
            QChar key = text.at(0);
            RunGuarded([&] { ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, key); });
        }
    }
    return TPricingFormBase::eventFilter(watched, event);
}

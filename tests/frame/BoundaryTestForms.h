/*
 * Supplies small page classes that the module's action handlers can create by class name once they
 * are registered. The pages note what they receive through InitMode or find in a global during
 * FormCreate, and the tests read those notes afterwards. TestFormClasses ties the registrations to
 * its own lifetime, so it must outlive the pages.
 */
#pragma once
// Pages of the action table's classes as the boundary tests need them: they record what the frame
// did to them (modes, creation order) and nothing else.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"

#include <QLineEdit>
#include <QPushButton>

class TfrmYF_YPKCYJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPKCYJ(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
};

class TfrmYF_YPCKQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPCKQR(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
    // Invokable, so that it can be called by name through the meta-object, without the caller
    // knowing the class. Values are appended, which makes repeated calls on a reused page visible.
    Q_INVOKABLE void InitMode(int mode) { modes << mode; }
    QList<int> modes;
};

class TfrmYF_KSJYQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYQR(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
    Q_INVOKABLE void InitMode(const QString& caption) { captions << caption; }
    QStringList captions;
};

class TfrmYF_BQTYKD : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYKD(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
    QString modeAtCreation;

protected:
    // Keeps the global's value as of creation; a later change of the global does not alter it.
    void FormCreate() override
    {
        TBaseDLLForm::FormCreate();
        modeAtCreation = ReturnOrderFormMode;
    }
};

class TfrmYF_FYFHQR : public TBaseDLLForm
{
    Q_OBJECT
    Q_PROPERTY(int CheckMode MEMBER CheckMode)
public:
    explicit TfrmYF_FYFHQR(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
    // Starts at -1, so a value set through the property can be told from an untouched one.
    int CheckMode = -1;
};

class TfrmYF_MZCFFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFFY(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }
};

// A form whose creation fails in the database.
class TfrmYF_YPTJQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTJQR(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    { }

protected:
    void FormCreate() override
    {
        TBaseDLLForm::FormCreate();
        // The server rejects the unknown column, so the error leaves FormCreate while the page is
        // still being made.
        Query broken("select no_such_column from dual"_sql);
        broken.Open();
    }
};

// Registers the test pages for one test and removes them again.
class TestFormClasses
{
public:
    TestFormClasses()
    {
        RegisterForm<TfrmYF_YPKCYJ>();
        RegisterForm<TfrmYF_YPCKQR>();
        RegisterForm<TfrmYF_KSJYQR>();
        RegisterForm<TfrmYF_BQTYKD>();
        RegisterForm<TfrmYF_FYFHQR>();
        RegisterForm<TfrmYF_MZCFFY>();
        RegisterForm<TfrmYF_YPTJQR>();
    }
    ~TestFormClasses()
    {
        // Must name the same classes as the constructor; one left out would stay registered for
        // later tests.
        for (const char* name : {"TfrmYF_YPKCYJ", "TfrmYF_YPCKQR", "TfrmYF_KSJYQR", "TfrmYF_BQTYKD", "TfrmYF_FYFHQR",
                 "TfrmYF_MZCFFY", "TfrmYF_YPTJQR"})
            UnregisterFormClass(QString::fromLatin1(name));
    }
};

#pragma once
// The column chooser: a small two-list dialog that decides which columns of a grid are visible.
// Nothing is stored; the choice lasts as long as the form.

#include "ModalDialog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class TDBGridEh;

class TDBgridEhAgent : public QObject
{
    Q_OBJECT
public:
    explicit TDBgridEhAgent(QObject* owner = nullptr, const QString& name = {});
    ~TDBgridEhAgent() override;

    TDBGridEh* Source() const;
    void SetSource(TDBGridEh* grid);

    // Builds the dialog and takes the grid's column count and captions.
    void AgentCreate();
    // Builds the dialog anew, lists the hidden columns on the left and the visible ones on the right,
    // and shows it; OK shows exactly the columns listed on the right (an empty list changes nothing).
    void ShowColumnChooser();

    // The dialog, while it exists.
    TModalDialog* Dialog() const { return dialog_.get(); }
    QListWidget* ListHidden() const { return listHidden_; }
    QListWidget* ListShown() const { return listShown_; }
    QPushButton* ButtonMoveOne() const { return moveOne_; }
    QPushButton* ButtonMoveAll() const { return moveAll_; }
    QPushButton* ButtonBackOne() const { return backOne_; }
    QPushButton* ButtonBackAll() const { return backAll_; }
    QPushButton* ButtonOK() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

private:
    void Apply();

    QPointer<TDBGridEh> source_;
    std::unique_ptr<TModalDialog> dialog_;
    bool created_ = false;
    int columnCount_ = 0;
    QStringList captions_;
    QListWidget* listHidden_ = nullptr;
    QListWidget* listShown_ = nullptr;
    QPushButton* moveOne_ = nullptr;
    QPushButton* moveAll_ = nullptr;
    QPushButton* backOne_ = nullptr;
    QPushButton* backAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Moves the selected items (or, with none selected, the current one) to the end of the other list.
void MoveSelectedItems(QListWidget* from, QListWidget* to);
// Moves every item, in order.
void MoveAllItems(QListWidget* from, QListWidget* to);

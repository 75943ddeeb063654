#pragma once
// The navigator over a data set: first, prior, next and last record, with their hints.

#include <QWidget>

class Query;
class QToolButton;

class TDBNavigator : public QWidget
{
    Q_OBJECT
public:
    TDBNavigator(QWidget* parent, const QString& name, Query* dataSet = nullptr);

    // The data set moved; nullptr (or a closed one) leaves the buttons without effect. Not owned.
    void SetDataSet(Query* dataSet) { dataSet_ = dataSet; }
    Query* DataSet() const { return dataSet_; }

    QToolButton* ButtonFirst() const { return first_; }
    QToolButton* ButtonPrior() const { return prior_; }
    QToolButton* ButtonNext() const { return next_; }
    QToolButton* ButtonLast() const { return last_; }

private:
    Query* dataSet_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* prior_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
};

#pragma once
// A combo box whose items carry a parallel list of codes: the user sees Items, the program reads the
// code in Values at the chosen index.

#include <QComboBox>
#include <QStringList>

class TExpandComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TExpandComboBox(QWidget* parent = nullptr, const QString& name = {});

    // One code per item, at the same index.
    QStringList Values;
    void SetValues(const QStringList& values) { Values = values; }

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The code of the chosen item; empty when nothing is chosen or the item has no code.
    QString CurrentValue() const { return Values.value(currentIndex()); }
};

#pragma once
// The line queries and columns that the store's review windows show under their document lists.

#include "uReviewFormBase.h"

class QDateEdit;
class QLabel;
class QObject;
class QWidget;
class Query;
class TDBGridEh;

// Lines of :RKDH00 with the catalogue note and the quantity text RKZSL0 (whole line units, then the rest in
// measure units). perStockUnit shows the prices per stock unit with the insurance codes; otherwise they stay
// per the line's own unit. The amounts are the line's quantity times its own price either way.
Query* NewStockInLinesQuery(QObject* owner, bool perStockUnit);

// Name (with the total) and 规格, the quantity columns, retail and purchase price and amount and
// the margin, batch and expiry; then the catalogue note where asked.
void AddStockInLineColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> quantity, bool catalogueNote);

// Name (with the total text) and 规格, the quantity columns, purchase and retail price and amount
// and the margin, then the tail columns; all 80 wide.
void AddStockOutLineColumns(TDBGridEh* grid, const QString& totalText, std::initializer_list<TReviewColumn> quantity,
    std::initializer_list<TReviewColumn> tail);

// The row "label start (&1) end (&2)" above a list of requisitions.
QWidget* NewRequisitionDateRow(QWidget* parent, QLabel* label, QDateEdit*& start, QDateEdit*& end);
// The requisitions (number, receiver, date and, where asked, the store) under "申领单号", as DBGridEhSLDH.
QWidget* NewRequisitionListPane(QWidget* parent, Query* list, bool withStore, TDBGridEh*& grid);
// Reopens list for this pharmacy between the days start and end ('YYYYMMDD').
void OpenRequisitionList(Query* list, const QString& start, const QString& end);

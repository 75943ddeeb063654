#pragma once
// Stock of the test databases: the invariant every database must keep (each drug row of a pharmacy or a
// store equals the sum of its batch rows, nothing is negative, and the stock moves only with its ledger),
// and fixtures that set stock without breaking it.

#include <QStringList>

class Database;
class TestDatabase;

// One line per pharmacy or store and drug that breaks the invariant ("pharmacy 401 drug 1001: drug row 408,
// batches 480"), then per drug whose stock moved since the database was made by other than the sum of its
// ledger movements ("pharmacy 401 drug 1001: the stock moved by -24 since the database was made, its ledger
// by 0"); empty when both hold. Every TestDatabase runs it before it is dropped.
QStringList StockInvariantBreaches(const TestDatabase& db);
// Drug rows against batch rows on a connection of the data layer (what it has committed, and its own work).
QStringList StockInvariantBreaches(Database& db);
// Each drug's stock and ledger sum as the database holds them now (JSON): where the ledger check starts.
QString StockLedgerBaseline(const TestDatabase& db);

// Sets the stock (dose units) of the drug to the quantity, the drug row and its batches together: the
// batch that expires first holds all of it, the others none; a drug without a row or a batch gets them.
// Each batch moves through the stock routine (kind 'P', document "FIXTURE"), so the ledger records it.
void SetPharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity);
// The same for every drug the pharmacy keeps.
void SetPharmacyStockOfEveryDrug(const TestDatabase& db, int pharmacy, double quantity);
void SetStoreStock(const TestDatabase& db, int store, int drug, double quantity);
// Moves the quantity (dose units: + in, - out) of the drug into or out of the batch (KCLSH0; 0 lets the
// routine choose) through the stock routine as SetPharmacyStock does: fixtures that make batches of their
// own insert them empty and stock them with this.
void MovePharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity, qint64 batch = 0);
void MoveStoreStock(const TestDatabase& db, int store, int drug, double quantity, qint64 batch = 0);
// The same on a connection of the data layer, inside its open work: a fixture that wrote rows there
// without a commit moves their stock there too, so nothing waits on that work and its rollback takes both.
void MovePharmacyStock(Database& db, int pharmacy, int drug, double quantity, qint64 batch = 0);
// Removes the pharmacy's stock row of the drug and its batch rows (a drug it has never kept).
void RemovePharmacyStock(const TestDatabase& db, int pharmacy, int drug);

#pragma once
// Stock of the test databases: the invariant every database must keep (each drug row of a pharmacy or a
// store equals the sum of its batch rows, and nothing is negative), and fixtures that set stock without
// breaking it.

#include <QStringList>

class Database;
class TestDatabase;

// One line per pharmacy or store and drug that breaks the invariant ("pharmacy 401 drug 1001: drug row 408,
// batches 480"); empty when it holds. Every TestDatabase runs it before it is dropped.
QStringList StockInvariantBreaches(const TestDatabase& db);
// The same on a connection of the data layer (what it has committed, and its own work).
QStringList StockInvariantBreaches(Database& db);

// Sets the stock (dose units) of the drug to the quantity, the drug row and its batches together: the
// batch that expires first holds all of it, the others none; a drug without a row or a batch gets them.
void SetPharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity);
// The same for every drug the pharmacy keeps.
void SetPharmacyStockOfEveryDrug(const TestDatabase& db, int pharmacy, double quantity);
void SetStoreStock(const TestDatabase& db, int store, int drug, double quantity);
// Removes the pharmacy's stock row of the drug and its batch rows (a drug it has never kept).
void RemovePharmacyStock(const TestDatabase& db, int pharmacy, int drug);

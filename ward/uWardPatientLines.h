#pragma once
// The columns of one drug's lines by patient, as the ward injection windows show them.

class TDBGridEh;
class TGridColumn;

// Inpatient number, bed, name (over the footer's "合  计"), dose, frequency, use, quantity (summed), unit and
// price, named "col" + field; the price column is returned.
TGridColumn* AddPatientLineColumns(TDBGridEh* grid);

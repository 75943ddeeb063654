#pragma once
// What the narcotic dispensing windows of outpatients and of inpatients build alike: the checker's look-up,
// the manufacturer's look-up over the lines and the manufacturer it puts into the current line.

class QWidget;
class Query;
class TInputEditBDE;

// The checker's look-up by card number, name or initials; the window gives it its table.
void LookUpCheckers(TInputEditBDE* edit);
// The hidden manufacturer look-up "IEdtCJ" over BM_YPSCCJ.
TInputEditBDE* NewMakerLookup(QWidget* owner);
// A manufacturer chosen in the look-up goes into the current line's YPSCCJ; the look-up is hidden and emptied.
void TakeChosenMaker(TInputEditBDE* lookup, Query* lines);

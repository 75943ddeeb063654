#pragma once
// What the loss entry and the older stock-out entry share as windows: the two drug lookups laid over the grid
// of an entered stock-out's lines.

#include <utility>

class TDBGridEh;
class TInputEditBDE;

// The hidden drug lookups over the grid, IEdtYPMC of every drug (VW_YF_YPSRTS_ALL) and IEdtYPMC1 of the
// pharmacy's batches (VW_YF_YPPCKCTS). A loss shows the retail price, a stock-out the trade name and a batch's
// expiry; the lines take the chosen values by position.
std::pair<TInputEditBDE*, TInputEditBDE*> NewStockOutDrugLookups(TDBGridEh* grid, bool loss);

#include "uStockInEntryForm.h"

#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

void TStockInEntryForm::SaveLoadedStockIn(const TStockInSave& doc, Query& lines, const std::function<void()>& forget)
{
    const TStockInSaved saved = SaveStockIn(doc).Result;
    if (saved == TStockInSaved::Saved)
        lines.CommitUpdates();
    else
        lines.CancelUpdates();
    if (saved == TStockInSaved::NotEntered) {
        ShowWarning(u"所操作的入库单已经被确认,不能再次进行操作！"_s);
        SetMode(0);
        return;
    }
    if (saved == TStockInSaved::Emptied) {
        if (forget)
            forget();
        DropEmptiedDocument();
        return;
    }
    ShowLoadedSaved(doc.Number);
}

bool TStockInEntryForm::DeleteLoadedStockIn(QString (DbError::*detail)() const)
{
    if (!ConfirmDeleteLoaded())
        return false;
    bool deleted = false;
    try {
        deleted = DeleteEnteredStockIn(loadedNo_);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, (e.*detail)());
        return false;
    }
    if (!deleted) {
        ShowWarning(u"所操作的入库单已经被确认,不能删除！"_s);
        SetMode(0);
    }
    return deleted;
}

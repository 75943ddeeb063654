/*
 * The list owns its items and each item points back to it; an index is searched on demand, so it
 * stays right after deletions.
 */
#include "uPubCollection.h"

int TBaseItem::Index() const
{
    return collection_ ? collection_->IndexOf(this) : -1;
}

TBaseItem* TBaseList::Add()
{
    items_.push_back(CreateItem());
    items_.back()->collection_ = this;
    return items_.back().get();
}

TBaseItem* TBaseList::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

int TBaseList::IndexOf(const TBaseItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item)
            return int(i);
    }
    return -1;
}

// Destroys the item, so pointers to it become invalid; later items move down one place.
void TBaseList::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

void TBaseList::Clear()
{
    items_.clear();
}

#pragma once
// Owning lists of items in insertion order: the base of the module's settings, layout and filter lists.

#include <QString>
#include <memory>
#include <vector>

class TBaseList;

class TBaseItem
{
public:
    virtual ~TBaseItem() = default;
    TBaseList* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TBaseList;
    TBaseList* collection_ = nullptr;
};

class TBaseList
{
public:
    TBaseList() = default;
    virtual ~TBaseList() = default;
    TBaseList(const TBaseList&) = delete;
    TBaseList& operator=(const TBaseList&) = delete;

    TBaseItem* Add(); // a new item of the list's item class, appended
    TBaseItem* GetItem(int index) const; // nullptr out of range
    int Count() const { return int(items_.size()); }
    int IndexOf(const TBaseItem* item) const;
    void Delete(int index);
    void Clear();

protected:
    virtual std::unique_ptr<TBaseItem> CreateItem() const { return std::make_unique<TBaseItem>(); }

private:
    std::vector<std::unique_ptr<TBaseItem>> items_;
};

// A typed list: Add and GetItem answer the item class.
template <class Item> class TTypedList : public TBaseList
{
public:
    Item* Add() { return static_cast<Item*>(TBaseList::Add()); }
    Item* GetItem(int index) const { return static_cast<Item*>(TBaseList::GetItem(index)); }

protected:
    std::unique_ptr<TBaseItem> CreateItem() const override { return std::make_unique<Item>(); }
};

// One row of a grid filter set on a form.
class TFilterItem : public TBaseItem
{
public:
    QString FormName;
    QString GridName;
    QString FieldName;
    QString FieldCaption;
    QString OperatorText;
    QString ValueText;
    QString RelationText;
};

class TFilterItemList : public TTypedList<TFilterItem>
{
};

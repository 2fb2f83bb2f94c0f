#pragma once
// Code completion of a parsed document: the items a completion list shows, the handlers
// that give them, the document's "IACManager" that asks the handlers and shows the list,
// the completion libraries of the parser component and its item maker.
//
// How a list comes about:
// 1. After a typed character c every handler of the document is asked IsTriggerChar(&c);
//    one true answer opens a request. The explicit request (the "&Edit" menu's "Complete
//    Word", Ctrl+Space) opens one too.
// 2. Each handler in the order added: FillItems(caret); when true, GetItemsForChar (typed)
//    or GetItems (explicit) right after it. Handlers only append; they neither filter
//    nor sort.
// 3. The layer adds the items of the switched-on libraries and its own (names of the
//    document and the project, members of the class before "->", "::" or "."), drops
//    duplicates (IsEqual) and shows the list filtered and sorted by the word before the
//    caret (GetDescriptionRef).
// 4. After an item's Complete, each handler whose IsMyItem(item) is true gets GetItemsFor;
//    a non-empty answer opens the list again.
//
// Items and handlers are held by shared pointers; the layer never calls Release on them.
// A handler that throws is left out of that request.

#include "Interface/Component.h"
#include "Interface/Signals.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <QIcon>

#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IViewEdit;
}

namespace SyntaxParser {

class IGRDocument;
class ISynRegion;
class IACItem;

using ACItemPtr = boost::shared_ptr<IACItem>;
using ACItems = std::vector<ACItemPtr>;

class IACItem
{
public:
    virtual ~IACItem() = default;

    // Some items delete themselves here: never called on items held by shared pointers.
    virtual void Release() {}
    virtual QIcon GetIcon() = 0;
    // The text shown in the list.
    virtual std::wstring GetText() = 0;
    // The lower-case text the list filters and sorts by.
    virtual const std::wstring &GetDescriptionRef() = 0;
    // The group the item belongs to ("Vantor") and its type in the group ("Hook");
    // the list shows them beside the selected entry. Empty when the item has none.
    virtual std::wstring GetGroup() { return std::wstring(); }
    virtual std::wstring GetType() { return std::wstring(); }
    // Puts the item into the active view in place of the word before the caret, as one
    // undo step, and places the caret.
    virtual void Complete() = 0;
    // Shown beside the list while the item is selected; may be empty.
    virtual std::wstring GetToolTip() = 0;
    virtual int Reserved0() { return 0; }
    // Whether the other item stands for the same thing (one of them is dropped).
    virtual bool IsEqual(const ACItemPtr &other) = 0;
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual int Reserved3() { return 0; }
    virtual int Reserved4() { return 0; }
};

class IACHandler
{
public:
    virtual ~IACHandler() = default;

    virtual bool IsTriggerChar(const wchar_t *c) = 0;
    virtual bool IsMyItem(const ACItemPtr &item) = 0;
    virtual int Reserved3() { return 0; }
    virtual int Reserved4() { return 0; }
    // The members reachable through a name (a class or an object of the handler's own
    // kinds); appends them.
    virtual void GetObjectItems(ACItems &, const std::wstring &, int, int) {}
    // Whether the handler has items at the caret.
    virtual bool FillItems(int column, int line) = 0;
    // Items for the typed character; most handlers forward to GetItems.
    virtual void GetItemsForChar(ACItems &items, const Base::CTextPoint &pos, wchar_t typed) = 0;
    virtual void GetItems(ACItems &items, int column, int line) = 0;
    // Items that follow the chosen one; the list opens again when there are any.
    virtual void GetItemsFor(ACItems &items, int column, int line, const ACItemPtr &chosen) = 0;
    // The handler's class name; RemoveHandler finds it by this.
    virtual std::wstring GetName() = 0;

    bool FillItems(const Base::CTextPoint &pos) { return FillItems(pos.x, pos.y); }
    void GetItemsForName(ACItems &items, const std::wstring &name, int a, int b)
    {
        GetObjectItems(items, name, a, b);
    }
};

using ACHandlerPtr = boost::shared_ptr<IACHandler>;

// The component "IACManager" of every parsed document.
class IACManager : public SDK::IComponent1<IGRDocument>
{
public:
    std::wstring GetComponentName() override { return L"IACManager"; }

    // Kept and asked for the document, in the order added.
    virtual void AddHandler(const ACHandlerPtr &handler) = 0;
    // Removes the first handler whose GetName equals name; an unknown name is ignored.
    virtual void RemoveHandler(const std::wstring &name) = 0;
    virtual std::vector<ACHandlerPtr> GetHandlers() = 0;

    // Steps 1 to 3 at a position: typed is the character just typed (null for the
    // explicit request). Everything offered there, duplicates dropped, not filtered.
    virtual ACItems CollectItems(const Base::CTextPoint &caret, const wchar_t *typed) = 0;
    // Step 4 for a chosen item at the caret after its completion.
    virtual ACItems CollectItemsAfter(const ACItemPtr &chosen, const Base::CTextPoint &caret) = 0;

    // The explicit request in a view of the document: collects and shows the list at
    // its caret. False when there is nothing to show.
    virtual bool ShowList(Editor::IViewEdit *edit) = 0;
    virtual bool IsListVisible() = 0;
    virtual void HideList() = 0;
};

// Completion libraries: item lists in files, offered while switched on. The file format
// is described in Outside/Parser/ACLibraries.h.
class IACLibraries
{
public:
    // Registers the file under the name, switched off; a name given again takes the
    // new file.
    virtual void AddLibrary(const std::wstring &name, const std::wstring &path) = 0;
    // Switches the library on; its items show with the icon.
    virtual void ActivateLibrary(const std::wstring &name, const QIcon &icon) = 0;
    virtual void DeactivateLibrary(const std::wstring &name) = 0;
    virtual bool IsActive(const std::wstring &name) = 0;

protected:
    virtual ~IACLibraries() = default;
};

// Makes items that complete their text.
class IItemMaker
{
public:
    virtual ACItemPtr CreateItem(const std::wstring &text, const QIcon &icon) = 0;
    // An item of a region kind (its icon) with a name.
    virtual ACItemPtr CreateKindItem(ISynRegion *kind, const std::wstring &name) = 0;

    ACItemPtr CreateIconItem(const std::wstring &text, const QIcon &icon) { return CreateItem(text, icon); }

protected:
    virtual ~IItemMaker() = default;
};

using IItemFactory = IItemMaker;
using IGRItemMaker = IItemMaker;

// The class members of the PHP services: handlers of sigCollectClassMembers append the
// members they know of a class; GetMembers appends those of the symbol index and the
// catalogue, then raises the signal.
class IClassMemberProvider
{
public:
    SDK::Signal<void(ACItems &items, const std::wstring &className)> sigCollectClassMembers;

    // With (items, class, 1, 0): the class's own members and those of its bases.
    virtual void GetMembers(ACItems &items, const std::wstring &className, int withBases, int reserved) = 0;
    // The same: any filter but 0 takes the bases' members too.
    void AddClassMembers(ACItems &items, const std::wstring &className, int filter, const void * = nullptr)
    {
        GetMembers(items, className, filter != 0 ? 1 : 0, 0);
    }

protected:
    virtual ~IClassMemberProvider() = default;
};

using IGRClassMemberProvider = IClassMemberProvider;

} // namespace SyntaxParser
} // namespace TE

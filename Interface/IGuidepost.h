#pragma once
// Dynamic help as components and plug-ins see it: help handlers (one per help source),
// the manager that registers, activates and parks them, the settings a handler declares,
// the "Dynamic Help" tree and the component that owns them all ("IGuidepostComponent").

#include "Interface/Component.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QTreeWidgetItem;

namespace TE {
namespace SDK {
class IApplication;
}

namespace DynHelp {

// A help topic: (title, link). A title that begins with "::" was found through a class
// qualifier.
using HelpTopic = std::pair<std::wstring, std::wstring>;
using HelpTopics = std::vector<HelpTopic>;

// One symbol of a help index: what is shown (before the handler's title suffix) and its
// links by name; the empty name is the symbol's own location.
struct SHelpIndexEntry
{
    std::wstring display;
    std::map<std::wstring, std::wstring> links;
};

// Lower-case symbol name -> entry; equal keys keep the order they were added in.
using THelpIndex = std::multimap<std::wstring, SHelpIndexEntry>;

class IGuidepostHandler
{
public:
    // Appends topics for the (lower-case) word; never removes any.
    virtual void GetTopics(const std::wstring &word, HelpTopics &topics, const std::wstring &qualifier) = 0;
    virtual std::wstring GetHelpLink(const std::wstring &key, const std::wstring &title) = 0;
    // Loads the help data; runs on the loading thread and may throw TE::Base::CException.
    virtual void Reload(TE::SDK::IApplication *app) = 0;
    virtual const THelpIndex &GetIndex() = 0;
    // " : " and the language name, possibly more words (" : HTML tag").
    virtual std::wstring GetTitleSuffix() = 0;
    // Whether the code at the active view's caret is in this handler's language.
    virtual bool FindSymbolAtCaret() = 0;
    virtual std::wstring GetClassName() = 0;

protected:
    // Handlers live in shared pointers made by their creators.
    virtual ~IGuidepostHandler() = default;
};

using GuidepostHandlerPtr = boost::shared_ptr<IGuidepostHandler>;

class IGuidepostSettings
{
public:
    virtual void RegisterPreferences(TE::SDK::IApplication *app) = 0;

protected:
    virtual ~IGuidepostSettings() = default;
};

class IGuidepostManager
{
public:
    virtual void AddHandler(const GuidepostHandlerPtr &handler, bool active) = 0;
    // Moves the first parked handler of that class name to the active ones.
    virtual bool RemoveHandler(const std::wstring &className) = 0;
    // Parks the first active handler of that class name.
    virtual bool RemoveHandler2(const std::wstring &className) = 0;

protected:
    virtual ~IGuidepostManager() = default;
};

class IGuidepostCtrl
{
public:
    virtual void Reserved() = 0;
    virtual QTreeWidgetItem *AddItem(const std::wstring &title, QTreeWidgetItem *parent, const std::wstring &link) = 0;
    virtual QTreeWidgetItem *CreateItem(const std::wstring &title) = 0;
    virtual void DeleteItem(QTreeWidgetItem *item) = 0;
    virtual void DeleteChildren(QTreeWidgetItem *item) = 0;

protected:
    virtual ~IGuidepostCtrl() = default;
};

class IGuidepostComponent : public TE::SDK::IComponent1<TE::SDK::IApplication>
{
public:
    // Null until InitComponent has run.
    virtual IGuidepostManager *GetGuidepostManager() = 0;
    virtual IGuidepostCtrl *GetGuidepostCtrl() = 0;
};

} // namespace DynHelp
} // namespace TE

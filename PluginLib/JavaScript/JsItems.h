#pragma once
// The completion items of the JavaScript library plug-ins: a plain item, a function
// item that adds "()", a path item keyed by its path and a string item that quotes its
// text. Each replaces the whole word at the caret (letters, digits, "_" and "-") in one
// undo step; the group is the plug-in's prefix ("JQ", "VJS", "AJS", "MJS"), the types
// "Base", prefix + "Member" and prefix + "Path". A plug-in's own item classes are
// one-line classes over these.

#include "PluginLib/Framework/WordReplaceACItem.h"

#include <QIcon>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

// Word characters of the JavaScript items besides letters, digits and "_".
extern const wchar_t kJsWordChars[];

// Inserts its text.
class CJsItemBase : public CActiveViewACItem
{
public:
    CJsItemBase(const std::wstring &text,
                const QIcon &icon,
                SDK::IApplication *app,
                const std::wstring &group,
                const std::wstring &type = L"Base");
};

// Inserts its text and "()", unless a "(" follows the word.
class CJsFunctionItem : public CJsItemBase
{
public:
    CJsFunctionItem(const std::wstring &text,
                    const QIcon &icon,
                    SDK::IApplication *app,
                    const std::wstring &group);
};

// Inserts its text; its key (what the list matches the typed word against) is the path.
class CJsPathItem : public CJsItemBase
{
public:
    CJsPathItem(const std::wstring &text,
                const std::wstring &path,
                const QIcon &icon,
                SDK::IApplication *app,
                const std::wstring &group);
};

// Inserts its text in double quotes, unless a quote comes right before the word.
class CJsStringItem : public CJsItemBase
{
public:
    CJsStringItem(const std::wstring &text,
                  const QIcon &icon,
                  SDK::IApplication *app,
                  const std::wstring &group);
    void Complete() override;

    // The character right before the word at the selection of the view (the word
    // widened as ReplaceWord does); a null character at the text's start or without a
    // selection.
    static QChar CharBeforeWord(Editor::IViewEdit *edit, const std::wstring &wordChars);
};

// Appends one item per name, in order: Item(name, icon, app) for a plug-in's one-line
// item class.
template<typename Item>
void AppendJsItems(std::vector<SyntaxParser::ACItemPtr> &items,
                   const std::vector<std::wstring> &names,
                   const QIcon &icon,
                   SDK::IApplication *app)
{
    items.reserve(items.size() + names.size());
    for (const std::wstring &name : names)
        items.push_back(boost::make_shared<Item>(name, icon, app));
}

} // namespace PluginLib
} // namespace TE

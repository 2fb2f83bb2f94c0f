#pragma once
// Cometel's completion items: a name, group "MJS", type "Base"; a function writes "name()"
// unless "(" follows the word. Both replace the whole word at the caret (letters,
// digits, "_", "-") in one undo step.

#include "PluginLib/Framework/WordReplaceACItem.h"

namespace TE {
namespace Cometel {

class CMJSACItemBase : public PluginLib::CActiveViewACItem
{
public:
    CMJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app);

protected:
    CMJSACItemBase(const std::wstring &name,
                   const QIcon &icon,
                   SDK::IApplication *app,
                   const std::wstring &type);
};

class CMJSFunctionItem final : public CMJSACItemBase
{
public:
    CMJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app);
};

} // namespace Cometel
} // namespace TE

#pragma once
// The function tooltip inside the argument list of a menu item ('page arguments' =>
// array(...) and the like): the signature of the callback that receives the arguments,
// the parameter matching the element under the caret in bold. The callback is the value
// of the item's matching callback key ("page callback" for "page arguments"); an access
// list without an access callback names the default, user_access.

#include "Interface/IFunctionHelpTTManager.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorMenuParser;
struct SMenuArray;

class CVantorCallbackTTHandler : public SyntaxParser::IFunctionToolTipHandler
{
public:
    CVantorCallbackTTHandler(SDK::IApplication *app,
                             const boost::shared_ptr<CVantorMenuParser> &parser);
    ~CVantorCallbackTTHandler() override;

    // The handler lives in shared pointers: nothing to free here.
    void Release() override {}
    int IsAlive() override { return 10; }
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    // True when the caret stands in an element of a menu entry's nested array; then the
    // text, the start position and the hot range are set. Throws
    // CNoSuchActiveViewEditException without an active view.
    bool Prepare(int column, int line, bool onlyArguments) override;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    std::wstring GetText() override { return m_sText; }
    // Only after Prepare answered true.
    Editor::CViewIterator GetStartPos() override;
    Editor::CViewTextRange GetHotRange() override;
    std::wstring GetName() override { return L"CVantorCallbackTTHandler"; }

    // The function named by the item's callback key for the entry key; may be empty.
    static std::wstring GetCallbackName(const std::wstring &key, const SMenuArray &item);
    // The signature of the name's last declaration, the parameter of the index in bold,
    // a line break and its description; empty when the name is not declared.
    std::wstring BuildText(const std::wstring &name, int argumentIndex);
    void SetHotRange(int startColumn, int startLine, int endColumn, int endLine);

    int m_nValid = 10;
    int m_nValid2 = 10;

private:
    std::wstring m_sText;
    SDK::IApplication *m_pApp;
    boost::shared_ptr<CVantorMenuParser> m_pParser;
    std::unique_ptr<Editor::CViewIterator> m_pStart;
    std::unique_ptr<Editor::CViewTextRange> m_pHot;
};

} // namespace Vantor
} // namespace TE

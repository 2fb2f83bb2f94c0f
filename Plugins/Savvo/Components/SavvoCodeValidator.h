#pragma once
// Marks the brackets of a Savvo template that have no partner, in the colours of
// "Editor:Invalid code": after every parse the marks of the last one are painted back in
// the tag colours and the new ones painted. Before an edit the buffer has them painted
// back; when the buffer's colours are reset they are forgotten.

#include "Interface/Component.h"
#include "PluginLib/Language/InvalidMarks.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
namespace SyntaxParser {
class IGRDocument;
}

namespace Savvo {

class CSavvoSemanticParser;

class CSavvoCodeValidator : public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    // baseText, baseBack: the colours of tag text, which marks are painted back with.
    CSavvoCodeValidator(SDK::IApplication *app,
                        const boost::shared_ptr<CSavvoSemanticParser> &parser,
                        std::uint32_t baseText,
                        std::uint32_t baseBack);
    ~CSavvoCodeValidator() override;
    CSavvoCodeValidator(const CSavvoCodeValidator &) = delete;
    CSavvoCodeValidator &operator=(const CSavvoCodeValidator &) = delete;

    // Keeps the document and follows its views and its buffer's style signals.
    void InitComponent(SyntaxParser::IGRDocument *document) override { Attach(document); }
    std::wstring GetComponentName() override { return L"CSavvoCodeValidator"; }
    void Attach(SyntaxParser::IGRDocument *document);

    void OnReparsed();
    void OnViewAttached(SDK::IView *view);
    // Marks and paints every unpaired opener and closer of the blocks.
    void Check();
    void ClearMarks() { m_marks.PaintBack(); }
    void ForgetMarks() { m_marks.Forget(); }
    const std::vector<PluginLib::SInvalidMark> &GetMarks() const { return m_marks.GetMarks(); }

private:
    boost::shared_ptr<CSavvoSemanticParser> m_pParser;
    PluginLib::SMarkColors m_base;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    SDK::IApplication *m_pApp;
    PluginLib::SMarkColors m_invalid;
    PluginLib::CInvalidMarks m_marks;
    int m_nViewConnected = 0;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace Savvo
} // namespace TE

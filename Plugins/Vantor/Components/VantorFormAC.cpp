/*
 * Offers form element types and attributes for completion from lists read out of an XML file. The
 * creator fills one map per site version, acting as the reader's element handler during its own
 * construction, and later turns entries of the site version's map into completion items. The
 * handler asks the forms parser for the element at the caret: FillItems decides whether a list
 * opens there, and GetItems repeats the lookup to choose between the types, the attributes of the
 * written type and "type" alone.
 */
#include "Plugins/Vantor/Components/VantorFormAC.h"

#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorFormsParser.h"

#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QString>

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

const wchar_t kFormsFile[] = L"Plugins/VantorData/vantor_form_ac.xml";

} // namespace

// The strings are converted because 16-bit units sort differently from whole characters where
// wchar_t is wider: U+1F600 becomes D83D DE00 and so comes before U+FF21.
bool SUtf16Less::operator()(const std::wstring &a, const std::wstring &b) const
{
    return QString::fromStdWString(a) < QString::fromStdWString(b);
}

CVantorFormACItemsCreator::CVantorFormACItemsCreator(SDK::IApplication *app, SDK::IPlugin *plugin)
    : CVantorFormACItemsCreator(app, plugin, kFormsFile)
{}

CVantorFormACItemsCreator::CVantorFormACItemsCreator(SDK::IApplication *app,
                                                     SDK::IPlugin *plugin,
                                                     const std::wstring &path)
    : m_pPlugin(plugin)
    , m_pApp(app)
{
    LoadFile(path);
}

CVantorFormACItemsCreator::~CVantorFormACItemsCreator()
{
    m_nValid = 100;
}

void CVantorFormACItemsCreator::LoadFile(const std::wstring &path)
{
    // Has to be set before the read, since forms met ahead of any version element are stored under
    // it.
    m_nSection = 7;
    DynHelp::ReadXmlDataFile(m_pApp, path, this);
    m_sForm.clear();
    m_props.clear();
}

const FormTypes &CVantorFormACItemsCreator::GetSection(int version) const
{
    switch (version) {
    case 5:
        return m_sections[0];
    case 6:
        return m_sections[1];
    default:
        return m_sections[2];
    }
}

// Asks for the version on every call, so a changed site version shows in the next list without
// reading the file again.
const FormTypes &CVantorFormACItemsCreator::SiteSection() const
{
    return GetSection(GetLastSiteVersion());
}

QIcon CVantorFormACItemsCreator::Icon() const
{
    return m_pPlugin ? m_pPlugin->GetIcon() : QIcon();
}

void CVantorFormACItemsCreator::StartElement(const XML::SXmlElement &element)
{
    // A version element only switches m_nSection and its end is ignored, so the section stays in
    // force until the next such element, whether the forms are nested in it or follow it.
    if (element.name == L"vantor5")
        m_nSection = 5;
    else if (element.name == L"vantor6")
        m_nSection = 6;
    else if (element.name == L"vantor7")
        m_nSection = 7;
    else if (element.name == L"form") {
        m_sForm = element.GetAttr(L"name");
        m_props.clear();
    } else if (element.name == L"prop")
        m_props.push_back(element.GetAttr(L"name"));
}

void CVantorFormACItemsCreator::EndElement(const XML::SXmlElement &element)
{
    if (element.name != L"form")
        return;
    // StartElement sets only 5, 6 or 7, which keeps the index within 0 to 2. A further version
    // needs a larger m_sections and its own case in GetSection.
    FormTypes &section = m_sections[m_nSection - 5];
    // The first definition of a name wins.
    section.emplace(m_sForm, m_props);
    m_sForm.clear();
    m_props.clear();
}

void CVantorFormACItemsCreator::GetItems(SyntaxParser::ACItems &items, const std::wstring &type)
{
    if (type.empty())
        GetTypeItems(items);
    else
        GetAttributeItems(items, type);
}

void CVantorFormACItemsCreator::GetAttributeItems(SyntaxParser::ACItems &items,
                                                  const std::wstring &type)
{
    const FormTypes &section = SiteSection();
    const auto found = section.find(type);
    if (found == section.end())
        return;
    const QIcon icon = Icon();
    for (const std::wstring &name : found->second)
        items.push_back(boost::make_shared<CVantorFormAttributeACItem>(m_pApp, name, icon));
}

void CVantorFormACItemsCreator::GetTypeItems(SyntaxParser::ACItems &items)
{
    const QIcon icon = Icon();
    for (const auto &type : SiteSection())
        items.push_back(boost::make_shared<CVantorFormTypeACItem>(m_pApp, type.first, icon));
}

void CVantorFormACItemsCreator::GetTypeAttributeItem(SyntaxParser::ACItems &items)
{
    items.push_back(boost::make_shared<CVantorFormAttributeACItem>(m_pApp, L"type", Icon()));
}

// The parser is shared, but the creator is a plain pointer that is not deleted here, so it has to
// outlive the handler.
CVantorFormAC::CVantorFormAC(SDK::IApplication *app,
                             const boost::shared_ptr<CVantorFormsParser> &parser,
                             CVantorFormACItemsCreator *creator)
    : CVantorACHandler(app, L"CVantorFormAC")
    , m_pParser(parser)
    , m_pCreator(creator)
{}

CVantorFormAC::~CVantorFormAC()
{
    m_nValid = 100;
}

bool CVantorFormAC::IsTriggerChar(const wchar_t *character)
{
    return character && (*character == L'(' || *character == L' ');
}

bool CVantorFormAC::FillItems(int column, int line)
{
    if (!m_pParser)
        return false;
    try {
        const CTextPoint p(column, line);
        const SFormElement element = m_pParser->FindFormAt(p);
        // FindFormAt reports a miss with a default element, whose end is (0, 0).
        if (element.end == CTextPoint(0, 0))
            return false;
        for (const STextRange &key : element.keys) {
            if (Within(p, key.Start(), key.End()))
                return true;
        }
        // Without a "#type" entry both positions are still (0, 0), so a caret inside an element
        // does not match here.
        return Within(p, element.typeArrowEnd, element.typeEnd);
    } catch (const Base::CCriticalError &) {
        return false;
    }
}

void CVantorFormAC::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    if (!m_pParser || !m_pCreator)
        return;
    const CTextPoint p(column, line);
    const SFormElement element = m_pParser->FindFormAt(p);
    // Tested before the type text, because an element whose type is already written must still
    // offer the types while the caret is in that value.
    if (Within(p, element.typeArrowEnd, element.typeEnd))
        m_pCreator->GetTypeItems(items);
    else if (!element.type.empty())
        m_pCreator->GetAttributeItems(items, element.type);
    else
        // The type is written first.
        m_pCreator->GetTypeAttributeItem(items);
}

void CVantorFormAC::GetItemsFor(SyntaxParser::ACItems &items,
                                int column,
                                int line,
                                const SyntaxParser::ACItemPtr &chosen)
{
    // Goes by the chosen item and not by the caret, so the types come up whatever the parser has
    // stored for this place.
    if (m_pCreator && chosen && chosen->GetGroup() == L"Vantor"
        && chosen->GetType() == L"FormAttribute" && chosen->GetText() == L"type") {
        m_pCreator->GetTypeItems(items);
        return;
    }
    GetItems(items, column, line);
}

} // namespace Vantor
} // namespace TE

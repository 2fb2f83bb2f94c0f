/*
 * Offers the keys that fit the caret's place in a field definition array. The loader sorts the
 * names of the data file into lists while the file is read. The handler then works in two steps:
 * FillItems asks the document's fields parser for the chain of entries around the caret and stores
 * a context, and GetItems turns the lists of that context into items. GetItems relies on the
 * context left by the latest FillItems, so it belongs after a call that returned true.
 */
#include "Plugins/Vantor/Components/VantorFieldsAC.h"

#include "Plugins/Vantor/Components/VantorFieldsParser.h"

#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/HelpHandlerBase.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

const wchar_t kFieldsFile[] = L"Plugins/VantorData/vantor_field_ac.xml";

} // namespace

CVantorFieldItemsLoader::CVantorFieldItemsLoader(SDK::IPlugin *plugin)
    : m_pPlugin(plugin)
{}

void CVantorFieldItemsLoader::Load(SDK::IApplication *app)
{
    LoadFile(app, kFieldsFile);
}

void CVantorFieldItemsLoader::LoadFile(SDK::IApplication *app, const std::wstring &path)
{
    // Kept because the items made later are given the application too.
    m_pApp = app;
    DynHelp::ReadXmlDataFile(app, path, this);
}

void CVantorFieldItemsLoader::StartElement(const XML::SXmlElement &element)
{
    std::vector<std::wstring> *list = nullptr;
    if (element.name == L"field")
        list = &m_fields;
    else if (element.name == L"storage")
        list = &m_storage;
    else if (element.name == L"instance")
        list = &m_instances;
    else if (element.name == L"widget")
        list = &m_widgets;
    else if (element.name == L"default")
        list = &m_defaults;
    // Elements of other names, such as the enclosing ones, are passed over. Names are appended, so
    // a further load adds to the lists.
    if (list)
        list->push_back(element.GetAttr(L"name"));
}

void CVantorFieldItemsLoader::AddItems(SyntaxParser::ACItems &items,
                                       const std::vector<std::wstring> &names) const
{
    const QIcon icon = m_pPlugin ? m_pPlugin->GetIcon() : QIcon();
    for (const std::wstring &name : names)
        items.push_back(boost::make_shared<CVantorFiledACItem>(m_pApp, name, icon));
}

void CVantorFieldItemsLoader::AddFieldItems(SyntaxParser::ACItems &items) const
{
    AddItems(items, m_fields);
}

void CVantorFieldItemsLoader::AddStorageItems(SyntaxParser::ACItems &items) const
{
    AddItems(items, m_storage);
}

void CVantorFieldItemsLoader::AddInstanceItems(SyntaxParser::ACItems &items) const
{
    AddItems(items, m_instances);
}

void CVantorFieldItemsLoader::AddWidgetItems(SyntaxParser::ACItems &items) const
{
    AddItems(items, m_widgets);
}

void CVantorFieldItemsLoader::AddDefaultItems(SyntaxParser::ACItems &items) const
{
    AddItems(items, m_defaults);
}

// The loader is held as a plain pointer and must outlive the handler; the parser is shared.
CVantorFieldsACHandler::CVantorFieldsACHandler(SDK::IApplication *app,
                                               const boost::shared_ptr<CVantorFieldsParser> &parser,
                                               const CVantorFieldItemsLoader *loader)
    : CVantorACHandler(app, L"CVantorFieldsACHandler")
    , m_pParser(parser)
    , m_pLoader(loader)
{}

bool CVantorFieldsACHandler::IsTriggerChar(const wchar_t *c)
{
    // A key can begin after the opening parenthesis or after the blank that follows a comma. A
    // blank before a value triggers too, and FillItems turns that down.
    return c && (*c == L'(' || *c == L' ');
}

bool CVantorFieldsACHandler::FillItems(int column, int line)
{
    if (!m_pParser)
        return false;
    const CTextPoint pos(column, line);
    try {
        // The entries found point into the parser's own arrays, so they are used here and not
        // kept.
        const auto found = m_pParser->FindArrayAt(pos);
        const std::vector<const SFieldEntry *> &chain = found.second;
        if (chain.empty() || chain.size() > 3)
            return false;
        // The last entry of an array has no value end: its value runs to the array's
        // closing parenthesis, where its key bounds end.
        const SFieldEntry &innermost = *chain.back();
        const CTextPoint valueEnd
            = innermost.valueEnd == CTextPoint() ? innermost.keyEnd : innermost.valueEnd;
        // Only the innermost entry is tested, since the outer ones have the caret in their value
        // whenever arrays are nested. An unset value start means that no "=>" has been met, so the
        // caret is still in a key.
        if (innermost.valueStart != CTextPoint() && Within(pos, innermost.valueStart, valueEnd))
            return false;
        switch (chain.size()) {
        case 1:
            // The parser's kind is stored as the context unchanged, so its field, instance and
            // either kinds must keep the numbers of the first three EContext values.
            m_nContext = found.first;
            break;
        case 2:
            // The front of the chain is the outermost key: a caret at "type" in 'storage' =>
            // array('type' => ...) gives the chain storage, type.
            if (chain.front()->key == L"storage")
                m_nContext = StorageEntry;
            else if (chain.front()->key == L"widget")
                m_nContext = WidgetEntry;
            else
                return false;
            break;
        default:
            // Three entries deep only "display" counts. The middle entry is the display mode,
            // whose name is free: display, default, label gives the keys of a mode.
            if (chain.front()->key != L"display")
                return false;
            m_nContext = DisplayModeEntry;
            break;
        }
        return true;
    } catch (const Base::CCriticalError &) {
    } catch (const SyntaxParser::CCriticalError &) {
    }
    // Reached only after a critical error in the search, which means no list.
    return false;
}

void CVantorFieldsACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (!m_pLoader)
        return;
    switch (m_nContext) {
    case FieldEntry:
        m_pLoader->AddFieldItems(items);
        break;
    case InstanceEntry:
        m_pLoader->AddInstanceItems(items);
        break;
    case EitherEntry:
        m_pLoader->AddFieldItems(items);
        m_pLoader->AddInstanceItems(items);
        break;
    case StorageEntry:
        m_pLoader->AddStorageItems(items);
        break;
    case WidgetEntry:
        m_pLoader->AddWidgetItems(items);
        break;
    case DisplayModeEntry:
        m_pLoader->AddDefaultItems(items);
        break;
    default:
        break;
    }
}

} // namespace Vantor
} // namespace TE

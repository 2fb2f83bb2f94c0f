/*
 * Completes keys, item types and callback names inside menu item arrays. The creator reads its
 * topics from the XML file when it is constructed and builds items from them on request, while
 * callback names come from the project's symbol table. The handler looks up the caret in the
 * arrays found by the menu parser: FillItems decides between key, type value and callback value
 * and stores the answer in two flags, which GetItems then reads. FillItems therefore has to run,
 * and return true, before GetItems is asked.
 */
#include "Plugins/Vantor/Components/VantorMenuAC.h"

#include "Plugins/Vantor/Components/ActiveDocument.h"
#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorMenuParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/HelpHandlerBase.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

const wchar_t kMenuFile[] = L"Plugins/VantorData/vantor_menu_ac.xml";

// The key names a callback: "callback" occurs in it and its first occurrence ends it.
bool IsCallbackKey(const std::wstring &key)
{
    static const std::wstring callback = L"callback";
    const std::size_t at = key.find(callback);
    // "page callback" matches (5 + 8 = 13, its length), "callback arguments" does not (0 + 8
    // against 18). The npos test is needed because npos + 8 wraps to 7, which would let a
    // seven-letter key such as "options" pass.
    return at != std::wstring::npos && at + callback.size() == key.size();
}

} // namespace

CVantorMenuACItemsCreator::CVantorMenuACItemsCreator(SDK::IApplication *app, SDK::IPlugin *plugin)
    : m_pPlugin(plugin)
    , m_pApp(app)
{
    // Without an application nothing is read, and the key and type lists stay empty.
    if (app)
        LoadFile(kMenuFile);
}

void CVantorMenuACItemsCreator::LoadFile(const std::wstring &path)
{
    try {
        DynHelp::ReadXmlDataFile(m_pApp, path, this);
    } catch (const Base::CWorkError &error) {
        DynHelp::PostHelpIndexWarning(m_pApp, error.GetQText());
    }
}

void CVantorMenuACItemsCreator::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"topick") {
        SMenuTopic topic;
        bool number = false;
        topic.version = QString::fromStdWString(element.GetAttr(L"version")).toInt(&number);
        // A missing or non-numeric version such as "7.x" becomes 0. Such a topic is still kept,
        // and can be used as the last one.
        if (!number)
            topic.version = 0;
        m_topics.push_back(topic);
    } else if (element.name == L"param") {
        if (!m_topics.empty())
            m_topics.back().params.push_back(element.GetAttr(L"name"));
    } else if (element.name == L"type") {
        if (!m_topics.empty())
            m_topics.back().types.push_back(element.GetAttr(L"name"));
    }
}

int CVantorMenuACItemsCreator::FindTopic() const
{
    const int version = GetLastSiteVersion();
    for (std::size_t i = 0; i < m_topics.size(); ++i) {
        if (m_topics[i].version == version)
            return int(i);
    }
    // With topics 6, 7 and 8, version 7 gives index 1 and version 9 gives index 2. The size is
    // cast before the subtraction, so an empty list gives -1.
    return int(m_topics.size()) - 1;
}

QIcon CVantorMenuACItemsCreator::Icon() const
{
    return m_pPlugin ? m_pPlugin->GetIcon() : QIcon();
}

void CVantorMenuACItemsCreator::GetParamItems(SyntaxParser::ACItems &items) const
{
    const int topic = FindTopic();
    // Has to come before the cast below, which would turn -1 into a huge index.
    if (topic < 0)
        return;
    const QIcon icon = Icon();
    for (const std::wstring &name : m_topics[std::size_t(topic)].params)
        items.push_back(boost::make_shared<CVantorMenuParamACItem>(m_pApp, name, icon));
}

void CVantorMenuACItemsCreator::GetTypeItems(SyntaxParser::ACItems &items) const
{
    const int topic = FindTopic();
    if (topic < 0)
        return;
    const QIcon icon = Icon();
    for (const std::wstring &name : m_topics[std::size_t(topic)].types)
        items.push_back(boost::make_shared<CVantorMenuTypeACItem>(m_pApp, name, icon));
}

void CVantorMenuACItemsCreator::GetCallbackItems(SyntaxParser::ACItems &items) const
{
    // No topic is needed here, so callbacks are offered even when the data file gave none.
    const QIcon icon = Icon();
    for (const SyntaxParser::SymbolEntryPtr &symbol : PhpFunctionSymbols(m_pApp)) {
        if (!symbol)
            continue;
        // The table lists methods under the function kind too, as "Class::name".
        const std::wstring name = symbol->GetName();
        if (name.find(L"::") != std::wstring::npos)
            continue;
        items.push_back(boost::make_shared<CVantorMenuCallbackACItem>(m_pApp, name, icon));
    }
}

SMenuEntryAt MenuEntryAt(const SMenuArray &array, const CTextPoint &pos)
{
    for (const SMenuEntry &entry : array.entries) {
        // The first entry that holds the position wins. An entry whose arrow has not been read
        // still has its end at (0, 0) and is not found here.
        if (Within(pos, entry.start, entry.end))
            return SMenuEntryAt{entry.key, entry.start, entry.keyEnd, entry.valueStart, entry.end};
    }
    return SMenuEntryAt();
}

CVantorMenuAC::CVantorMenuAC(SDK::IApplication *app,
                             const boost::shared_ptr<CVantorMenuParser> &parser,
                             const CVantorMenuACItemsCreator *creator)
    : CVantorACHandler(app, L"CVantorMenuAC")
    , m_pParser(parser)
    , m_pCreator(creator)
{}

bool CVantorMenuAC::FillItems(int column, int line)
{
    if (!m_pParser)
        return false;
    const CTextPoint pos(column, line);
    const SMenuArray *found = nullptr;
    for (const SMenuArray &array : m_pParser->GetGroups()) {
        if (Within(pos, array.start, array.end)) {
            found = &array;
            break;
        }
    }
    if (!found)
        return false;
    // The handler is reused between requests, so flags left from an earlier caret position would
    // make GetItems return the wrong list.
    m_bType = false;
    m_bCallback = false;
    const SMenuEntryAt entry = MenuEntryAt(*found, pos);
    // Inside the array but in no finished entry, for example after a trailing comma: a new key is
    // expected, so the keys are offered.
    if (entry.keyStart == CTextPoint(0, 0))
        return true;
    if (Within(pos, entry.keyStart, entry.keyEnd))
        return true;
    if (Within(pos, entry.valueStart, entry.valueEnd)) {
        if (entry.key == L"type") {
            m_bType = true;
            return true;
        }
        if (IsCallbackKey(entry.key)) {
            m_bCallback = true;
            return true;
        }
    }
    // The caret is on the arrow or in the value of another key, such as "title", for which there
    // is nothing to offer.
    return false;
}

void CVantorMenuAC::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (!m_pCreator)
        return;
    if (m_bType)
        m_pCreator->GetTypeItems(items);
    else if (m_bCallback)
        m_pCreator->GetCallbackItems(items);
    else
        m_pCreator->GetParamItems(items);
}

} // namespace Vantor
} // namespace TE

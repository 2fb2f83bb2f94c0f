/*
 * Offers the methods of an API class after a dot inside a PHP string. The getter reads the classes
 * from an XML file through parser callbacks and later turns the methods of one class into
 * completion items. For each completion the handler first checks the typed character, then
 * FillItems notes whether the position is in a PHP string, and GetItems relies on that note: it
 * finds the nearest dot, takes the dotted name before it and asks the getter for the class of that
 * name or alias. Getter and manager are borrowed pointers, which the handler drops when the
 * manager signals that it is going.
 */
#include "ShopvaleACItems.h"

#include "ShopvaleDocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"
#include "Lib/XML/XMLParser.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

namespace TE {
namespace Shopvale {

using Base::CTextPoint;

namespace {

const wchar_t kDataFile[] = L"/Plugins/ShopvaleData/shopvaleapi_ac.xml";
// How many lines above the position's line a name is looked for in.
const int kWindowLines = 10;

bool IsChainChar(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('.') || c.isLetterOrNumber();
}

} // namespace

// --- the data ----------------------------------------------------------------------------

void CShopvaleACItemsGetter::Load(SDK::IApplication *app, const QIcon &icon)
{
    // Without an application the path is empty and LoadFile reads nothing, so the getter is usable
    // but has no classes.
    m_pApp = app;
    LoadFile(app ? app->GetAppPath() + kDataFile : std::wstring(), icon);
}

void CShopvaleACItemsGetter::LoadFile(const std::wstring &path, const QIcon &icon)
{
    m_icon = icon;
    m_sCurrentClass.clear();
    m_bClassOpen = false;
    m_bFunctionOpen = false;
    if (path.empty())
        return;
    // Completion is an extra, so a missing or faulty file must not stop the caller. A class gets
    // into the list only at its end tag, so one cut off by a fault is left out as a whole.
    try {
        XML::CXmlSaxParser reader;
        reader.ParseFile(this, path, true);
    } catch (const XML::CXmlError &) {
        // What was read before the fault stays.
    } catch (const Base::CException &) {
    }
}

void CShopvaleACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"class") {
        const std::wstring name = element.GetAttr(L"name");
        if (name != m_sCurrentClass) {
            m_class = SApiClass{name, element.GetAttr(L"alias"), element.GetAttr(L"descr"), {}};
            m_bClassOpen = true;
            m_sCurrentClass = name;
        }
    } else if (m_sCurrentClass.empty()) {
        // Nothing counts until a class with a name has been opened; a class without a name does
        // not open one, as its name equals the empty starting value.
        return;
    } else if (element.name == L"function") {
        m_function = SApiFunction{element.GetAttr(L"name"), {}, {}, {}};
        m_bFunctionOpen = true;
    } else if (element.name == L"info" && m_bFunctionOpen) {
        m_function.returnText = element.GetAttr(L"return");
        m_function.descr = element.GetAttr(L"descr");
    } else if (element.name == L"param" && m_bFunctionOpen) {
        m_function.params.push_back(SApiParam{element.GetAttr(L"name")});
    }
}

void CShopvaleACItemsGetter::EndElement(const XML::SXmlElement &element)
{
    if (element.name == L"class") {
        if (m_bClassOpen)
            m_classes.push_back(m_class);
    } else if (element.name == L"function") {
        // The method is copied into its class only at its end tag, because its info and param
        // elements come between the two tags and fill it first.
        if (m_bFunctionOpen && m_bClassOpen)
            m_class.functions.push_back(m_function);
        // An info or param after the method's end belongs to no method.
        m_bFunctionOpen = false;
    }
}

// Name and alias are compared exactly, case included. The first class that fits ends the search,
// and an unknown key adds nothing.
void CShopvaleACItemsGetter::GetItems(SyntaxParser::ACItems &items, const std::wstring &key) const
{
    for (const SApiClass &resource : m_classes) {
        if (resource.name != key && resource.alias != key)
            continue;
        for (const SApiFunction &function : resource.functions)
            items.push_back(boost::make_shared<CShopvaleACItem>(function, m_icon, m_pApp));
        return;
    }
}

std::wstring CShopvaleACItemsGetter::TrailingChain(const std::wstring &text)
{
    const QString window = QString::fromStdWString(text);
    if (window.isEmpty())
        return std::wstring();
    // Walks back over letters, digits, "_" and "." to the character in front of the name. For "a
    // 'cart" it stops at the quote, index 2, and gives "cart". A walk that gets to index 0 gives
    // nothing, as does a text like "cart(" whose last character belongs to no name.
    int i = window.size() - 1;
    while (i > 0 && IsChainChar(window.at(i)))
        --i;
    if (i <= 0 || i >= window.size() - 1)
        return std::wstring();
    return window.mid(i + 1).toStdWString();
}

// --- the item ----------------------------------------------------------------------------

CShopvaleACItem::CShopvaleACItem(const SApiFunction &function, const QIcon &icon, SDK::IApplication *app)
    : CWordReplaceACItem(function.name, icon, L"Shopvale", L"Base")
    , m_pApp(app)
{}

// The view is looked up when it is needed and not kept, so the item goes to the view that is
// active at that moment.
Editor::IViewEdit *CShopvaleACItem::TargetEdit()
{
    return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
}

// --- the handler -------------------------------------------------------------------------

bool IsInPhpString(SyntaxParser::IGRDocument *document, const CTextPoint &pos)
{
    if (!document)
        return false;
    SyntaxParser::IGRLanguagePart *language = document->GetLanguageAt(pos);
    if (!language || language->GetName() != L"PHP")
        return false;
    // The first component that really is a string area keeper decides; without one the position
    // counts as outside any string.
    for (const auto &component : document->GetComponents(L"CPhpStringAreasKeeper")) {
        if (auto *strings = dynamic_cast<SyntaxParser::IStringAreasKeeper *>(component.get()))
            return !strings->GetAreaAt(pos).IsEmpty();
    }
    return false;
}

std::wstring TextBefore(SyntaxParser::IGRDocument *document, const CTextPoint &pos)
{
    std::wstring text;
    if (document)
        document->GetText(CTextPoint(0, pos.y > kWindowLines ? pos.y - kWindowLines : 0), pos, text);
    return text;
}

void CShopvaleACHandler::Init(SDK::IApplication *app,
                              SyntaxParser::IGRDocument *document,
                              const CShopvaleACItemsGetter *getter,
                              CShopvaleDocManager *manager)
{
    m_pApp = app;
    m_pDocument = document;
    m_pGetter = getter;
    m_pManager = manager;
    // The getter is dropped along with the manager, and the later calls test these pointers, so
    // after the signal they offer nothing instead of using what is gone.
    if (manager)
        m_gone = manager->sigGoing.connect([this]() {
            m_pManager = nullptr;
            m_pGetter = nullptr;
        });
}

bool CShopvaleACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && *c == L'.' && m_pManager && m_pManager->IsActive();
}

bool CShopvaleACHandler::FillItems(int column, int line)
{
    // Reset first, so that a position outside a string does not inherit the answer of the previous
    // call: -1 makes GetItems return at once, 0 lets it go on.
    m_nInString = -1;
    if (!IsInPhpString(m_pDocument, CTextPoint(column, line)))
        return false;
    m_nInString = 0;
    return true;
}

void CShopvaleACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    if (m_nInString != 0 || !m_pGetter || !m_pManager || !m_pManager->IsActive() || !m_pDocument)
        return;
    // The nearest dot behind the position, line by line upwards, no further than the
    // window above the position's line.
    std::wstring lineText;
    // A line of -1 means no dot found yet, and it is also what ends the loop. The position's own
    // line is read only up to the column, so a dot after the caret does not count.
    CTextPoint dot(-1, -1);
    for (int y = line; y >= 0 && y >= line - kWindowLines && dot.y < 0; --y) {
        lineText.clear();
        m_pDocument->GetText(CTextPoint(0, y), y == line ? CTextPoint(column, line) : CTextPoint(0, y + 1),
                             lineText);
        const int at = QString::fromStdWString(lineText).lastIndexOf(QLatin1Char('.'));
        if (at >= 0)
            dot = CTextPoint(at, y);
    }
    if (dot.y < 0)
        return;
    // The text ends just before the dot, so what was already typed after it plays no part: in "$a
    // = 'shop.cart.ad" the last dot is taken and the key is "shop.cart". The name has to touch the
    // dot; a blank or line break between them gives an empty key.
    const std::wstring key = CShopvaleACItemsGetter::TrailingChain(TextBefore(m_pDocument, dot));
    if (key.empty())
        return;
    m_pGetter->GetItems(items, key);
}

} // namespace Shopvale
} // namespace TE

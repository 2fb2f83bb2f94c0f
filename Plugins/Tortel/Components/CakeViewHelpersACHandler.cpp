/*
 * Completes helper names, variables and members in view templates in two steps. FillItems looks at
 * the text before the caret, loads the helpers of the controller named by the document's path, and
 * records what it found in m_nMode and, for members, in m_sHelper. GetItems then only turns that
 * state into items, so it has to follow a FillItems call for the same caret. The helper list is
 * fetched again on each such request.
 */
#include "CakeViewHelpersACHandler.h"

#include "CakeItems.h"

#include "Interface/IParserComponent.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/PhpACBackParser.h"

#include <QString>

namespace TE {
namespace Tortel {

using Base::CTextPoint;

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString Capitalised(QString name)
{
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

CCakeViewHelpersACHandler::CCakeViewHelpersACHandler(const CCakeItemFactory *items,
                                                     CCakeHelperLists *helpers,
                                                     SyntaxParser::IGRDocument *document,
                                                     SDK::IApplication *app)
    : CCakeACHandlerBase(items, document, app, 27, "Components/SemanticParser/CakeViewHelpersACHandler")
    , m_pHelpers(helpers)
{}

// The match is case-sensitive and needs a folder below the marker: "app/views/posts/index.ctp"
// gives "Posts", while "app/View/Posts/index.ctp" and "app/views/index.ctp" give an empty name.
std::wstring CCakeViewHelpersACHandler::ControllerOfView(const std::wstring &pathName)
{
    const QString path = QString::fromStdWString(pathName);
    const QString marker = QStringLiteral("/views/");
    const int at = path.indexOf(marker);
    if (at < 0)
        return {};
    const QString rest = path.mid(at + marker.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return Capitalised(rest.left(slash).toLower()).toStdWString();
}

bool CCakeViewHelpersACHandler::FillItems(int column, int line)
{
    // Reset first, so that GetItems adds nothing after a request that is turned down below.
    m_nMode = Nothing;
    const CTextPoint caret(column, line);
    try {
        if (!IsPhpAt(caret) || !m_pReader || !m_pHelpers)
            return false;
        m_helpers = m_pHelpers->GetHelpers(ControllerOfView(m_pDocument->GetPathName()));
        SyntaxParser::CPhpACBackParser back;
        const QString expression
            = QString::fromStdWString(back.ParseBackward(SyntaxParser::MakeCaretReader(*m_pReader, caret, line), L"->"))
                  .trimmed()
                  .toLower();
        if (!expression.isEmpty()) {
            // Only the trailing name counts: "$html" and "$this->html" both end at "html".
            int start = expression.size();
            while (start > 0 && IsNameChar(expression[start - 1]))
                --start;
            const std::wstring name = expression.mid(start).toStdWString();
            for (const std::wstring &helper : m_helpers) {
                if (helper == name) {
                    m_nMode = Members;
                    m_sHelper = name;
                    return true;
                }
            }
            if (name == L"this") {
                m_nMode = Names;
                return true;
            }
            return false;
        }
        // No "->" before the word: a helper variable after "$".
        const QString text = QString::fromStdWString(m_pReader->GetText(CTextPoint(0, line), caret));
        // Walks back over the word being typed, so "$ht" still reaches its "$"; another character
        // or the line's start ends the search.
        for (int at = text.size() - 1; at >= 0; --at) {
            if (text[at] == QLatin1Char('$')) {
                m_nMode = Variables;
                return true;
            }
            if (!IsNameChar(text[at]))
                return false;
        }
        return false;
    } catch (const Base::CException &) {
    } catch (const SyntaxParser::CCriticalError &) {
    }
    // Reached only from the two catch blocks: a failed read or parse ends as no completion.
    m_nMode = Nothing;
    return false;
}

void CCakeViewHelpersACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    switch (m_nMode) {
    case Variables:
        for (const std::wstring &helper : m_helpers) {
            if (m_pItems)
                items.push_back(m_pItems->CreateItem(helper));
        }
        break;
    case Names:
        for (const std::wstring &helper : m_helpers) {
            if (!helper.empty() && m_pItems)
                items.push_back(m_pItems->CreateItem(Capitalised(QString::fromStdWString(helper)).toStdWString()));
        }
        break;
    case Members:
        // The stored name is lower case, so "html" becomes the class "HtmlHelper".
        AddMembers(items, Capitalised(QString::fromStdWString(m_sHelper)).toStdWString() + L"Helper");
        break;
    default:
        break;
    }
}

} // namespace Tortel
} // namespace TE

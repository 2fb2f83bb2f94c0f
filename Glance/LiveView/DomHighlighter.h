#pragma once
// The page follows the editor caret: with the caret in an HTML element of the page's
// document the DOM node showing it gets the highlight class and focus; with the caret in
// a CSS rule every element its selector matches gets the class (through the page
// script). At most one of the two highlights is on at a time.

#include "Lib/buffer/TextPoint.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
class IParserComponent;
class ISynRegion;
} // namespace SyntaxParser

namespace Glance {

class CChromeCommunicator;
class CHtmlEditHandler;
class CCSSEditHandler;

class Q_DECL_EXPORT CDomHighlighter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CDomHighlighter)

public:
    CDomHighlighter() = default;
    ~CDomHighlighter() override = default;

    // The script the page gets on attach and after every reload: it defines
    // window._tstscr (selector highlighting, click reports) once per page.
    static QString PageScript();

    void Init(CChromeCommunicator *communicator,
              CHtmlEditHandler *htmlHandler,
              CCSSEditHandler *cssHandler,
              SDK::IApplication *app);

    void HighlightNode(int nodeId, const QString &classValue);
    void HighlightSelector(const QString &selector);
    void RestoreNode();

    int GetHighlightedNode() const { return m_nNodeId; }
    const QString &GetCurrentSelector() const { return m_sSelector; }

    // The selector of the CSS rule holding pt in the document's "CSS" items; empty
    // outside every rule.
    static QString SelectorAt(SyntaxParser::IGRDocument *document, const Base::CTextPoint &pt, const SyntaxParser::ISynRegion *ruleRegion);

public slots:
    void OnCursorPosChanged(TE::SyntaxParser::IGRDocument *pGRDoc, TE::Base::CTextPoint cursorPos);
    void OnCssDocChanged();

private slots:
    // The page changed the marked node's class (an edit pushed its source again): the
    // mark goes back on, over the new class.
    void OnAttributeModified(const QJsonObject &params);

private:
    CChromeCommunicator *m_pCommunicator = nullptr;
    QString m_sSelector;
    int m_nNodeId = -1;
    QString m_sSavedClass;
    CHtmlEditHandler *m_pHtmlHandler = nullptr;
    SyntaxParser::IParserComponent *m_pParser = nullptr;
};

} // namespace Glance
} // namespace TE

#pragma once
// The bracket checks of a template language: the document's bracket parser of the
// language (registered on the language's opening and closing bracket regions), a
// validator that marks the brackets without a partner in the colours of "Editor:Invalid
// code", and a pair highlighter that answers the pair at the caret in the colours of
// "Editor:Pair highlighting". Both read the pairs through the document's language
// keeper, under the language's name.
//
// The validator checks after every parse of the parser component and, once the
// document has a view, after each of the document's own parses. Before the text
// changes its marks are painted back in the colours their first characters had; when
// the buffer's colours are reset they are forgotten. Without the preference "Editor:
// Invalid code" nothing is marked; without "Editor:Pair highlighting" nothing is
// highlighted.

#include "Interface/Component.h"
#include "Interface/IGRStructure.h"
#include "Interface/IHighlightManager.h"
#include "Language/InvalidMarks.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
namespace SyntaxParser {
class IGRDocument;
class ISynRegion;
} // namespace SyntaxParser

namespace PluginLib {

struct SBracketTraits
{
    // The language the pairs are kept under ("Volt").
    std::wstring language;
    // The bracket parser's name ("VoltBracketParser").
    std::wstring parserName;
    // The validator's component name ("CVoltCodeValidator").
    std::wstring validatorName;
    // Whether only pairs with both brackets are highlighted.
    bool highlightMatchedOnly = true;
};

class CBracketValidator : public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    CBracketValidator(SDK::IApplication *app, std::wstring language, std::wstring componentName);
    ~CBracketValidator() override;
    CBracketValidator(const CBracketValidator &) = delete;
    CBracketValidator &operator=(const CBracketValidator &) = delete;

    // Keeps the document and follows its views and its buffer's style signals.
    void InitComponent(SyntaxParser::IGRDocument *document) override { Attach(document); }
    std::wstring GetComponentName() override { return m_sComponentName; }
    void Attach(SyntaxParser::IGRDocument *document);

    // The marks painted back, then the check.
    void RecheckAll();
    // The first view: from now on the document's own parses are checked too.
    void OnView(SDK::IView *view);
    // Marks and paints every range InvalidRanges gives; the document's view repainted.
    void Check();
    void ClearMarks() { m_marks.PaintBack(); }
    void ForgetMarks() { m_marks.Forget(); }
    const std::vector<SInvalidMark> &GetMarks() const { return m_marks.GetMarks(); }
    const std::wstring &GetLanguage() const { return m_sLanguage; }
    // Whether "Editor:Invalid code" was there to paint with.
    bool CanMark() const { return m_bCanMark; }

protected:
    // The ranges to mark: of every pair without both brackets, in the tree's pre-order,
    // its open range when not empty, else its close range when not empty.
    virtual std::vector<SyntaxParser::SGRRange> InvalidRanges();
    // The colours a mark is painted back with: those of its first character.
    virtual SMarkColors RestoreColors(const SyntaxParser::SGRRange &range);
    SyntaxParser::IGRDocument *Document() const { return m_pDocument; }
    Editor::IDocBuffer *Buffer() const;

private:
    SDK::IApplication *m_pApp;
    std::wstring m_sLanguage;
    std::wstring m_sComponentName;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    Editor::IDocBuffer *m_pBuffer = nullptr;
    SMarkColors m_invalid;
    bool m_bCanMark = false;
    CInvalidMarks m_marks;
    bool m_bViewConnected = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

class CBracketPairHighlighter : public SyntaxParser::IHighlightHandler
{
public:
    // The document outlives its highlight manager's handlers.
    CBracketPairHighlighter(SyntaxParser::IGRDocument *document,
                            std::wstring language,
                            bool matchedOnly = true);
    ~CBracketPairHighlighter() override;

    // The pair at the position: its open range, then its close range; empty when there
    // is none, when its opener has no real position, when only pairs with both brackets
    // count and it lacks one, or without "Editor:Pair highlighting".
    std::vector<SyntaxParser::SGRRange> GetHighlights(const Base::CTextPoint &pos) override;
    // "Editor:Pair highlighting"; no colour without it.
    SDK::SPrefColor GetColors() override;
    // "Editor:Pair highlighting_fnt"; 0 without it.
    int GetFontStyle() override;

    const std::wstring &GetLanguage() const { return m_sLanguage; }

    int m_nAlive = Base::IBase::Alive;

protected:
    // The pair's two ranges at the position, as the language keeper finds it.
    virtual std::vector<SyntaxParser::SGRRange> PairAt(const Base::CTextPoint &pos);

private:
    SyntaxParser::IGRDocument *m_pDocument;
    std::wstring m_sLanguage;
    bool m_bMatchedOnly;
};

// The document's bracket parser of the language on the kinds (the i-th opener kind
// pairs with the i-th closer kind), the validator added to the document and the pair
// highlighter handed to its highlight manager. Null ones are made of the traits; the
// validator is not added again when the document holds one of its name. Answers the
// validator; null without a document.
boost::shared_ptr<CBracketValidator>
InstallBracketChecks(SDK::IApplication *app,
                     SyntaxParser::IGRDocument *document,
                     const SBracketTraits &traits,
                     const std::vector<SyntaxParser::ISynRegion *> &openKinds,
                     const std::vector<SyntaxParser::ISynRegion *> &closeKinds,
                     boost::shared_ptr<CBracketValidator> validator = {},
                     boost::shared_ptr<CBracketPairHighlighter> highlighter = {});

} // namespace PluginLib
} // namespace TE

#pragma once
// The style-sheet checkers: after each parse of its document the CSS checker walks the
// "CSS" region tree and reports unknown property names (2502) and type selectors that
// are no HTML tag (2501); the QSS checker walks the "QSS" tree and reports unknown
// property (3001), class (3002), pseudo-state (3003) and sub-control (3004) names.
// Names come from the parser's catalogues; region kinds from its states registry.

#include "Interface/ICAComponent.h"
#include "Interface/IParserComponent.h"
#include "Linter/NameSets.h"

#include <boost/signals2/connection.hpp>

#include <set>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IStatesRegistry;
class ISynRegion;
struct SRegionNode;
} // namespace SyntaxParser

namespace Linter {

class CCAErrorsManager;
class CCADocParser;

class CCssSyntaxChecker
{
public:
    static constexpr int kIllegalTag = 2501;
    static constexpr int kIllegalProperty = 2502;

    // owner: the document checker that names the file, or null (the parsed document's
    // own path).
    CCssSyntaxChecker(CCADocParser *owner,
                      const SyntaxParser::GRDocumentPtr &document,
                      SDK::IApplication *app,
                      CCAErrorsManager *errors);
    ~CCssSyntaxChecker();
    CCssSyntaxChecker(const CCssSyntaxChecker &) = delete;
    CCssSyntaxChecker &operator=(const CCssSyntaxChecker &) = delete;

    void OnParsed(SyntaxParser::IGRDocument *document);
    const CAErrors &GetErrors() const { return m_errors; }

private:
    void Test(const SyntaxParser::SRegionNode &node);

    SDK::IApplication *m_pApp;
    CCAErrorsManager *m_pErrors;
    CAErrors m_errors;
    CCADocParser *m_pOwner;
    SyntaxParser::IStatesRegistry *m_pRegistry = nullptr;
    std::shared_ptr<const NameSet> m_pKnownTags;
    std::shared_ptr<const NameSet> m_pKnownProperties;
    // A missing catalogue checks nothing of its kind.
    bool m_bCheckTags = false;
    bool m_bCheckProperties = false;
    boost::signals2::scoped_connection m_parsed;
};

class CQSSSyntaxChecker
{
public:
    static constexpr int kIllegalProperty = 3001;
    static constexpr int kIllegalClass = 3002;
    static constexpr int kIllegalPseudoState = 3003;
    static constexpr int kIllegalSubControl = 3004;

    CQSSSyntaxChecker(CCADocParser *owner,
                      const SyntaxParser::GRDocumentPtr &document,
                      SDK::IApplication *app,
                      CCAErrorsManager *errors);
    ~CQSSSyntaxChecker();
    CQSSSyntaxChecker(const CQSSSyntaxChecker &) = delete;
    CQSSSyntaxChecker &operator=(const CQSSSyntaxChecker &) = delete;

    void OnParsed(SyntaxParser::IGRDocument *document);
    const CAErrors &GetErrors() const { return m_errors; }

private:
    void Test(const SyntaxParser::SRegionNode &node);

    SDK::IApplication *m_pApp;
    CCAErrorsManager *m_pErrors;
    CAErrors m_errors;
    CCADocParser *m_pOwner;
    SyntaxParser::IStatesRegistry *m_pRegistry = nullptr;
    std::shared_ptr<const NameSet> m_pKnownClasses;
    std::shared_ptr<const NameSet> m_pKnownPseudoStates;
    std::shared_ptr<const NameSet> m_pKnownSubControls;
    std::shared_ptr<const NameSet> m_pKnownProperties;
    boost::signals2::scoped_connection m_parsed;
};

} // namespace Linter
} // namespace TE

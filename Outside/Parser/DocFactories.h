#pragma once
// The document factories of the built-in languages. One class serves them all, each
// configured by one row of the languages table: its factory name, language, the file
// extensions it claims and how its languages are installed in a parser.

#include "Interface/IParserComponent.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseDriver;

struct SBuiltInLanguage
{
    const wchar_t *factoryName;
    const wchar_t *language;
    // Lower case, without the dot.
    std::vector<std::wstring> extensions;
    void (*install)(CParseDriver &driver);
};

// Every built-in language, in the order factories are registered.
const std::vector<SBuiltInLanguage> &BuiltInLanguages();

// The extension of a path or title, lower case, without the dot; empty when none.
std::wstring ExtensionOf(const std::wstring &path);

class CBuiltInDocFactory final : public IGRDocumentFactory
{
public:
    explicit CBuiltInDocFactory(const SBuiltInLanguage &row);

    bool IsMyDocument(SDK::IDocument *document) override;
    bool CreateDocument(const GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    bool CreateEmbeddedParser(GRDocumentStorage *storage,
                              const boost::shared_ptr<IReader> &reader,
                              const std::wstring &language) override;
    std::wstring GetName() override { return m_row.factoryName; }
    std::wstring GetBaseName() override { return m_row.factoryName; }

    bool IsMyPath(const std::wstring &path) const;
    std::wstring GetLanguageName() const { return m_row.language; }

private:
    const SBuiltInLanguage &m_row;
};

} // namespace SyntaxParser
} // namespace TE

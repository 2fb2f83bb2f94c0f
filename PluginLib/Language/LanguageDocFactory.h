#pragma once
// A language plug-in's document factory: every parsed document of the language gets a
// reader over its editor document, a parser of its own over that reader with a new
// states system of the language, and a colouriser; the parsed document keeps them (in
// that order) and is told its language. It also makes parsers of the language for
// other documents (CreateEmbeddedParser).

#include "Interface/IParserComponent.h"
#include "Language/LanguageFileType.h"

#include <memory>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class CStatesSystemBase;
class IParserMaker;
} // namespace SyntaxParser

namespace PluginLib {

class CRegionSet;

class CLanguageDocFactory : public SyntaxParser::IGRDocumentFactory
{
public:
    // name: the factory's and the language's name; baseName what GetBaseName answers.
    // The factory owns the file type it tests names with.
    CLanguageDocFactory(SDK::IApplication *app,
                        CRegionSet &regions,
                        SyntaxParser::IParserMaker *maker,
                        std::unique_ptr<CLanguageFileType> fileType,
                        std::wstring name,
                        std::wstring baseName);
    ~CLanguageDocFactory() override;

    bool IsMyDocument(SDK::IDocument *document) override;
    // create 0: only for a file of the language.
    bool CreateDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    // For the language's own name only (exact): adds the reader, then a parser of the
    // language over it; no colouriser.
    bool CreateEmbeddedParser(SyntaxParser::GRDocumentStorage *storage,
                              const boost::shared_ptr<SyntaxParser::IReader> &reader,
                              const std::wstring &language) override;
    std::wstring GetName() override { return m_sName; }
    std::wstring GetBaseName() override { return m_sBaseName; }

protected:
    // A new states system of the language for one document; the parser owns it.
    virtual SyntaxParser::CStatesSystemBase *NewStatesSystem() = 0;
    SDK::IApplication *App() const { return m_pApp; }
    CRegionSet &Regions() const { return m_regions; }

private:
    SDK::IApplication *m_pApp;
    CRegionSet &m_regions;
    std::unique_ptr<CLanguageFileType> m_pFileType;
    SyntaxParser::IParserMaker *m_pMaker;
    std::wstring m_sName;
    std::wstring m_sBaseName;
};

// A document built by the host factory of that name (forced), for a template language
// to join it; false when there is no such factory or it built nothing.
bool BuildWithHostFactory(SDK::IApplication *app,
                          const std::wstring &hostFactory,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IDocument *source);

// What an embedded parser of a language is: the reader, then a parser over it with the
// states system (which the parser owns), added to the storage.
void AddEmbeddedParser(SyntaxParser::GRDocumentStorage *storage,
                       const boost::shared_ptr<SyntaxParser::IReader> &reader,
                       SyntaxParser::IParserMaker *maker,
                       SyntaxParser::CStatesSystemBase *states);

} // namespace PluginLib
} // namespace TE

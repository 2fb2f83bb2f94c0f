#pragma once
// The parsed-document manager: one parsed document per open text document whose file
// a factory claims, made when the document opens or is created, re-made when a rename
// changes its type, dropped when it closes.

#include "Interface/IParserComponent.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <mutex>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace SyntaxParser {

class CGRDocument;
class CBuiltInDocFactory;

class CGRDocManager final : public IGRDocManager
{
public:
    // Registers the built-in factories.
    CGRDocManager();
    ~CGRDocManager() override;

    // Follows the application's documents from now on.
    void Connect(SDK::IApplication *app);

    GRDocumentPtr GetDocument(SDK::IStandartDocument *document) override;
    GRDocumentPtr FindDocument(SDK::IStandartDocument *document) override;
    std::vector<GRDocumentPtr> GetDocuments() override;

    void AddFactory(const GRFactoryPtr &factory) override;
    GRFactoryPtr FindFactory(const std::wstring &name) override;
    void RemoveFactory(const std::wstring &name) override;
    void ReofferDocuments(const std::wstring &factoryName) override;

    void AddDocument(SDK::IStandartDocument *document) override;
    void AddDocument(const GRDocumentPtr &document) override;
    void RemoveDocument(SDK::IStandartDocument *document) override;

    GRDocumentPtr ParseText(const boost::shared_ptr<IReader> &reader,
                            const std::wstring &language) override;
    GRDocumentPtr CreateDocument(const boost::shared_ptr<IReader> &reader,
                                 const std::wstring &path,
                                 const std::wstring &factoryName) override;
    GRDocumentPtr OpenDocument(const std::wstring &path, int reserved) override;
    GRDocumentPtr OpenDocument(const std::wstring &path) override;

    // A parsed document of a closed project file: offered to the plug-ins, announced
    // with sigDocumentCreated so that their handlers attach, passed once.
    GRDocumentPtr PassProjectFile(const std::wstring &path, const std::wstring &text);

    // Starts following a text document (opened or created).
    void Watch(SDK::IDocument *document);

    // The built-in language a file is read in ("PHP"): the one a registered file type
    // that claims the file names, else the one of its extension; empty when none.
    std::wstring LanguageOfFile(const std::wstring &path);

private:
    struct SFactory
    {
        GRFactoryPtr factory;
        bool builtIn = false;
    };

    // Factories to try for the document, in the order they are asked.
    std::vector<GRFactoryPtr> Candidates(SDK::IStandartDocument *document);
    std::vector<GRFactoryPtr> PluginFactories();
    CBuiltInDocFactory *BuiltInFor(const std::wstring &path, const std::wstring &language);
    // The built-in factory of a file: by the language of the file type that claims it,
    // else by its extension.
    CBuiltInDocFactory *BuiltInForFile(const std::wstring &path);
    // The language name of the first registered file type that claims the document or
    // the file; empty when none does.
    std::wstring FileTypeLanguage(SDK::IDocument *document);
    std::wstring FileTypeLanguage(const std::wstring &path);
    void OfferToPlugins(const GRDocumentPtr &document, const std::vector<GRFactoryPtr> &factories);
    void OnRename(SDK::IStandartDocument *document);
    void OnDestroy(SDK::IDocument *document);
    // A parsed document without editor document, built by the factory over the text;
    // announced: offered to the plug-in factories and raised with sigDocumentCreated.
    GRDocumentPtr Build(const GRFactoryPtr &factory,
                        const std::wstring &path,
                        const std::wstring &text,
                        bool announce = false);

    SDK::IApplication *m_pApp = nullptr;
    // The registered file types as last read on the GUI thread: extensions (lower case,
    // without the dot) and language name, in registration order.
    struct SFileType
    {
        std::vector<std::wstring> extensions;
        std::wstring language;
    };
    std::vector<SFileType> m_fileTypes;
    // Languages of file types no factory reads, traced once each.
    std::vector<std::wstring> m_unknownLanguages;
    std::recursive_mutex m_mutex;
    std::vector<SFactory> m_aFactories;
    std::map<SDK::IStandartDocument *, GRDocumentPtr> m_documents;
    std::map<SDK::IDocument *, std::vector<boost::signals2::scoped_connection>> m_watched;
    std::vector<boost::signals2::scoped_connection> m_aAppConnections;
};

} // namespace SyntaxParser
} // namespace TE

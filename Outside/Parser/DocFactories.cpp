/*
 * Sets up parsers for the built-in languages from one table that ties a factory name and a
 * language to file extensions and an install function. A factory holds one row: it matches titles
 * against the row's extensions and runs the install function either on a new document's driver or
 * on a fresh parser for embedded text.
 */
#include "Outside/Parser/DocFactories.h"

#include "Interface/IDocument.h"
#include "Outside/Parser/DataLanguages.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ScriptLanguages.h"
#include "Outside/Parser/StyleLanguages.h"
#include "Outside/Parser/WebLanguages.h"

#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

// Gives the states system the signature that the table's install column needs.
void InstallCss(CParseDriver &driver)
{
    driver.SetStatesSystem(NewCssSystem());
}

void InstallJs(CParseDriver &driver)
{
    driver.SetStatesSystem(new CJsStatesSystem);
}

} // namespace

// The table is built on the first call and then lives until the program ends, so factories can
// keep references to its rows.
const std::vector<SBuiltInLanguage> &BuiltInLanguages()
{
    // HTML pages may hold PHP as well: the web languages come as one set. Template files
    // (".tpl") are HTML pages too, for a template plug-in to take over.
    static const std::vector<SBuiltInLanguage> rows = {
        {L"HTMLGRDocFactory", L"HTML", {L"html", L"htm", L"tpl"}, &InstallWebLanguages},
        {L"PHPGRDocFactory", L"PHP", {L"php", L"phtml", L"inc"}, &InstallWebLanguages},
        {L"CSSGRDocFactory", L"CSS", {L"css"}, &InstallCss},
        {L"JSGRDocFactory", L"JS", {L"js", L"mjs"}, &InstallJs},
        {L"JSONGRDocFactory", L"JSON", {L"json"}, &InstallJsonLanguage},
        {L"XMLGRDocFactory", L"XML", {L"xml", L"xsl", L"svg"}, &InstallXmlLanguage},
        {L"SQL", L"SQL", {L"sql"}, &InstallSqlLanguage},
        {L"QSSGRDocFactory", L"QSS", {L"qss"}, &InstallQssLanguage},
        {L"SCSSGRDocFactory", L"SCSS", {L"scss"}, &InstallScssLanguage},
        {L"LESSGRDocFactory", L"LESS", {L"less"}, &InstallLessLanguage},
        {L"TSGRDocFactory", L"TS", {L"ts", L"mts", L"cts"}, &InstallTsLanguage},
        {L"PythonGRDocFactory", L"Python", {L"py", L"pyw", L"pyi"}, &InstallPythonLanguage},
    };
    return rows;
}

std::wstring ExtensionOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    // A dot before the last slash belongs to a folder: in "C:\a.b\file" the dot is at 4 and the
    // name starts at 7, so there is no extension.
    if (dot == std::wstring::npos || dot < nameStart)
        return std::wstring();
    return QString::fromStdWString(path.substr(dot + 1)).toLower().toStdWString();
}

// Keeps a reference, not a copy: the row must outlive the factory.
CBuiltInDocFactory::CBuiltInDocFactory(const SBuiltInLanguage &row)
    : m_row(row)
{}

bool CBuiltInDocFactory::IsMyPath(const std::wstring &path) const
{
    const std::wstring extension = ExtensionOf(path);
    // A path without an extension matches no row.
    return !extension.empty()
           && std::find(m_row.extensions.begin(), m_row.extensions.end(), extension)
                  != m_row.extensions.end();
}

bool CBuiltInDocFactory::IsMyDocument(SDK::IDocument *document)
{
    if (!document || document->m_nValid != Base::IBase::Alive)
        return false;
    return IsMyPath(document->GetTitle());
}

bool CBuiltInDocFactory::CreateDocument(const GRDocumentPtr &document,
                                        SDK::IDocument *source,
                                        int create)
{
    auto *target = dynamic_cast<CGRDocument *>(document.get());
    // The title is checked only when a source is given and create is 0; a nonzero create forces
    // this language on any source.
    if (!target || (!create && source && !IsMyDocument(source)))
        return false;
    m_row.install(target->GetDriver());
    target->SetFactoryName(GetName());
    target->SetBuiltBy(GetName());
    // Only an editor document gets a colouriser; for a null or other source the cast gives null
    // and the document goes without.
    if (auto *editorDocument = dynamic_cast<SDK::IStandartDocument *>(source))
        target->AddComponent(boost::make_shared<CColorizer>(target->GetParser(), editorDocument));
    return true;
}

bool CBuiltInDocFactory::CreateEmbeddedParser(GRDocumentStorage *storage,
                                              const boost::shared_ptr<IReader> &reader,
                                              const std::wstring &language)
{
    // Refuses before anything is added, so the storage is untouched on failure. The language must
    // match exactly, case included.
    if (!storage || language != m_row.language)
        return false;
    auto parser = boost::make_shared<CDocParser>();
    m_row.install(*parser);
    // Loaded after the install, so the languages are in place when the text arrives. Without a
    // reader the parser is still added, with no text loaded.
    if (reader)
        parser->LoadText(reader->GetWholeText());
    if (reader)
        storage->AddComponent(reader);
    storage->AddComponent(parser);
    return true;
}

} // namespace SyntaxParser
} // namespace TE

/*
 * Describes the built-in file kinds in one static table and registers a file type object for each
 * row with the document manager. Each object keeps a reference to its row and recognises a
 * document by the extension in its title. A row whose name is already registered is skipped, so a
 * second registration adds nothing.
 */
#include "Outside/Parser/ParserFileTypes.h"

#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

// The extensions are written in lower case and without a dot, because IsDocumentOfType lowers the
// title's extension before it compares. The filter repeats them for display, so both have to
// change together.
struct SFileTypeRow
{
    const wchar_t *name;
    const wchar_t *filter;
    std::vector<std::wstring> extensions;
};

const std::vector<SFileTypeRow> &Rows()
{
    // Static, as the file type objects refer to these rows for as long as they live.
    static const std::vector<SFileTypeRow> rows = {
        {L"HTML", L"HTML files (*.html *.htm)", {L"html", L"htm"}},
        {L"PHP", L"PHP files (*.php *.phtml)", {L"php", L"phtml"}},
        {L"XML", L"XML files (*.xml)", {L"xml"}},
        {L"XSL", L"XSL files (*.xsl *.xslt)", {L"xsl", L"xslt"}},
        {L"Markdown", L"Markdown files (*.md *.markdown)", {L"md", L"markdown"}},
        {L"CSS", L"CSS files (*.css)", {L"css"}},
        {L"JavaScript", L"JavaScript files (*.js *.mjs)", {L"js", L"mjs"}},
    };
    return rows;
}

class CParserFileType : public SDK::IFileType
{
public:
    explicit CParserFileType(const SFileTypeRow &row)
        : m_row(row)
    {}

    // The object deletes itself, so instances have to come from new, as they do in CreateInstance
    // and RegisterParserFileTypes.
    void Release() override { delete this; }
    int IsDocumentOfType(SDK::IDocument *document) override
    {
        if (!document || document->m_nValid != Base::IBase::Alive)
            return 0;
        const QString title = QString::fromStdWString(document->GetTitle());
        const int slash = std::max(title.lastIndexOf(QLatin1Char('/')), title.lastIndexOf(QLatin1Char('\\')));
        const int dot = title.lastIndexOf(QLatin1Char('.'));
        // The dot must follow the last separator with at least one character between. "dir/x.PHP"
        // has slash 3 and dot 5 and yields "php"; ".css" has slash -1 and dot 0 and is refused, as
        // is a title without a dot.
        if (dot <= slash + 1)
            return 0;
        const std::wstring extension = title.mid(dot + 1).toLower().toStdWString();
        return std::find(m_row.extensions.begin(), m_row.extensions.end(), extension) != m_row.extensions.end()
                   ? 1
                   : 0;
    }
    int IsCompatibleDocument(SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return m_row.name; }
    std::wstring GetFilter() override { return m_row.filter; }
    std::vector<std::wstring> GetExtensions() override { return m_row.extensions; }
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CParserFileType(m_row); }

private:
    const SFileTypeRow &m_row;
};

} // namespace

void RegisterParserFileTypes(SDK::IDocManager *documents)
{
    if (!documents)
        return;
    for (const SFileTypeRow &row : Rows()) {
        // Fetched again for each row, since the registration below changes the manager's list.
        const std::vector<SDK::IFileType *> &types = documents->GetFileTypes();
        const bool exists = std::any_of(types.begin(), types.end(), [&row](SDK::IFileType *type) {
            return type && type->GetLanguageName() == row.name;
        });
        if (!exists)
            documents->RegisterFileType(new CParserFileType(row));
    }
}

} // namespace SyntaxParser
} // namespace TE

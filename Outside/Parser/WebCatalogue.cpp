/*
 * Loads word lists for HTML, CSS, QSS, SVG and MathML from the text files of one folder and
 * answers which attributes a tag takes. The constructor does all the reading: ReadList and
 * ReadAttributes get their lines from ReadLines and turn words into items through Item, so the
 * lists and tables hold pointers into one shared pool. Lookups afterwards only read the tables.
 */
#include "Outside/Parser/WebCatalogue.h"

#include <QFile>
#include <QTextStream>

// The resources of a static library are registered by hand.
static void InitCatalogueResources()
{
    // The macro declares a function where it is used, so it has to stand outside all namespaces;
    // inside TE the declared name would not link.
    Q_INIT_RESOURCE(catalogues);
}

namespace TE {
namespace SyntaxParser {

namespace {

// Blank lines are dropped, so ReadAttributes finds a first word in each line. A file that does not
// open gives an empty list, just as an empty file does.
QStringList ReadLines(const QString &path)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

QString CWebCatalogue::BuiltInFolder()
{
    return QStringLiteral(":/tessel/catalogues");
}

// The resources come first because the built-in folder lies in them. Each tag list is read before
// its attributes, as ReadAttributes needs the tags.
CWebCatalogue::CWebCatalogue(const QString &folder)
{
    InitCatalogueResources();
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ReadList(base + QStringLiteral("html-tags.txt"), m_htmlTags);
    ReadAttributes(base + QStringLiteral("html-attributes.txt"), m_htmlTags, m_html);
    ReadList(base + QStringLiteral("css-properties.txt"), m_cssProperties);
    ReadList(base + QStringLiteral("qss-classes.txt"), m_qssClasses);
    ReadList(base + QStringLiteral("qss-pseudo-states.txt"), m_qssPseudoStates);
    ReadList(base + QStringLiteral("qss-sub-controls.txt"), m_qssSubControls);
    ReadList(base + QStringLiteral("qss-properties.txt"), m_qssProperties);
    ReadList(base + QStringLiteral("svg-tags.txt"), m_svgTags);
    ReadAttributes(base + QStringLiteral("svg-attributes.txt"), m_svgTags, m_svg);
    ReadList(base + QStringLiteral("mathml-tags.txt"), m_mathmlTags);
    ReadAttributes(base + QStringLiteral("mathml-attributes.txt"), m_mathmlTags, m_mathml);
}

// A name met again gets the item made for it before. The address of the item is handed out and
// kept, so m_items must not move its elements when it grows.
const IGRNamedItem *CWebCatalogue::Item(const QString &name)
{
    auto found = m_byName.find(name);
    if (found != m_byName.end())
        return found->second;
    m_items.emplace_back(name.toStdWString());
    const IGRNamedItem *item = &m_items.back();
    m_byName.emplace(name, item);
    return item;
}

void CWebCatalogue::ReadList(const QString &path, GRNamedItems &list)
{
    for (const QString &line : ReadLines(path))
        list.push_back(Item(line));
}

// The line "a href target" gives tag a two attributes; a "*" line gives those of every tag.
// Merging waits for the end of the file, so the "*" line may stand anywhere. A later line for the
// same tag replaces the earlier one.
void CWebCatalogue::ReadAttributes(const QString &path, const GRNamedItems &tags, CAttributes &table)
{
    GRNamedItems &global = table.m_global;
    std::map<std::wstring, GRNamedItems> own;
    for (const QString &line : ReadLines(path)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        GRNamedItems names;
        for (int i = 1; i < words.size(); ++i)
            names.push_back(Item(words[i].toLower()));
        if (words.first() == QLatin1String("*"))
            global = names;
        else
            own[words.first().toLower().toStdWString()] = names;
    }
    if (own.empty() && global.empty())
        return;
    // Tags with a line of their own go in first: emplace does not replace an entry, so the loop
    // over tags below adds only those still without one.
    for (auto &entry : own) {
        GRNamedItems all = entry.second;
        all.insert(all.end(), global.begin(), global.end());
        table.m_attributes.emplace(entry.first, std::move(all));
    }
    // Every tag answers at least the attributes of every tag.
    for (const IGRNamedItem *tag : tags)
        table.m_attributes.emplace(tag->GetName(), global);
}

const GRNamedItems &CWebCatalogue::GetAttributes(const std::wstring &tag) const
{
    return m_html.GetAttributes(tag);
}

// The tag is lowered as the file's tags were, so "A" finds "a". An unknown tag gets the attributes
// of the "*" line, or an empty list if there was none.
const GRNamedItems &CWebCatalogue::CAttributes::GetAttributes(const std::wstring &tag) const
{
    auto found = m_attributes.find(QString::fromStdWString(tag).toLower().toStdWString());
    return found != m_attributes.end() ? found->second : m_global;
}

} // namespace SyntaxParser
} // namespace TE

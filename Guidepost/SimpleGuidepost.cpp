/*
 * Carries the work shared by the help handlers: it reads an XML index file into a store of entries
 * and answers queries from it. Reload empties the former state, then ReadIndexFile sends each
 * start and end tag through StartElement and EndElement, which a handler can replace. GetTopics
 * looks a symbol up by its lower-case name, prefers members of the context class and its bases,
 * and leaves the address to MakeLink.
 */
#include "Guidepost/SimpleGuidepost.h"

#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace TE {
namespace DynHelp {

namespace {

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::wstring CSimpleGuidepost::Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// The class and the key must be lower case already; only the display is folded here. For the class
// "foo" and the key "bar" the displays "Foo.bar", "Foo::bar" and "Foo::bar method" match, while
// "Foo::barter" does not, as the prefix form needs a space after the name.
bool CSimpleGuidepost::IsMemberOf(const std::wstring &display,
                                  const std::wstring &lowerClass,
                                  const std::wstring &key)
{
    const std::wstring d = Lower(display);
    return d == lowerClass + L"." + key || d == lowerClass + L"::" + key
           || StartsWith(d, lowerClass + L"::" + key + L" ");
}

void CSimpleGuidepost::AddAllTopics(const std::wstring &word, HelpTopics &topics)
{
    for (const SHelpIndexEntry &entry : Entries(Lower(word)))
        topics.emplace_back(entry.display + GetTitleSuffix(), MakeLink(word, entry));
}

CSimpleGuidepost::CSimpleGuidepost(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CSimpleGuidepost::~CSimpleGuidepost() = default;

std::wstring CSimpleGuidepost::HelpFilePath(const std::wstring &fileName)
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return (dir + QStringLiteral("Data/ContextHelp/")).toStdWString() + fileName;
}

void CSimpleGuidepost::RegisterSettings()
{
    if (m_bRegistered)
        return;
    // Set before the registration, so a further call does nothing, even for a handler without
    // settings.
    m_bRegistered = true;
    if (IGuidepostSettings *settings = GetSettings())
        settings->RegisterPreferences(m_pApp);
}

void CSimpleGuidepost::Reload(TE::SDK::IApplication *)
{
    // A second reading replaces the first instead of listing every entry twice.
    m_store.Clear();
    m_flat.clear();
    m_sources.clear();
    // Otherwise topics that stand before the first class of the file would be shown under the last
    // class of the former reading.
    m_sCurrentClass.clear();
    ReadIndexFile(QString::fromStdWString(GetHelpFilePath()));
    m_store.Sort();
    m_nDepth = 0;
}

const THelpIndex &CSimpleGuidepost::GetIndex()
{
    // The flat form is built on the first call and kept until Reload clears it.
    if (m_flat.empty() && !m_store.Empty())
        m_flat = m_store.ToIndex();
    return m_flat;
}

void CSimpleGuidepost::ReadIndexFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    // An error ends the reading; what was read before it stays.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            StartElement(reader.name().toString(), reader.attributes());
        else if (token == QXmlStreamReader::EndElement)
            EndElement(reader.name().toString());
    }
}

void CSimpleGuidepost::StartElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    const auto attribute = [&attributes](const char *attr) {
        return attributes.value(QLatin1String(attr)).toString();
    };
    if (name == QLatin1String("root")) {
        m_sources.emplace(attribute("dispname").toStdWString(), attribute("name").toStdWString());
    } else if (name == QLatin1String("class") || name == QLatin1String("interface")) {
        const QString className = attribute("name");
        // Topics that follow take this class into their display: after the class "Foo" a topic
        // "bar" is stored under "bar" and shown as "Foo::bar", the class itself as "Foo class".
        m_sCurrentClass = className.toStdWString();
        m_store.Add(
            className.toLower(), className + QLatin1Char(' ') + name, attribute("location"));
    } else if (name == QLatin1String("topic")) {
        const QString shown = attribute("dispname");
        const QString display = m_sCurrentClass.empty() ? shown
                                                        : QString::fromStdWString(m_sCurrentClass)
                                                              + QStringLiteral("::") + shown;
        m_store.Add(attribute("name").toLower(), display, attribute("location"));
    } else if (name == QLatin1String("link")) {
        m_store.AddLink(attribute("name"), attribute("location"));
    }
}

std::vector<std::wstring> CSimpleGuidepost::FindBaseNames(const std::wstring &className, int table)
{
    std::vector<std::wstring> bases;
    if (!m_pApp)
        return bases;
    // The first component that keeps class records answers; those after it are not asked.
    for (const auto &component : m_pApp->GetComponents(L"IParserComponent")) {
        if (auto *records = dynamic_cast<TE::SyntaxParser::IClassRecords *>(component.get())) {
            records->FindClassBases(table, className, bases);
            break;
        }
    }
    return bases;
}

void CSimpleGuidepost::GetTopics(const std::wstring &symbol,
                                 HelpTopics &topics,
                                 const std::wstring &context)
{
    const std::wstring key = Lower(symbol);
    const std::vector<SHelpIndexEntry> entries = Entries(key);
    if (entries.empty())
        return;
    // The set lives through one top-level query: nested calls for base classes share it, so a
    // circular inheritance ends and a base reached by two ways is listed once.
    if (m_nDepth == 0)
        m_visitedContexts.clear();
    const bool topLevel = m_nDepth == 0;
    const size_t startCount = topics.size();
    if (!context.empty()) {
        if (!m_visitedContexts.insert(context).second)
            return;
        const std::wstring c = Lower(context);
        // The leading "::" marks a match by class; the check at the end of the method relies on
        // it.
        for (const SHelpIndexEntry &entry : entries) {
            if (IsMemberOf(entry.display, c, key))
                topics.emplace_back(L"::" + entry.display + GetTitleSuffix(),
                                    MakeLink(symbol, entry));
        }
        for (const std::wstring &base : FindBaseNames(context)) {
            // A failing nested query must not leave the handler below the top level.
            struct SDepth
            {
                int &depth;
                explicit SDepth(int &d)
                    : depth(d)
                {
                    ++depth;
                }
                ~SDepth() { --depth; }
            } depth(m_nDepth);
            GetTopics(symbol, topics, base);
        }
    }
    // Only the outermost call may fall back to every entry of the name, and only when neither it
    // nor an earlier query on the same list found a member by class.
    if (!topLevel || topics.size() > startCount)
        return;
    for (const HelpTopic &topic : topics) {
        if (StartsWith(topic.first, L"::"))
            return;
    }
    for (const SHelpIndexEntry &entry : entries)
        topics.emplace_back(entry.display + GetTitleSuffix(), MakeLink(symbol, entry));
}

std::wstring CSimpleGuidepost::GetHelpLink(const std::wstring &symbol, const std::wstring &title)
{
    // A title may carry the handler's suffix after the display text, so the display is compared as
    // a prefix: "foo::bar : php" fits "Foo::bar". The first entry that fits wins.
    const std::wstring lowerTitle = Lower(title);
    for (const SHelpIndexEntry &entry : Entries(Lower(symbol))) {
        if (StartsWith(lowerTitle, Lower(entry.display)))
            return MakeLink(symbol, entry);
    }
    return {};
}

std::wstring CSimpleGuidepost::GetSourceLinkName(const std::wstring &sourceKey) const
{
    // A source the file does not name gives the empty link name, which GetEntryLink then looks up
    // like any other.
    const auto it = m_sources.find(sourceKey);
    return it == m_sources.end() ? std::wstring() : it->second;
}

std::wstring CSimpleGuidepost::GetEntryLink(const SHelpIndexEntry &entry,
                                            const std::wstring &linkName)
{
    const auto it = entry.links.find(linkName);
    return it == entry.links.end() ? std::wstring() : it->second;
}

} // namespace DynHelp
} // namespace TE

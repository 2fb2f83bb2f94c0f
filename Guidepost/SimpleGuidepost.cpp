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

bool CSimpleGuidepost::IsMemberOf(const std::wstring &display, const std::wstring &lowerClass, const std::wstring &key)
{
    const std::wstring d = Lower(display);
    return d == lowerClass + L"." + key || d == lowerClass + L"::" + key || StartsWith(d, lowerClass + L"::" + key + L" ");
}

void CSimpleGuidepost::AddAllTopics(const std::wstring &word, HelpTopics &topics)
{
    const auto range = m_index.equal_range(Lower(word));
    for (auto it = range.first; it != range.second; ++it)
        topics.emplace_back(it->second.display + GetTitleSuffix(), MakeLink(word, it->second));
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
    m_bRegistered = true;
    if (IGuidepostSettings *settings = GetSettings())
        settings->RegisterPreferences(m_pApp);
}

void CSimpleGuidepost::Reload(TE::SDK::IApplication *)
{
    ReadIndexFile(QString::fromStdWString(GetHelpFilePath()));
    m_nDepth = 0;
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

void CSimpleGuidepost::AddEntry(const std::wstring &key, SHelpIndexEntry entry)
{
    m_lastEntry = m_index.emplace(key, std::move(entry));
    m_bHasLastEntry = true;
}

void CSimpleGuidepost::StartElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    const auto attribute = [&attributes](const char *attr) {
        return attributes.value(QLatin1String(attr)).toString().toStdWString();
    };
    if (name == QLatin1String("root")) {
        m_sources.emplace(attribute("dispname"), attribute("name"));
    } else if (name == QLatin1String("class") || name == QLatin1String("interface")) {
        m_sCurrentClass = attribute("name");
        SHelpIndexEntry entry;
        entry.display = m_sCurrentClass + L" " + name.toStdWString();
        const std::wstring location = attribute("location");
        if (!location.empty())
            entry.links.emplace(std::wstring(), location);
        AddEntry(Lower(m_sCurrentClass), std::move(entry));
    } else if (name == QLatin1String("topic")) {
        SHelpIndexEntry entry;
        const std::wstring shown = attribute("dispname");
        entry.display = m_sCurrentClass.empty() ? shown : m_sCurrentClass + L"::" + shown;
        const std::wstring location = attribute("location");
        if (!location.empty())
            entry.links.emplace(std::wstring(), location);
        AddEntry(Lower(attribute("name")), std::move(entry));
    } else if (name == QLatin1String("link")) {
        if (m_bHasLastEntry)
            m_lastEntry->second.links.emplace(attribute("name"), attribute("location"));
    }
}

std::vector<std::wstring> CSimpleGuidepost::FindBaseNames(const std::wstring &className, int table)
{
    std::vector<std::wstring> bases;
    if (!m_pApp)
        return bases;
    for (const auto &component : m_pApp->GetComponents(L"IParserComponent")) {
        if (auto *records = dynamic_cast<TE::SyntaxParser::IClassRecords *>(component.get())) {
            records->FindClassBases(table, className, bases);
            break;
        }
    }
    return bases;
}

void CSimpleGuidepost::GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context)
{
    const std::wstring key = Lower(symbol);
    const auto range = m_index.equal_range(key);
    if (range.first == range.second)
        return;
    if (m_nDepth == 0)
        m_visitedContexts.clear();
    const bool topLevel = m_nDepth == 0;
    const size_t startCount = topics.size();
    if (!context.empty()) {
        if (!m_visitedContexts.insert(context).second)
            return;
        const std::wstring c = Lower(context);
        for (auto it = range.first; it != range.second; ++it) {
            if (IsMemberOf(it->second.display, c, key))
                topics.emplace_back(L"::" + it->second.display + GetTitleSuffix(), MakeLink(symbol, it->second));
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
    if (!topLevel || topics.size() > startCount)
        return;
    for (const HelpTopic &topic : topics) {
        if (StartsWith(topic.first, L"::"))
            return;
    }
    for (auto it = range.first; it != range.second; ++it)
        topics.emplace_back(it->second.display + GetTitleSuffix(), MakeLink(symbol, it->second));
}

std::wstring CSimpleGuidepost::GetHelpLink(const std::wstring &symbol, const std::wstring &title)
{
    const std::wstring lowerTitle = Lower(title);
    const auto range = m_index.equal_range(Lower(symbol));
    for (auto it = range.first; it != range.second; ++it) {
        if (StartsWith(lowerTitle, Lower(it->second.display)))
            return MakeLink(symbol, it->second);
    }
    return {};
}

std::wstring CSimpleGuidepost::GetSourceLinkName(const std::wstring &sourceKey) const
{
    const auto it = m_sources.find(sourceKey);
    return it == m_sources.end() ? std::wstring() : it->second;
}

std::wstring CSimpleGuidepost::GetEntryLink(const SHelpIndexEntry &entry, const std::wstring &linkName)
{
    const auto it = entry.links.find(linkName);
    return it == entry.links.end() ? std::wstring() : it->second;
}

} // namespace DynHelp
} // namespace TE

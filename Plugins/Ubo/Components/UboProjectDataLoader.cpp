/*
 * Turns the behaviors and path aliases into "ubodata" XML and back. When reading, BeginRead
 * empties the stores, StartElement collects into the work maps, and EndRead hands these over in
 * one go, so the stores never hold half of a text. ReadFailed drops what was collected. View links
 * are not part of the text; they are only cleared along with the rest.
 */
#include "UboProjectDataLoader.h"

#include "UboDocManager.h"

#include "Interface/IApplication.h"

#include <QFile>
#include <QString>

namespace TE {
namespace Ubo {

namespace {

const wchar_t kKey[] = L"ubodata";

} // namespace

CUboProjectDataLoader::CUboProjectDataLoader()
    : CProjectDataStore(kKey)
{}

void CUboProjectDataLoader::Init(SDK::IApplication *app,
                                 CUboBehaviorsStore *behaviors,
                                 CUboViewLinks *links,
                                 CUboPathAliasResolver *aliases,
                                 CUboDocManager *documents)
{
    m_pBehaviors = behaviors;
    m_pLinks = links;
    m_pAliases = aliases;
    m_pDocuments = documents;
    // The base is started last, so that a hook it calls from here on, such as Serves, finds the
    // pointers set.
    CProjectDataStore::Init(app);
}

bool CUboProjectDataLoader::Serves() const
{
    return m_pDocuments && m_pDocuments->IsUboProject();
}

void CUboProjectDataLoader::ClearStores()
{
    if (m_pBehaviors)
        m_pBehaviors->Clear();
    if (m_pLinks)
        m_pLinks->Clear();
    if (m_pAliases)
        m_pAliases->Clear();
}

void CUboProjectDataLoader::ClearWork()
{
    m_workAliases.clear();
    m_workClasses.clear();
    // Points into m_workClasses, so it must not outlive the entries cleared above.
    m_pCurrent = nullptr;
}

void CUboProjectDataLoader::BeginRead()
{
    ClearStores();
    ClearWork();
}

void CUboProjectDataLoader::EndRead()
{
    if (m_pAliases)
        m_pAliases->SetAliases(std::move(m_workAliases));
    if (m_pBehaviors)
        m_pBehaviors->SetClasses(std::move(m_workClasses));
    // The maps were moved from, which leaves their contents unspecified; clearing makes them ready
    // for the next read.
    ClearWork();
}

void CUboProjectDataLoader::ReadFailed()
{
    ClearStores();
    ClearWork();
}

std::wstring CUboProjectDataLoader::Format(const UboBehaviorMap &classes, const UboAliasMap &aliases)
{
    std::wstring text = L"<ubodata>\n";
    for (const auto &entry : classes) {
        text += L"\t<uboclass name=\"" + Escape(entry.first) + L"\">\n";
        for (const SUboBehavior &behavior : entry.second)
            text += L"\t\t<behavior name=\"" + Escape(behavior.name) + L"\" class=\"" + Escape(behavior.className)
                    + L"\"/>\n";
        text += L"\t</uboclass>\n";
    }
    // The names here must match what StartElement looks up, "aliace" included, or saved aliases
    // would not be restored.
    for (const auto &alias : aliases)
        text += L"\t<ubopath aliace=\"" + Escape(alias.first) + L"\" path=\"" + Escape(alias.second) + L"\"/>\n";
    text += L"\t</ubodata>\n";
    return text;
}

std::wstring CUboProjectDataLoader::Format()
{
    // A rough size, kept only for the line SaveFailed logs. One class with a behavior "a" of class
    // "B" and no aliases gives 10 + 33 + 31 + 1 + 1 + 12 = 88.
    m_nSaveSize = 10;
    const UboBehaviorMap classes = m_pBehaviors ? m_pBehaviors->GetClasses() : UboBehaviorMap();
    const UboAliasMap aliases = m_pAliases ? m_pAliases->GetAliases() : UboAliasMap();
    for (const auto &entry : classes) {
        m_nSaveSize += 20 + 13;
        for (const SUboBehavior &behavior : entry.second)
            m_nSaveSize += 31 + behavior.name.size() + behavior.className.size();
    }
    for (const auto &alias : aliases)
        m_nSaveSize += alias.first.size() + alias.second.size();
    m_nSaveSize += 12;
    return Format(classes, aliases);
}

void CUboProjectDataLoader::SaveFailed()
{
    QFile log(QString::fromStdWString(GetApp()->GetUserDataPath()) + QStringLiteral("tessel.log"));
    if (log.open(QIODevice::Append))
        log.write(QStringLiteral("Ubo behaviors size -- %1\n").arg(m_nSaveSize).toLocal8Bit());
    ClearStores();
}

void CUboProjectDataLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"uboclass") {
        // Creates the entry even if no behavior follows, and a class that appears twice goes on
        // filling the same list.
        m_pCurrent = &m_workClasses[element.GetAttr(L"name")];
    } else if (element.name == L"behavior") {
        // A behavior outside every class belongs to none and is left out.
        if (m_pCurrent)
            m_pCurrent->push_back(SUboBehavior{element.GetAttr(L"name"), element.GetAttr(L"class")});
    } else if (element.name == L"ubopath") {
        m_workAliases[element.GetAttr(L"aliace")] = element.GetAttr(L"path");
    }
}

} // namespace Ubo
} // namespace TE

// A plug-in for tests only (never installed into bin/Plugins), written as a framework
// plug-in writes its per-document pieces: it registers "*.module" as a "PHP" file type,
// and equips every PHP parsed document of an editor document it hears of through
// sigDocumentCreated with
//   - a completion handler offering the hook names of its data file
//     (Plugins/ModuleProbeData/hooks.txt) while its part "Module Hooks" is on (the
//     Plugins Manager switches it);
//   - a region handler that records the change notice of every pass;
//   - a region handler that writes the type "Foo" on the variable $v at End;
// and adds to every declaration search of a hook name the place of its data file.
//
// What it saw is published as properties of the application object, so that a test in
// the same process (the plug-in test kit) and the probe plug-in in the program read it:
//   "moduleProbe.calls"          the host's calls in order ("AttachApplication", ...)
//   "moduleProbe.documents"      one "path|factory|handlers" row per equipped document
//                                (handlers: what HasHandlers answered before equipping)
//   "moduleProbe.notices:<path>" one row per pass: "kind x1,y1 x2,y2"

#include "App/tests/moduleplugin/ModuleTypeWriter.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/ISymbolStore.h"
#include "Interface/SDKImpl.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/reader.h"
#include "Lib/GRBase/SRegion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <vector>

using namespace TE::SDK;
using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

const wchar_t kNoticesName[] = L"ModuleProbeNotices";
const wchar_t kTypeWriterName[] = L"ModuleProbeTypeWriter";
const wchar_t kHooksName[] = L"ModuleProbeHooks";

void Publish(const QByteArray &name, const QString &row)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QStringList rows = app->property(name.constData()).toStringList();
        rows << row;
        app->setProperty(name.constData(), rows);
    }
}

QString PointText(const CTextPoint &pt)
{
    return QStringLiteral("%1,%2").arg(pt.x).arg(pt.y);
}

class CModuleFileType final : public IFileType
{
public:
    void Release() override { delete this; }
    int IsDocumentOfType(IDocument *document) override
    {
        if (!document || document->m_nValid != TE::Base::IBase::Alive)
            return 0;
        return QString::fromStdWString(document->GetTitle()).endsWith(QStringLiteral(".module"), Qt::CaseInsensitive)
                   ? 1
                   : 0;
    }
    int IsCompatibleDocument(IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return L"PHP"; }
    std::wstring GetFilter() override { return L"Module files (*.module)"; }
    std::vector<std::wstring> GetExtensions() override { return {L"module"}; }
    IFileType *CreateInstance(IDocument *) override { return new CModuleFileType; }
};

// Region handlers the document owns as its components: registered with the document's
// parser when added, unregistered when the document removes them.
class CDocumentRegionHandler : public IStateRegionHandler, public IComponent1<IGRDocument>
{
public:
    void InitComponent(IGRDocument *document) override
    {
        m_pDocument = document;
        if (boost::shared_ptr<IParser> parser = document->GetParser())
            parser->AddRegionHandler(this);
    }
    void SetReader(const boost::shared_ptr<IReader> &reader) override { m_pReader = reader; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }
    void Complete() override {}
    std::wstring GetName() override { return GetComponentName(); }

protected:
    IGRDocument *m_pDocument = nullptr;
    boost::shared_ptr<IReader> m_pReader;
};

class CNoticeRecorder final : public CDocumentRegionHandler
{
public:
    explicit CNoticeRecorder(const std::wstring &path)
        : m_name(QByteArray("moduleProbe.notices:") + QString::fromStdWString(path).toUtf8())
    {}
    std::wstring GetComponentName() override { return kNoticesName; }
    bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &) override
    {
        Publish(m_name, QStringLiteral("%1 %2 %3")
                            .arg(change.m_nKind)
                            .arg(PointText(change.m_ptFirst), PointText(change.m_ptSecond)));
        return true;
    }
    int OnRegion(const SRegion &) override { return 0; }
    void End() override {}

private:
    QByteArray m_name;
};

class CTypeWriter final : public CDocumentRegionHandler
{
public:
    std::wstring GetComponentName() override { return kTypeWriterName; }
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &reader) override
    {
        if (reader)
            m_pReader = reader;
        m_found = false;
        return true;
    }
    int OnRegion(const SRegion &region) override
    {
        if (m_found || !m_pReader || !region.m_pKind)
            return 0;
        const std::wstring text = m_pReader->GetText(region.m_ptStart, region.m_ptEnd);
        if (text == L"$v" || (text == L"v" && region.m_pKind->GetName().find(L"Variable") != std::wstring::npos)) {
            m_found = true;
            m_at = region.m_ptStart;
        }
        return 0;
    }
    void End() override
    {
        if (m_found && m_pDocument)
            WriteVariableType(m_pDocument, L"$v", m_at, L"Foo");
    }

private:
    bool m_found = false;
    CTextPoint m_at;
};

// The plug-in's one part in the Plugins Manager: the hook names in completion, on
// until switched off.
class CHooksPart final : public IPluginActivateHandler
{
public:
    QIcon GetIcon() override { return {}; }
    std::wstring GetName() override { return L"Module Hooks"; }
    std::wstring GetDescription() override { return L"Hook names in completion"; }
    bool IsActive() override { return m_bActive; }
    void Activate(bool on) override
    {
        m_bActive = on;
        Publish("moduleProbe.calls", on ? QStringLiteral("Activate on") : QStringLiteral("Activate off"));
    }

private:
    bool m_bActive = true;
};

// The hook names of the data file, offered wherever completion is asked while the part
// is on.
class CHookHandler final : public IACHandler
{
public:
    CHookHandler(IItemMaker *maker, const std::vector<std::wstring> &hooks, CHooksPart *part)
        : m_pMaker(maker)
        , m_hooks(hooks)
        , m_pPart(part)
    {}
    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const ACItemPtr &item) override
    {
        return item && std::find(m_hooks.begin(), m_hooks.end(), item->GetText()) != m_hooks.end();
    }
    bool FillItems(int, int) override { return m_pMaker && !m_hooks.empty() && m_pPart->IsActive(); }
    void GetItemsForChar(ACItems &, const CTextPoint &, wchar_t) override {}
    void GetItems(ACItems &items, int, int) override
    {
        for (const std::wstring &hook : m_hooks) {
            if (ACItemPtr item = m_pMaker->CreateItem(hook, QIcon()))
                items.push_back(item);
        }
    }
    void GetItemsFor(ACItems &, int, int, const ACItemPtr &) override {}
    std::wstring GetName() override { return kHooksName; }

private:
    IItemMaker *m_pMaker;
    std::vector<std::wstring> m_hooks;
    CHooksPart *m_pPart;
};

class CModuleProbePlugin final : public CStorageImpl<IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Module Probe"; }
    std::wstring GetClassName() override { return L"CModuleProbePlugin"; }
    QIcon GetIcon() override { return {}; }
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {&m_part}; }

    void AttachApplication(IApplication *app) override
    {
        m_pApp = app;
        Publish("moduleProbe.calls", QStringLiteral("AttachApplication"));
    }

    void InitComponent(IApplication *app) override
    {
        Publish("moduleProbe.calls", QStringLiteral("InitComponent"));
        ReadHooks(app);
        if (IDocManager *documents = app->GetDocManager())
            documents->RegisterFileType(new CModuleFileType);
        for (const auto &component : app->GetComponents(L"IParserComponent")) {
            if ((m_pParser = boost::dynamic_pointer_cast<IParserComponent>(component)))
                break;
        }
        if (!m_pParser)
            return;
        m_connections.emplace_back(m_pParser->GetDocManager()->sigDocumentCreated.connect(
            [this](const GRDocumentPtr &document) { Equip(document); }));
        m_connections.emplace_back(m_pParser->sigDeclarationSearch.connect(
            [this](const std::wstring &name, std::vector<SSymbolData> &found) { AddPlace(name, found); }));
        m_connections.emplace_back(app->sigAppClosing.connect([this] {
            Publish("moduleProbe.calls", QStringLiteral("AppClosing"));
            m_connections.clear();
            m_pParser.reset();
        }));
    }

    void PostInitComponent(IApplication *) override { Publish("moduleProbe.calls", QStringLiteral("PostInitComponent")); }
    void SaveState() override { Publish("moduleProbe.calls", QStringLiteral("SaveState")); }
    void LoadState() override { Publish("moduleProbe.calls", QStringLiteral("LoadState")); }

private:
    QString DataFolder(IApplication *app) const
    {
        return QString::fromStdWString(app->GetAppPath()) + QStringLiteral("Plugins/ModuleProbeData/");
    }

    void ReadHooks(IApplication *app)
    {
        m_sHooksFile = DataFolder(app) + QStringLiteral("hooks.txt");
        QFile file(m_sHooksFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                m_hooks.push_back(line.trimmed().toStdWString());
        }
    }

    void Equip(const GRDocumentPtr &document)
    {
        if (!document || !document->HasEditor() || !document->GetLanguagePart(L"PHP"))
            return;
        // Never twice: a re-made document keeps what it had.
        for (const auto &existing : document->GetComponents(kNoticesName)) {
            if (existing)
                return;
        }
        const std::wstring path = document->GetPathName();
        Publish("moduleProbe.documents", QStringLiteral("%1|%2|%3")
                                             .arg(QString::fromStdWString(path),
                                                  QString::fromStdWString(document->GetFactoryName()),
                                                  document->HasHandlers() ? QStringLiteral("yes") : QStringLiteral("no")));
        document->AddComponent(boost::make_shared<CNoticeRecorder>(path));
        document->AddComponent(boost::make_shared<CTypeWriter>());
        for (const auto &component : document->GetComponents(L"IACManager")) {
            if (auto *completion = dynamic_cast<IACManager *>(component.get())) {
                completion->AddHandler(boost::make_shared<CHookHandler>(m_pParser->GetItemMaker(), m_hooks, &m_part));
                break;
            }
        }
    }

    // A hook name is declared in the data file: its line there.
    void AddPlace(const std::wstring &name, std::vector<SSymbolData> &found)
    {
        const auto hook = std::find(m_hooks.begin(), m_hooks.end(), name);
        if (hook == m_hooks.end())
            return;
        SSymbolData place;
        place.name = name;
        place.place.file = QFileInfo(m_sHooksFile).absoluteFilePath().toStdWString();
        place.place.startLine = place.place.endLine = int(hook - m_hooks.begin());
        place.place.endColumn = int(name.size());
        found.push_back(place);
    }

    IApplication *m_pApp = nullptr;
    CHooksPart m_part;
    boost::shared_ptr<IParserComponent> m_pParser;
    QString m_sHooksFile;
    std::vector<std::wstring> m_hooks;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

IPlugin *Plugin()
{
    static CModuleProbePlugin plugin;
    return &plugin;
}

} // namespace

TESSEL_PLUGIN_ENTRY(Plugin())

// The test plug-in of the framework skeleton: two editions ("Probe1", "Probe2") with a
// completion library and a help handler each, a project type whose wizard asks for a
// database and whose creator writes what it was handed into the new folder, an extra
// command after "Create Project", and an edition read from a site's "edition.txt". Its
// document manager equips the PHP documents of a probe site (a folder holding
// "probe-site.txt"), and every PHP document while "Probe 2" is on, with a region handler
// that types the variables named "typed..." as "ProbeType". Built with TOGGLE_PROBE it is
// instead a plug-in with a single on/off switch, whose sites hold a "toggle-site" entry.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"
#include "PluginLib/Framework/FrameworkDocManager.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"
#include "PluginLib/Framework/SymbolLookup.h"
#include "PluginLib/Framework/FrameworkProjectType.h"
#include "PluginLib/Framework/FrameworkWizard.h"
#include "PluginLib/Framework/Creator/ProjectException.h"
#include "PluginLib/Framework/Creator/WizardPageWriter.h"

#include "Interface/IGuidepost.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/Trace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace {

using namespace TE;
using PluginLib::CWizardValues;

[[maybe_unused]] void TraceHook(const std::wstring &step)
{
    TE::Base::Trace(QStringLiteral("Probe hook: ") + QString::fromStdWString(step));
}

// A help handler with an empty index: only its class name matters here.
class CProbeHelpHandler : public DynHelp::IGuidepostHandler
{
public:
    explicit CProbeHelpHandler(const std::wstring &className)
        : m_sClassName(className)
    {}
    void GetTopics(const std::wstring &, DynHelp::HelpTopics &, const std::wstring &) override {}
    std::wstring GetHelpLink(const std::wstring &, const std::wstring &) override { return {}; }
    void Reload(SDK::IApplication *) override {}
    const DynHelp::THelpIndex &GetIndex() override { return m_index; }
    std::wstring GetTitleSuffix() override { return L" : PHP"; }
    bool FindSymbolAtCaret() override { return false; }
    std::wstring GetClassName() override { return m_sClassName; }

private:
    std::wstring m_sClassName;
    DynHelp::THelpIndex m_index;
};

class CProbeWizard : public PluginLib::CFrameworkWizard
{
public:
    CProbeWizard()
    {
        AddText(L"dbname", DBName);
        AddText(L"dbhost", DBHost);
        AddPort(L"dbport", DBPort);
        AddText(L"dbusname", DBUser);
        AddText(L"dbpass", DBUserPassword, true);
        AddText(L"rootpass", DBAdminPassword, true);
        AddConverted(L"version", Version, [](const std::wstring &label) {
            return label.find(L"Probe 1") != std::wstring::npos ? std::wstring(L"1.x") : std::wstring(L"2.x");
        });
        AddRequired(DBName, L"You must define database name");
        AddRequired(DBUser, L"You must define user name");
        SetFailureTexts({L"Cannot create Probe project because error", L":\n", L"Cannot create Probe project"});
        SetCreator([this](const std::wstring &folder) { Create(folder); });
    }

protected:
    std::wstring BuildPages(const std::wstring &projectName) override
    {
        PluginLib::CWizardPageWriter writer;
        writer.SetTitle(L"Probe project", L"");
        writer.BeginPage(L"Database", L"Database options", L"The database");
        writer.BeginLine();
        writer.AddRadioButton(L"version", L"Probe 2", true);
        writer.BeginLine();
        writer.AddRadioButton(L"version", L"Probe 1", false);
        writer.BeginLine();
        writer.AddLabel(L"Database name:", true);
        writer.BeginLine();
        writer.AddEdit(L"dbname", projectName);
        writer.BeginLine();
        writer.AddEdit(L"dbusname", L"");
        writer.BeginLine();
        writer.AddPasswordEdit(L"dbpass");
        writer.BeginLine();
        writer.AddPasswordEdit(L"rootpass");
        writer.BeginLine();
        writer.AddEdit(L"dbhost", L"localhost");
        writer.BeginLine();
        writer.AddEdit(L"dbport", L"");
        return writer.GetWizardXml();
    }

private:
    // "fail" as database name fails as creators do, "odd" with another exception;
    // otherwise "created.txt" in the folder holds what the creator was handed.
    void Create(const std::wstring &folder)
    {
        if (GetDBName() == L"fail")
            throw TE_PROJECT_ERROR(L"Cannot reach the probe");
        if (GetDBName() == L"odd")
            throw std::runtime_error("odd");
        QSaveFile file(QString::fromStdWString(folder) + QStringLiteral("/created.txt"));
        if (!file.open(QIODevice::WriteOnly))
            throw TE_PROJECT_ERROR(L"Cannot write created.txt");
        const QStringList lines{QString::fromStdWString(GetDBName()), QString::fromStdWString(GetDBUser()),
                                QString::fromStdWString(GetDBUserPassword()),
                                QString::fromStdWString(GetDBAdminPassword()), QString::fromStdWString(GetDBHost()),
                                QString::fromStdWString(GetDBPort()), QString::number(GetDBPortNumber()),
                                QString::fromStdWString(GetVersion())};
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        if (!file.commit())
            throw TE_PROJECT_ERROR(L"Cannot write created.txt");
    }
};

class CProbeProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CProbeProjectType()
        : CFrameworkProjectType({L"Empty Probe Site", L"Empty project based on the probe",
                                 L":/res/frameworkprobetype.png", L"frameworkprobe"})
    {}
    void Init(SDK::IApplication *app)
    {
        CFrameworkProjectType::Init(app, &m_wizard);
        m_wizard.Init(app);
    }

private:
    CProbeWizard m_wizard;
};

// "Probe Extra": an entry after "Create Project".
class CProbeExtraCmd : public SDK::CEmptyCmd
{
public:
    CProbeExtraCmd()
        : CEmptyCmd(L"Probe Extra")
    {}
    std::wstring GetName() override { return L"CProbeExtraCmd"; }
};

#ifndef TOGGLE_PROBE

// Types, at the end of each whole pass, every variable whose name begins with "typed"
// as "ProbeType" in the document's PHP symbol tree.
class CProbeTypeSP : public PluginLib::CStateRegionHandlerBase
{
public:
    CProbeTypeSP(SyntaxParser::IRegionKinds *kinds, const SyntaxParser::SemanticParserPtr &php)
        : CStateRegionHandlerBase(L"CProbeTypeSP")
        , m_pKinds(kinds)
        , m_pPhp(php)
    {}

    int OnRegion(const SyntaxParser::SRegion &region) override
    {
        if (!m_pKinds || region.m_pKind != m_pKinds->GetPhpRole(SyntaxParser::IRegionKinds::PhpVariableName))
            return 0;
        const std::wstring name = TextOf(region);
        if (name.compare(0, 5, L"typed") == 0)
            m_found.emplace_back(L"$" + name, region.m_ptStart);
        return 0;
    }
    void End() override
    {
        if (!m_pPhp || !m_pKinds)
            return;
        SyntaxParser::CSymbolRecordTree *tree = m_pPhp->GetSymbolTree();
        const auto *variable = m_pKinds->GetPhpRole(SyntaxParser::IRegionKinds::PhpVariableName);
        for (const auto &found : m_found)
            PluginLib::SetVariableType(*tree, found.second, found.first, L"ProbeType", variable);
    }

protected:
    void BeginPass() override { m_found.clear(); }

private:
    SyntaxParser::IRegionKinds *m_pKinds;
    SyntaxParser::SemanticParserPtr m_pPhp;
    std::vector<std::pair<std::wstring, Base::CTextPoint>> m_found;
};

class CProbeDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CProbeDocManager(SDK::IApplication *app)
        : CFrameworkDocManager(app, PluginLib::EDocFilter::FirstPhpPart, L"CProbeDocManager")
    {}

protected:
    bool IsFrameworkProject(const std::wstring &folder) override
    {
        return QFileInfo::exists(QString::fromStdWString(folder) + QStringLiteral("/probe-site.txt"));
    }
    void Equip(const SyntaxParser::GRDocumentPtr &document, const SyntaxParser::SemanticParserPtr &part) override
    {
        AddRegionHandler(document, boost::make_shared<CProbeTypeSP>(GetRegionKinds(), part));
    }
    std::vector<std::wstring> ComponentNames() const override { return {L"CProbeTypeSP"}; }
};

PluginLib::SFrameworkTraits ProbeTraits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Framework Probe Plugin";
    traits.className = L"CFrameworkProbeComponent";
    traits.settingsKey = L"FrameworkProbe";
    traits.iconResource = L":/res/frameworkprobe.png";
    traits.iconKey = L"frameworkprobe";
    traits.menuTitle = L"Probe";
    traits.createCmdName = L"CCreateProbeProjectCmd";
    traits.goToCmdName = L"CGoToProbeSiteCmd";
    traits.siteSettingSection = L"FrameworkProbe";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.probe.example/";
    traits.policy = PluginLib::EStatePolicy::Editions;
    traits.editions = {
        {L"Probe1", L"CProbe1ActivateHandler", L"Probe 1", L"Completion and help for Probe 1", L"Probe 1",
         L"Plugins/FrameworkProbeData/probe1_ac.xml", L"CProbeHelpHandler1"},
        {L"Probe2", L"CProbe2ActivateHandler", L"Probe 2", L"Completion and help for Probe 2", L"Probe 2",
         L"Plugins/FrameworkProbeData/probe2_ac.xml", L"CProbeHelpHandler2"},
    };
    return traits;
}

class CProbe1ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CProbe1ActivateHandler(PluginLib::CFrameworkComponent *owner)
        : CEditionActivateHandler(owner, L"Probe1")
    {}
};

class CProbe2ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CProbe2ActivateHandler(PluginLib::CFrameworkComponent *owner)
        : CEditionActivateHandler(owner, L"Probe2")
    {}
};

class CFrameworkProbeComponent : public PluginLib::CFrameworkComponent
{
public:
    CFrameworkProbeComponent()
        : CFrameworkComponent(ProbeTraits())
    {
        AddActivateHandler(std::make_unique<CProbe1ActivateHandler>(this));
        AddActivateHandler(std::make_unique<CProbe2ActivateHandler>(this));
    }

protected:
    // The key written in the site's "edition.txt", when there is one.
    std::wstring DetectEdition(const std::wstring &folder) override
    {
        TraceHook(L"detect " + folder);
        QFile file(QString::fromStdWString(folder) + QStringLiteral("/edition.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return std::wstring();
        return QString::fromUtf8(file.readAll()).trimmed().toStdWString();
    }
    void BeforeLibraryOn(const std::wstring &key) override { TraceHook(L"before library " + key); }
    void AfterLibraryOn(const std::wstring &key) override { TraceHook(L"after library " + key); }
    void AfterEditionOn(const std::wstring &key) override
    {
        TraceHook(L"on " + key);
        if (key == L"Probe2" && m_pDocManager)
            m_pDocManager->Enable();
    }
    void BeforeEditionOff(const std::wstring &key) override
    {
        TraceHook(L"before off " + key);
        if (key == L"Probe2" && m_pDocManager)
            m_pDocManager->Disable();
    }
    void InitDocManager(SDK::IApplication *app) override { m_pDocManager = std::make_unique<CProbeDocManager>(app); }
    void ReleaseExtras() override { m_pDocManager.reset(); }
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override
    {
        return {boost::make_shared<CProbeHelpHandler>(L"CProbeHelpHandler1"),
                boost::make_shared<CProbeHelpHandler>(L"CProbeHelpHandler2")};
    }
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override
    {
        auto type = boost::make_shared<CProbeProjectType>();
        type->Init(GetApp());
        return type;
    }
    std::vector<SDK::ICommand *> MakeExtraCommands() override { return {new CProbeExtraCmd}; }

private:
    std::unique_ptr<CProbeDocManager> m_pDocManager;
};

CFrameworkProbeComponent g_component;

#else

PluginLib::SFrameworkTraits ToggleTraits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Toggle Probe Plugin";
    traits.className = L"CToggleProbeComponent";
    traits.settingsKey = L"ToggleProbe";
    traits.iconResource = L":/res/frameworkprobe.png";
    traits.iconKey = L"toggleprobe";
    traits.menuTitle = L"Toggle";
    traits.createCmdName = L"CCreateToggleProjectCmd";
    traits.goToCmdName = L"CGoToToggleSiteCmd";
    traits.defaultSite = L"https://toggle.example/";
    traits.trailingSeparator = true;
    traits.policy = PluginLib::EStatePolicy::Toggle;
    traits.siteEntry = L"/toggle-site";
    traits.editions = {{L"ToggleProbe", L"CEditionActivateHandler", L"Toggle Probe", L"The switched probe",
                        L"Toggle Probe", L"Plugins/ToggleProbeData/toggle_ac.xml", L""}};
    return traits;
}

class CToggleProbeComponent : public PluginLib::CFrameworkComponent
{
public:
    CToggleProbeComponent()
        : CFrameworkComponent(ToggleTraits())
    {
        AddDefaultActivateHandlers();
    }
};

CToggleProbeComponent g_component;

#endif

} // namespace

TESSEL_PLUGIN_ENTRY(&g_component)

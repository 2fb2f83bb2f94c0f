// Components by name as the interface wanted, over the application's storage and a
// plug-in's, and the plug-in storage's order of components of one name.
#include "App/tests/TestApp.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/SDKImpl.h"
#include "PluginLib/ComponentQuery.h"

#include <QtTest>

#include <functional>

#include <boost/make_shared.hpp>

using namespace TE::SDK;
using TE::Base::CCriticalError;

namespace {

// A component of the application named like the project manager that is none.
class CImpostor final : public IComponent1<IApplication>
{
public:
    void InitComponent(IApplication *) override {}
    std::wstring GetComponentName() override { return L"IPMComponent"; }
};

class CProjectManager final : public IComponent1<IApplication>, public TE::Portfolio::IPMComponent
{
public:
    void InitComponent(IApplication *) override {}
    std::wstring GetComponentName() override { return L"IPMComponent"; }
    TE::Portfolio::IPortfolio *GetPortfolio() override { return nullptr; }
    TE::Portfolio::IProjectBrowserCtrl *GetProjectBrowserCtrl() override { return nullptr; }
};

class IConnectionRegistry
{
public:
    virtual int Id() = 0;

protected:
    virtual ~IConnectionRegistry() = default;
};

// A plug-in's component; registry ones implement IConnectionRegistry.
class CPluginPart : public IComponent1<IPlugin>
{
public:
    CPluginPart(std::wstring name, int id)
        : m_name(std::move(name))
        , m_id(id)
    {}
    void InitComponent(IPlugin *) override {}
    std::wstring GetComponentName() override { return m_name; }

    std::wstring m_name;
    int m_id;
};

class CRegistryPart final : public CPluginPart, public IConnectionRegistry
{
public:
    using CPluginPart::CPluginPart;
    int Id() override { return m_id; }
};

class CTestPlugin final : public CStorageImpl<IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Test Plugin"; }
    std::wstring GetClassName() override { return L"CTestPlugin"; }
    void AttachApplication(IApplication *) override {}
    void InitComponent(IApplication *) override {}
    QIcon GetIcon() override { return {}; }
    void PostInitComponent(IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {}; }
};

QString Caught(const std::function<void()> &call)
{
    try {
        call();
    } catch (const CCriticalError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

class tst_ComponentQuery : public QObject
{
    Q_OBJECT

private slots:
    void otherInterfaceGivesEmpty();
    void rightInterface();
    void missingNameThrows();
    void pluginStorageOrder();
    void referenceDoesNotKeepTheComponent();
};

void tst_ComponentQuery::otherInterfaceGivesEmpty()
{
    CTestHost app;
    app.AddComponent(boost::make_shared<CImpostor>());
    sweak_ptr<TE::Portfolio::IPMComponent> manager = QueryComponent<TE::Portfolio::IPMComponent>(&app, L"IPMComponent");
    QVERIFY(manager.expired());
    QCOMPARE(Caught([&] { manager->GetPortfolio(); }), QStringLiteral("Critical error: Bad sweak pointer"));
}

void tst_ComponentQuery::rightInterface()
{
    CTestHost app;
    auto real = boost::make_shared<CProjectManager>();
    app.AddComponent(boost::make_shared<CImpostor>());
    app.AddComponent(real);
    app.AddComponent(boost::make_shared<CImpostor>());
    // The first of the name decides: an impostor first hides the real one.
    QVERIFY(QueryComponent<TE::Portfolio::IPMComponent>(&app, L"IPMComponent").expired());
    app.RemoveComponent(L"IPMComponent");
    const auto manager = QueryComponent<TE::Portfolio::IPMComponent>(&app, L"IPMComponent");
    QCOMPARE(manager.get(), static_cast<TE::Portfolio::IPMComponent *>(real.get()));
    QVERIFY(manager->GetPortfolio() == nullptr);
}

void tst_ComponentQuery::missingNameThrows()
{
    CTestPlugin plugin;
    QCOMPARE(Caught([&] { QueryComponent<IConnectionRegistry>(&plugin, L"IProjectDBConnectionManager"); }),
             QStringLiteral("Critical error: Can't find component IProjectDBConnectionManager"));
}

void tst_ComponentQuery::pluginStorageOrder()
{
    CTestPlugin plugin;
    IPlugin *storage = &plugin;
    auto first = boost::make_shared<CRegistryPart>(L"IProjectDBConnectionManager", 1);
    auto second = boost::make_shared<CRegistryPart>(L"IProjectDBConnectionManager", 2);
    storage->AddComponent(boost::make_shared<CPluginPart>(L"Other", 0));
    storage->AddComponent(first);
    storage->AddComponent(second);

    QCOMPARE(storage->GetComponent(L"IProjectDBConnectionManager").get(), first.get());
    QCOMPARE(QueryComponent<IConnectionRegistry>(storage, L"IProjectDBConnectionManager")->Id(), 1);
    const auto both = storage->GetComponents(L"IProjectDBConnectionManager");
    QCOMPARE(int(both.size()), 2);
    QCOMPARE(both[0].get(), first.get());
    QCOMPARE(both[1].get(), second.get());

    storage->RemoveComponent(L"IProjectDBConnectionManager");
    QCOMPARE(QueryComponent<IConnectionRegistry>(storage, L"IProjectDBConnectionManager")->Id(), 2);
    QCOMPARE(int(storage->GetComponents(L"IProjectDBConnectionManager").size()), 1);
    storage->RemoveComponent(L"Nothing of that name"); // does nothing
    QCOMPARE(int(storage->GetComponents(L"Other").size()), 1);

    // A component of the name that is no registry gives an empty reference.
    storage->RemoveComponent(L"IProjectDBConnectionManager");
    storage->AddComponent(boost::make_shared<CPluginPart>(L"IProjectDBConnectionManager", 3));
    QVERIFY(QueryComponent<IConnectionRegistry>(storage, L"IProjectDBConnectionManager").expired());
}

void tst_ComponentQuery::referenceDoesNotKeepTheComponent()
{
    CTestPlugin plugin;
    plugin.AddComponent(boost::make_shared<CRegistryPart>(L"R", 4));
    const auto registry = QueryComponent<IConnectionRegistry>(&plugin, L"R");
    QCOMPARE(registry->Id(), 4);
    plugin.RemoveComponent(L"R");
    QVERIFY(registry.expired());
    QCOMPARE(Caught([&] { registry->Id(); }), QStringLiteral("Critical error: Bad sweak pointer"));
}

QTEST_GUILESS_MAIN(tst_ComponentQuery)
#include "tst_componentquery.moc"

#pragma once
// What the in-process tests of the JavaScript plug-ins share: the real HTML checker's
// verdict on a page, with the custom names the plug-ins gave the code analyzer, a table
// of loaded plug-ins with their rows, stored states and entry points and the checks the
// tests run over it alike, and the addresses the plug-ins' menus ask the desktop to open.

#include "App/tests/kit/PluginTestKit.h"
#include "PluginLib/JavaScript/tests/HtmlCheckerErrors.h"

#include "App/App/PluginManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Interface/ITERegistryManager.h"
#include "PluginLib/JavaScript/JsComponent.h"

#include <boost/make_shared.hpp>

#include <QDesktopServices>
#include <QLibrary>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

// The names as a list.
inline QStringList JsNames(const std::vector<std::wstring> &names)
{
    QStringList out;
    for (const std::wstring &name : names)
        out << QString::fromStdWString(name);
    return out;
}

// What QDesktopServices is asked to open for web addresses while the sink lives.
class CUrlSink : public QObject
{
    Q_OBJECT
public:
    CUrlSink()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
    }
    ~CUrlSink() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QStringList Opened() const
    {
        QStringList addresses;
        for (const QUrl &url : opened)
            addresses << url.toString();
        return addresses;
    }

    QList<QUrl> opened;
public slots:
    void Open(const QUrl &url) { opened << url; }
};

// A table of loaded JavaScript plug-ins, each with one Plugins Manager row, as the
// in-process tests read and switch them.
struct SJsRow
{
    QString library;   // the file below the Plugins folder
    std::wstring name; // the plug-in's name ("Kinetra Plugin")
    std::wstring key;  // its row's name and setting under "Plugins"
};

class CJsRowSet
{
public:
    // kit: asked at every call (the kit starts after the set is made).
    CJsRowSet(std::function<CPluginTestKit *()> kit, std::vector<SJsRow> rows)
        : m_kit(std::move(kit))
        , m_rows(std::move(rows))
    {}

    const std::vector<SJsRow> &Rows() const { return m_rows; }
    TE::SDK::IPlugin *Plugin(const std::wstring &name) const
    {
        return m_kit()->Plugins()->GetPlugin(name);
    }
    TE::PluginLib::CJsComponent *Js(const std::wstring &name) const
    {
        return dynamic_cast<TE::PluginLib::CJsComponent *>(Plugin(name));
    }
    // The plug-in's one row, null when it has none or more.
    TE::SDK::IPluginActivateHandler *Row(const std::wstring &name) const
    {
        TE::SDK::IPlugin *plugin = Plugin(name);
        return plugin && plugin->GetActivateHandlers().size() == 1
                   ? plugin->GetActivateHandlers().front()
                   : nullptr;
    }
    // The rows that are on, in the table's order, joined by "+".
    QString On() const
    {
        QStringList on;
        for (const SJsRow &row : m_rows) {
            if (Row(row.name) && Row(row.name)->IsActive())
                on << QString::fromStdWString(row.key);
        }
        return on.join(QLatin1Char('+'));
    }
    void AllOff() const
    {
        for (const SJsRow &row : m_rows) {
            if (Row(row.name) && Row(row.name)->IsActive())
                Row(row.name)->Activate(false);
        }
    }
    TE::SDK::ITERegistryManager *Settings() const { return m_kit()->App()->GetRegistryManager(); }
    // Each row's stored state set to value (absent: the "Plugins" section deleted),
    // then read by each plug-in.
    void Load(bool absent, const QString &value) const
    {
        if (absent)
            Settings()->DeleteKey(L"Plugins");
        for (const SJsRow &row : m_rows) {
            if (!absent)
                Settings()->SetValue(L"Plugins", row.key, value.toStdWString());
            Plugin(row.name)->LoadState();
        }
    }
    // What each plug-in saves now, in the table's order.
    QStringList Saved() const
    {
        QStringList saved;
        for (const SJsRow &row : m_rows) {
            Plugin(row.name)->SaveState();
            saved << QString::fromStdWString(Settings()->GetValue(L"Plugins", row.key));
        }
        return saved;
    }
    // "active" for the rows named in on ("A+B"), "none" for the others.
    QStringList SavedFor(const QString &on) const
    {
        const QStringList names = on.split(QLatin1Char('+'));
        QStringList saved;
        for (const SJsRow &row : m_rows)
            saved << (names.contains(QString::fromStdWString(row.key)) ? QStringLiteral("active")
                                                                       : QStringLiteral("none"));
        return saved;
    }
    // What the library's GetPluginComponent answers (null, with the reason in error,
    // when it has none).
    TE::SDK::IPlugin *EntryPoint(const QString &library, QString *error) const
    {
        QLibrary file(QString::fromStdWString(m_kit()->App()->GetAppPath())
                      + QStringLiteral("Plugins/") + library);
        auto entry
            = reinterpret_cast<TE::SDK::GetPluginComponentFn>(file.resolve("GetPluginComponent"));
        if (!entry) {
            *error = file.errorString();
            return nullptr;
        }
        return entry();
    }

    // The plug-in of that name: its name and class name, the library's entry point
    // answering it (the same on a second call), and its one row with that name and
    // description and the plug-in's icon.
    void CheckIdentity(const QString &library,
                       const QString &name,
                       const QString &className,
                       const QString &row,
                       const QString &description) const
    {
        TE::SDK::IPlugin *plugin = Plugin(name.toStdWString());
        QVERIFY(plugin);
        QCOMPARE(QString::fromStdWString(plugin->GetPluginName()), name);
        QCOMPARE(QString::fromStdWString(plugin->GetClassName()), className);
        QString error;
        QCOMPARE(EntryPoint(library, &error), plugin);
        QCOMPARE(EntryPoint(library, &error), plugin);
        const std::vector<TE::SDK::IPluginActivateHandler *> handlers
            = plugin->GetActivateHandlers();
        QCOMPARE(handlers.size(), size_t(1));
        QCOMPARE(QString::fromStdWString(handlers.front()->GetName()), row);
        QCOMPARE(QString::fromStdWString(handlers.front()->GetDescription()), description);
        QVERIFY(!plugin->GetIcon().isNull());
        QCOMPARE(handlers.front()->GetIcon().cacheKey(), plugin->GetIcon().cacheKey());
    }
    // The class names of the plug-in's help handlers, in their order.
    QStringList HelpClasses(const std::wstring &name) const
    {
        std::vector<std::wstring> classes;
        for (const TE::PluginLib::SJsHelpRow &helpRow : Js(name)->GetTraits().help)
            classes.push_back(helpRow.className);
        return JsNames(classes);
    }
    // Every row's stored state set to value (absent: none) and read, twice: on is what
    // is on each time, and what each saves is what it is.
    void CheckStored(bool absent, const QString &value, const QString &on) const
    {
        Load(absent, value);
        QCOMPARE(On(), on);
        Load(absent, value);
        QCOMPARE(On(), on);
        QCOMPARE(Saved(), SavedFor(on));
    }
    // Each row, off, switches at every call whatever the argument: on, then off again.
    // When alsoOff, asked "off" it switches on and then off too.
    void CheckActivateSwitches(bool alsoOff) const
    {
        for (const SJsRow &row : m_rows) {
            TE::SDK::IPluginActivateHandler *handler = Row(row.name);
            QVERIFY(handler);
            QVERIFY(!handler->IsActive());
            handler->Activate(true);
            QVERIFY(handler->IsActive());
            handler->Activate(true);
            QVERIFY(!handler->IsActive());
            if (alsoOff) {
                handler->Activate(false);
                QVERIFY(handler->IsActive());
                handler->Activate(false);
                QVERIFY(!handler->IsActive());
            }
        }
    }

private:
    std::function<CPluginTestKit *()> m_kit;
    std::vector<SJsRow> m_rows;
};

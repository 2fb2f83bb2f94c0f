#pragma once
// What the in-process tests of the JavaScript plug-ins share: the real HTML checker's
// verdict on a page, with the custom names the plug-ins gave the code analyzer, and a
// table of loaded plug-ins with their rows, stored states and entry points.

#include "App/tests/kit/PluginTestKit.h"
#include "PluginLib/JavaScript/tests/HtmlCheckerErrors.h"

#include "App/App/PluginManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Interface/ITERegistryManager.h"
#include "PluginLib/JavaScript/JsComponent.h"

#include <boost/make_shared.hpp>

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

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

private:
    std::function<CPluginTestKit *()> m_kit;
    std::vector<SJsRow> m_rows;
};

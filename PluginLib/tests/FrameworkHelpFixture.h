#pragma once
// What the dynamic-help tests of the framework plug-ins share: the plug-in test kit with
// the project model (and, when asked, the help manager with the plug-in loaded), a
// project whose one file declares the classes the topic queries walk, the plug-in's data
// folder for fixture indexes, the message boxes shown, and an index or a query's topics
// as text.

#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"
#include "PluginLib/Framework/FrameworkHelpHandler.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include "App/App/PluginManager.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

class CFrameworkHelpFixture
{
public:
    struct SSetup
    {
        QString dataFolder;    // the plug-in's data folder below Plugins ("FlintorData")
        QByteArray classes;    // the project's classes.php
        std::wstring declared; // a class of it: the project is parsed once it is found
        QString library;       // the plug-in to load below the build's Plugins folder, or none
    };

    // Starts the kit and opens the project; false, with Error(), when a step fails.
    bool Start(const SSetup &setup)
    {
        m_setup = setup;
        CPluginTestKit::SOptions options;
        options.project = true;
        options.help = !setup.library.isEmpty();
        m_pKit = std::make_unique<CPluginTestKit>(options);
        if (!m_pKit->IsValid())
            return Fail(QStringLiteral("the kit did not start"));
        if (!setup.library.isEmpty()) {
            const QString library = qEnvironmentVariable("TESSEL_BIN_DIR")
                                    + QStringLiteral("/Plugins/") + setup.library;
            if (!m_pKit->InstallPlugin(library) || !m_pKit->Start())
                return Fail(library + QStringLiteral(" did not load"));
        }
        const QString folder = m_pKit->WorkDir() + QStringLiteral("/app");
        if (!CreatorTest::WriteFileAt(folder + QStringLiteral("/classes.php"), setup.classes)
            || !m_pKit->OpenProject(folder))
            return Fail(QStringLiteral("the project did not open"));
        for (int wait = 0; wait < 300 && m_pKit->Parser()->FindDeclarations(setup.declared).empty();
             ++wait)
            QTest::qWait(100);
        if (m_pKit->Parser()->FindDeclarations(setup.declared).empty())
            return Fail(QStringLiteral("the project's classes were not parsed"));
        return true;
    }
    QString Error() const { return m_sError; }
    void Stop() { m_pKit.reset(); }

    CPluginTestKit *Kit() const { return m_pKit.get(); }
    TE::SDK::IApplication *App() const { return m_pKit->App(); }

    // A file of the plug-in's data folder, and writing one there.
    QString DataFile(const QString &name) const
    {
        return QString::fromStdWString(App()->GetAppPath()) + QStringLiteral("Plugins/")
               + m_setup.dataFolder + QLatin1Char('/') + name;
    }
    bool WriteData(const QString &name, const QByteArray &bytes) const
    {
        return CreatorTest::WriteFileAt(DataFile(name), bytes);
    }

    // From here on, each message box is answered "OK" and noted as "title: text".
    void RecordMessages()
    {
        m_messages.clear();
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_messages << title + QStringLiteral(": ") + text;
            return int(QMessageBox::Ok);
        });
    }
    const QStringList &Messages() const { return m_messages; }

    // The topics a fresh handler (its visited classes empty) gives for the symbol in the
    // context, after reading its index; with atCaret, after looking up the class at the
    // caret first.
    template<typename THandler>
    TE::DynHelp::HelpTopics
    Search(const QString &symbol, const QString &context, bool atCaret = false)
    {
        THandler handler(App());
        handler.Reload(App());
        if (atCaret)
            handler.FindSymbolAtCaret();
        TE::DynHelp::HelpTopics topics;
        handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }

    // The help handler of that class the loaded plug-in added, active or parked; null
    // when there is none.
    TE::DynHelp::GuidepostHandlerPtr Handler(const std::wstring &className) const
    {
        TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
        if (!help)
            return {};
        for (const auto *list : {&help->GetActiveHandlers(), &help->GetParkedHandlers()}) {
            for (const TE::DynHelp::GuidepostHandlerPtr &handler : *list) {
                if (handler->GetClassName() == className)
                    return handler;
            }
        }
        return {};
    }
    // The class names of the active (else the parked) handlers that start with prefix.
    QStringList HandlerNames(bool active, const QString &prefix) const
    {
        TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
        return help ? HelpHandlerNames(active ? help->GetActiveHandlers() : help->GetParkedHandlers(), prefix)
                    : QStringList();
    }
    // The first Plugins Manager row of the loaded plug-in of that name switched on or off
    // as the user does it (asked only when it is to change); false without the row.
    bool SwitchPlugin(const std::wstring &pluginName, bool on) const
    {
        TE::SDK::IPlugin *plugin = m_pKit->Plugins()->GetPlugin(pluginName);
        if (!plugin || plugin->GetActivateHandlers().empty())
            return false;
        TE::SDK::IPluginActivateHandler *row = plugin->GetActivateHandlers().front();
        if (row->IsActive() != on)
            row->Activate(on);
        return row->IsActive() == on;
    }
    // A query as the help manager makes one at the caret: FindSymbolAtCaret, then, when
    // it answered true, GetTopics.
    static TE::DynHelp::HelpTopics
    Query(TE::DynHelp::IGuidepostHandler &handler, const QString &symbol, const QString &context)
    {
        TE::DynHelp::HelpTopics topics;
        if (handler.FindSymbolAtCaret())
            handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }

    // The handler's index, an entry as "key=display|online address".
    static QStringList Entries(TE::DynHelp::IGuidepostHandler &handler)
    {
        QStringList entries;
        for (const auto &entry : handler.GetIndex())
            entries << QString::fromStdWString(entry.first) + QLatin1Char('=')
                           + QString::fromStdWString(entry.second.display) + QLatin1Char('|')
                           + QString::fromStdWString(
                               TE::DynHelp::CFrameworkHelpHandler::FindMappedString(entry.second,
                                                                                    L"online"));
        return entries;
    }
    // Topics as "title=address", joined by "|".
    static QString Join(const TE::DynHelp::HelpTopics &topics)
    {
        QStringList texts;
        for (const auto &topic : topics)
            texts << QString::fromStdWString(topic.first) + QLatin1Char('=')
                         + QString::fromStdWString(topic.second);
        return texts.join(QLatin1Char('|'));
    }

private:
    bool Fail(const QString &error)
    {
        m_sError = error;
        return false;
    }

    SSetup m_setup;
    QString m_sError;
    std::unique_ptr<CPluginTestKit> m_pKit;
    QStringList m_messages;
};

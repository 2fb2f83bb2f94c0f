#pragma once
// One framework plug-in started in the plug-in test kit, with the project model and the
// help manager, and what its switching tests read and do: its Plugins Manager rows, the
// completion libraries that are on, its setting under "Plugins", its lines of the
// lifecycle log, the help handlers of its classes, folders to open as projects, a PHP
// document kept open for the document manager to equip, a user's style that replaces its
// icon, what completion offers, and the program's menus as the main frame fills them.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/App/ResourceManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Menu/Menu.h"
#include "App/Document/TesselDoc.h"
#include "App/MainFrame/AppLookManager.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IACManager.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IHighlightManager.h"
#include "Interface/IPreferences.h"
#include "Interface/IApplication.h"
#include "Interface/IHighlightManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CFrameworkPluginFixture
{
public:
    struct SPlugin
    {
        QString library;                     // the file below the build's Plugins folder
        std::wstring name;                   // the plug-in's name ("Kesmic Plugin")
        std::wstring key;                    // its setting under "Plugins"
        std::vector<std::wstring> libraries; // its completion libraries, in order
        QString trace;                       // the start of its log lines ("Kesmic: "), or none
    };

    // More files below the Plugins folder that Start loads with the plug-in.
    void AlsoLoad(const QStringList &libraries) { m_companions = libraries; }
    // The code analyzer ("ICAComponent") in the kit too.
    void UseLinter() { m_bLinter = true; }

    // Starts the kit with the plug-in; false, with Error(), when a step fails.
    bool Start(const SPlugin &plugin)
    {
        m_plugin = plugin;
        if (!m_plugin.trace.isEmpty()) {
            if (!m_traceDir.isValid())
                return Fail(QStringLiteral("no folder for the log"));
            m_sTrace = m_traceDir.filePath(QStringLiteral("trace.txt"));
            qputenv("TESSEL_TRACE_FILE", m_sTrace.toUtf8());
        }
        CPluginTestKit::SOptions options;
        options.project = true;
        options.help = true;
        options.linter = m_bLinter;
        m_pKit = std::make_unique<CPluginTestKit>(options);
        if (!m_pKit->IsValid())
            return Fail(QStringLiteral("the kit did not start"));
        static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
        const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/") + plugin.library;
        if (!QFileInfo::exists(library))
            return Fail(library + QStringLiteral(" is missing"));
        if (!m_pKit->InstallPlugin(library))
            return Fail(QStringLiteral("the plug-in did not install"));
        for (const QString &companion : m_companions) {
            if (!m_pKit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/") + companion))
                return Fail(companion + QStringLiteral(" did not install"));
        }
        if (!m_pKit->Start())
            return Fail(QStringLiteral("the plug-in did not load"));
        if (!Plugin())
            return Fail(QStringLiteral("no plug-in named ") + QString::fromStdWString(plugin.name));
        return true;
    }
    QString Error() const { return m_sError; }

    // Closes what the tests left open and the kit.
    void Stop()
    {
        m_pMenu.reset();
        m_pBar.reset();
        m_pCommands.reset();
        if (m_pDocument)
            m_pKit->Close(m_pDocument);
        m_pDocument = nullptr;
        m_pKit.reset();
        static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
    }

    CPluginTestKit *Kit() const { return m_pKit.get(); }
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(m_plugin.name); }
    TE::SDK::IPluginActivateHandler *Handler(int index) const
    {
        return Plugin()->GetActivateHandlers().at(size_t(index));
    }

    // The project closed and every row switched off, the log read up to here.
    void Reset()
    {
        if (m_pKit->Project() && m_pKit->Project()->IsProjectOpen())
            m_pKit->CloseProject();
        AllOff();
        NewTrace();
    }
    void AllOff()
    {
        for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
            if (handler->IsActive())
                handler->Activate(false);
        }
    }

    // "name: description" of each row; false in *icons when a row has no icon.
    QStringList Rows(bool *icons = nullptr) const
    {
        QStringList rows;
        for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
            rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                        + QString::fromStdWString(handler->GetDescription());
            if (icons && handler->GetIcon().isNull())
                *icons = false;
        }
        return rows;
    }
    // The completion libraries that are on, joined by "+".
    QString LibrariesOn() const
    {
        QStringList on;
        for (const std::wstring &name : m_plugin.libraries) {
            if (m_pKit->Parser()->GetACLibraries()->IsActive(name))
                on << QString::fromStdWString(name);
        }
        return on.join(QLatin1Char('+'));
    }
    // The rows that are on, joined by "+".
    QString RowsOn() const
    {
        QStringList rows;
        for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
            if (handler->IsActive())
                rows << QString::fromStdWString(handler->GetName());
        }
        return rows.join(QLatin1Char('+'));
    }

    // The Plugins Manager as the user sees it: the rows ticked, joined by "+".
    QString TickedInManager() const
    {
        CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
        QStringList ticked;
        for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
            const QString name = QString::fromStdWString(handler->GetName());
            CPluginCheckBox *row = FindPluginRow(dialog, name);
            if (row && row->IsChecked())
                ticked << name;
        }
        return ticked.join(QLatin1Char('+'));
    }
    // Clicks the named row in the Plugins Manager and presses OK; false without the row.
    bool ClickInManager(const QString &name)
    {
        CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
        CPluginCheckBox *row = FindPluginRow(dialog, name);
        if (!row)
            return false;
        row->GetCheckBox()->click();
        dialog.accept();
        return true;
    }
    // The named row clicked in the Plugins Manager twice: before the clicks, then after
    // each, the rows ticked and the state as state() tells it ("ticked | state"); a
    // missing row gives "no row".
    QStringList ClickTwiceInManager(const QString &name, const std::function<QString()> &state)
    {
        QStringList seen{TickedInManager() + QStringLiteral(" | ") + state()};
        for (int i = 0; i < 2; ++i) {
            if (!ClickInManager(name))
                return {QStringLiteral("no row")};
            seen << TickedInManager() + QStringLiteral(" | ") + state();
        }
        return seen;
    }

    // The plug-in's setting under "Plugins".
    void SetStored(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", m_plugin.key, value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", m_plugin.key));
    }
    // What a shut-down stores now.
    QString SavedState()
    {
        m_pKit->Plugins()->SavePluginStates();
        return Stored();
    }

    // The plug-in's log lines written since the last call, without their start.
    QStringList NewTrace()
    {
        const QStringList lines = TraceLines();
        QStringList fresh;
        for (int i = m_traceSeen; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(m_plugin.trace))
                fresh << lines.at(i).mid(m_plugin.trace.size());
        }
        m_traceSeen = lines.size();
        return fresh;
    }
    // The last of all its log lines that starts with start (without the plug-in's start),
    // or fallback.
    QString LastTrace(const QString &start, const QString &fallback) const
    {
        QString last = fallback;
        for (const QString &line : TraceLines()) {
            if (line.startsWith(m_plugin.trace + start))
                last = line.mid(m_plugin.trace.size());
        }
        return last;
    }

    // The help handlers whose class names start with prefix, sorted, joined by " ".
    QString HelpHandlers(bool active, const QString &prefix) const
    {
        TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
        QStringList names
            = HelpHandlerNames(active ? help->GetActiveHandlers() : help->GetParkedHandlers(), prefix);
        names.sort();
        return names.join(QLatin1Char(' '));
    }

    // A fresh folder below the work folder: "path=text" entries are files, "path/" entries
    // folders, a plain "path" a file holding "<?php\n".
    QString Folder(const QStringList &entries)
    {
        const QString folder = m_pKit->WorkDir() + QStringLiteral("/site%1").arg(++m_folders);
        QDir().mkpath(folder);
        for (const QString &entry : entries) {
            const QString path = folder + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0);
            if (entry.endsWith(QLatin1Char('/')))
                QDir().mkpath(path);
            else if (entry.contains(QLatin1Char('=')))
                writeAll(path, entry.section(QLatin1Char('='), 1).toUtf8());
            else
                writeAll(path, "<?php\n");
        }
        return folder;
    }

    // A PHP document open until Stop, for the document manager to equip; null when it
    // could not be opened.
    CTesselDoc *KeepOpen()
    {
        if (!m_pDocument) {
            m_pDocument = m_pKit->Open(QStringLiteral("page.php"), QStringLiteral("<?php\n$x = 1;\n"));
            if (m_pDocument && !m_pKit->Parsed(m_pDocument)) {
                m_pKit->Close(m_pDocument);
                m_pDocument = nullptr;
            }
        }
        return m_pDocument;
    }
    // How many components of that name the kept document holds.
    int Equipped(const std::wstring &component) const
    {
        return m_pDocument ? int(m_pKit->Parsed(m_pDocument)->GetComponents(component).size()) : -1;
    }

    // The user's style "Red", whose icons folder has a red square named icon, applied;
    // false when it could not be made. ClearStyle goes back to no style.
    bool ApplyRedStyle(const QString &icon)
    {
        m_pLook = std::make_unique<CAppLookManager>(nullptr, m_pKit->App());
        const QString style = m_pLook->UserStylesFolder() + QStringLiteral("/Red");
        QPixmap red(32, 32);
        red.fill(Qt::red);
        if (!writeAll(style + QStringLiteral("/style.qss"), "QWidget { }\n")
            || !QDir().mkpath(style + QStringLiteral("/icons"))
            || !red.save(style + QStringLiteral("/icons/") + icon, "ICO"))
            return false;
        m_pLook->LoadStyles();
        m_pLook->ApplyStyle(QStringLiteral("Red"), false);
        m_resources.SetLookManager(m_pLook.get());
        m_resources.Init(m_pKit->App());
        m_resources.ReloadAndNotify();
        return true;
    }
    void ClearStyle()
    {
        m_resources.SetLookManager(nullptr);
        m_pLook.reset();
        qApp->setStyleSheet(QString());
    }
    static QColor Centre(const QIcon &icon) { return icon.pixmap(32, 32).toImage().pixelColor(16, 16); }

    // Of each (typed word, name) pair, the names completion offers right after the word in
    // a new PHP document holding text.
    QStringList Offered(const QString &text, const QList<std::pair<QString, QString>> &words)
    {
        CTesselDoc *document = m_pKit->Open(QStringLiteral("complete%1.php").arg(++m_documents), text);
        if (!document || !m_pKit->Parsed(document))
            return {QStringLiteral("<not opened>")};
        QStringList found;
        for (const auto &word : words) {
            if (m_pKit->CompletionTexts(document, PointAfter(text, word.first)).contains(word.second))
                found << word.second;
        }
        m_pKit->Close(document);
        return found;
    }

    // The "Plug&ins" menu after the main frame filled the program's menus.
    QMenu *FillMenus()
    {
        m_pMenu.reset();
        m_pBar = std::make_unique<QMenuBar>();
        m_pCommands = std::make_unique<CRegistryCommandsStorage>(m_pKit->App());
        m_pMenu = std::make_unique<CTEMenu>(m_pCommands.get(), m_pBar.get());
        int position = 0;
        for (const wchar_t *title : {L"&File", L"&Project", L"Plug&ins", L"&Help"})
            m_pMenu->InsertSubMenu(new TE::SDK::CEmptyCmd(title), position++);
        m_pMenu->GetMenuItem({L"&File"})->InsertSubMenu(new TE::SDK::CEmptyCmd(L"&New"), 0);
        m_pKit->App()->GetMainFrame()->sigFillMenu(m_pMenu.get());
        m_pMenu->ShowMenuSet(true, true);
        for (QAction *action : m_pBar->actions()) {
            if (action->text() == QLatin1String("Plug&ins"))
                return action->menu();
        }
        return nullptr;
    }
    // The ranges the document's highlight manager answers at the position, each
    // "x,y-x,y", in the handlers' order.
    QStringList HighlightsAt(CTesselDoc *document, const TE::Base::CTextPoint &at) const
    {
        auto manager = boost::dynamic_pointer_cast<TE::SyntaxParser::IHighlightManager>(
            m_pKit->Parsed(document)->GetComponent(L"IHighlightManager"));
        std::vector<TE::SyntaxParser::SGRRange> ranges;
        TE::SDK::SPrefColor colors;
        int font = 0;
        if (!manager || !manager->FindHighlights(at, ranges, colors, font))
            return {};
        QStringList out;
        for (const TE::SyntaxParser::SGRRange &range : ranges)
            out << QStringLiteral("%1,%2-%3,%4").arg(range.start.x).arg(range.start.y).arg(range.end.x).arg(range.end.y);
        return out;
    }
    // The texts of menu's entries in order, "|" for a separator.
    static QStringList EntryTexts(const QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu ? menu->actions() : QList<QAction *>())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return texts;
    }
    // The background of the document's character at the position.
    static std::uint32_t BackAt(CTesselDoc *document, const TE::Base::CTextPoint &at)
    {
        return document->GetBuffer()->GetCharData(at.x, at.y).m_nBkColor;
    }
    // The background of the preference "Editor:Invalid code"; 0 without it.
    std::uint32_t InvalidCodeBack() const
    {
        TE::SDK::IPreferenceVariable *invalid = m_pKit->App()->GetASManager()->FindVariable(L"Editor:Invalid code");
        return invalid ? std::uint32_t(invalid->GetColor(0, 0).nSecond) : 0;
    }
    // "x,y-x,y ..." of the ranges the last highlight handler of the document (the one a
    // plug-in added after the layer's own) answers at the position.
    QString LastHighlights(CTesselDoc *document, const TE::Base::CTextPoint &at) const
    {
        auto manager = boost::dynamic_pointer_cast<TE::SyntaxParser::IHighlightManager>(
            m_pKit->Parsed(document)->GetComponent(L"IHighlightManager"));
        if (!manager || manager->GetHandlers().size() < 2)
            return QStringLiteral("no plug-in handler");
        QStringList out;
        for (const TE::SyntaxParser::SGRRange &range : manager->GetHandlers().back()->GetHighlights(at))
            out << QStringLiteral("%1,%2-%3,%4").arg(range.start.x).arg(range.start.y).arg(range.end.x).arg(range.end.y);
        return out.join(QLatin1Char(' '));
    }
    // The entry of menu with that text, or null.
    static QAction *Entry(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

private:
    bool Fail(const QString &error)
    {
        m_sError = error;
        return false;
    }
    QStringList TraceLines() const
    {
        QFile file(m_sTrace);
        if (m_sTrace.isEmpty() || !file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    SPlugin m_plugin;
    QStringList m_companions;
    bool m_bLinter = false;
    QString m_sError;
    QTemporaryDir m_traceDir;
    QString m_sTrace;
    int m_traceSeen = 0;
    CResourceManager m_resources;
    std::unique_ptr<CAppLookManager> m_pLook;
    std::unique_ptr<CPluginTestKit> m_pKit;
    std::unique_ptr<CRegistryCommandsStorage> m_pCommands;
    std::unique_ptr<QMenuBar> m_pBar;
    std::unique_ptr<CTEMenu> m_pMenu;
    CTesselDoc *m_pDocument = nullptr;
    int m_folders = 0;
    int m_documents = 0;
};

#pragma once
// What the JavaScript library plug-ins' function tooltip tests share in the plug-in test
// kit: the kit started with one plug-in, switched on, over data files of the test's own;
// a document opened with its caret and the document's tooltip handler of a class name;
// the anchor and hot range a prepared handler gives.

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IPlugin.h"
#include "Interface/ViewLine.h"

#include <QPair>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CJsTipKit
{
public:
    using DataFiles = std::vector<QPair<QString, QByteArray>>;

    // Installs the plug-in library of the build's Plugins folder, writes the files into
    // its data folder (dataFolder below Plugins), starts the kit and switches the
    // plug-in of that name on. False when a step fails.
    bool Start(const QString &library,
               const QString &dataFolder,
               const DataFiles &files,
               const std::wstring &pluginName,
               const CPluginTestKit::SOptions &options)
    {
        m_kit = std::make_unique<CPluginTestKit>(options);
        if (!m_kit->IsValid()
            || !m_kit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                     + QStringLiteral("/Plugins/") + library))
            return false;
        const QString folder = QString::fromStdWString(m_kit->App()->GetAppPath())
                               + QStringLiteral("/Plugins/") + dataFolder + QLatin1Char('/');
        for (const auto &file : files) {
            if (!writeAll(folder + file.first, file.second))
                return false;
        }
        if (!m_kit->Start())
            return false;
        TE::SDK::IPlugin *plugin = m_kit->App()->GetPlugin(pluginName);
        if (!plugin || plugin->GetActivateHandlers().empty())
            return false;
        plugin->GetActivateHandlers().front()->Activate(true);
        return plugin->GetActivateHandlers().front()->IsActive();
    }
    void Stop() { m_kit.reset(); }
    CPluginTestKit *Kit() const { return m_kit.get(); }

    // Opens the text (caret at "^") as a new file with that extension; the document's
    // tooltip handler of the class name goes to tip (null when it has none).
    CTesselDoc *Open(const QString &extension,
                     const QString &text,
                     const std::wstring &handlerName,
                     TE::Base::CTextPoint *caret,
                     TE::SyntaxParser::FunctionTTHandlerPtr *tip)
    {
        CTesselDoc *document = m_kit->OpenWithCaret(
            m_kit->WorkDir() + QStringLiteral("/t%1.").arg(++m_nFiles) + extension, text, caret);
        tip->reset();
        if (!document)
            return nullptr;
        for (const auto &component :
             m_kit->Parsed(document)->GetComponents(L"IFunctionHelpTTManager")) {
            auto *manager
                = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get());
            if (!manager)
                continue;
            for (const TE::SyntaxParser::FunctionTTHandlerPtr &handler : manager->GetHandlers()) {
                if (handler->GetName() == handlerName)
                    *tip = handler;
            }
        }
        return document;
    }

    // The anchor, the hot range's begin and its end of a prepared handler, as
    // "column,line column,line column,line".
    static QString AnchorAndRange(TE::SyntaxParser::IFunctionToolTipHandler &tip)
    {
        const auto text = [](const TE::Editor::CViewIterator &it) {
            const TE::Base::CTextPoint pos = it.GetDocIterator().GetPos();
            return QStringLiteral("%1,%2").arg(pos.x).arg(pos.y);
        };
        const TE::Editor::CViewTextRange range = tip.GetRange();
        return text(tip.GetPosition()) + QLatin1Char(' ') + text(range.GetBegin())
               + QLatin1Char(' ') + text(range.GetEnd());
    }

private:
    std::unique_ptr<CPluginTestKit> m_kit;
    int m_nFiles = 0;
};

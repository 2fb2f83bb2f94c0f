#pragma once
// What the JavaScript library plug-ins' function tooltip tests share in the plug-in test
// kit: the kit started with one plug-in, switched on, over data files of the test's own;
// a document opened with its caret and the document's tooltip handler of a class name;
// the anchor and hot range a prepared handler gives, and the checks the tests run alike.
// CJsKeeperTips: for the handlers that read a descriptions keeper of their own, keepers
// loaded from a file of the test's own and documents opened at a caret (‸).

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IPlugin.h"
#include "Interface/ViewLine.h"
#include "PluginLib/JavaScript/JsFunctionTip.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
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

    // The owner names the handler reads at the position, in order.
    static QStringList OwnerNames(TE::SyntaxParser::IFunctionToolTipHandler &tip,
                                  const TE::Base::CTextPoint &pos)
    {
        QStringList names;
        for (const std::wstring &name : tip.GetOwnerNames(pos))
            names << QString::fromStdWString(name);
        return names;
    }

    // Opens the text (a file of that extension) and prepares the handler of the class
    // name at its caret: prepared when key is not empty, and then the name, owner and
    // text found are key, owner and shown. more, when given, checks further before the
    // document closes.
    void CheckAtTheCaret(const std::wstring &handlerName,
                         const QString &extension,
                         const QString &text,
                         const QString &key,
                         const QString &owner,
                         const QString &shown,
                         const std::function<void(TE::PluginLib::CJsFunctionTip &)> &more = {})
    {
        TE::Base::CTextPoint caret;
        TE::SyntaxParser::FunctionTTHandlerPtr tip;
        CTesselDoc *document = Open(extension, text, handlerName, &caret, &tip);
        QVERIFY(document);
        QVERIFY(tip);
        auto *base = dynamic_cast<TE::PluginLib::CJsFunctionTip *>(tip.get());
        QVERIFY(base);
        QCOMPARE(tip->Prepare(caret.x, caret.y, false), !key.isEmpty());
        if (!key.isEmpty()) {
            QCOMPARE(QString::fromStdWString(base->GetFunctionName()), key);
            QCOMPARE(QString::fromStdWString(base->GetOwnerName()), owner);
            QCOMPARE(QString::fromStdWString(tip->GetText()), shown);
        }
        if (more) {
            more(*base);
            if (QTest::currentTestFailed())
                return;
        }
        m_kit->Close(document);
    }

    // The script's handler of the class name, prepared at the caret: the anchor, hot
    // range (points, as AnchorAndRange writes them), alive marker and class name.
    void
    CheckAnchorAndRange(const std::wstring &handlerName, const QString &text, const QString &points)
    {
        SPrepared at;
        OpenPrepared(handlerName, text, &at);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(AnchorAndRange(*at.tip), points);
        QCOMPARE(at.tip->GetAliveMarker(), 10);
        QCOMPARE(at.tip->GetName(), handlerName);
        m_kit->Close(at.document);
    }

    // The script's handler prepared at the caret, then its document closed: the text
    // (shown) comes from the kept descriptions alone; what needs the document has no
    // owner names and the next preparation throws.
    void
    CheckClosedDocument(const std::wstring &handlerName, const QString &text, const QString &shown)
    {
        SPrepared at;
        OpenPrepared(handlerName, text, &at);
        if (QTest::currentTestFailed())
            return;
        m_kit->Close(at.document);
        QCOMPARE(QString::fromStdWString(at.tip->GetText()), shown);
        QCOMPARE(int(at.tip->GetOwnerNames(at.caret).size()), 0);
        QVERIFY_EXCEPTION_THROWN(at.tip->Prepare(at.caret.x, at.caret.y, false),
                                 TE::Base::CException);
    }

private:
    struct SPrepared
    {
        TE::Base::CTextPoint caret;
        TE::SyntaxParser::FunctionTTHandlerPtr tip;
        CTesselDoc *document = nullptr;
    };
    // The text opened as a script, its handler of the class name prepared at the caret.
    void OpenPrepared(const std::wstring &handlerName, const QString &text, SPrepared *at)
    {
        at->document = Open(QStringLiteral("js"), text, handlerName, &at->caret, &at->tip);
        QVERIFY(at->document);
        QVERIFY(at->tip);
        QVERIFY(at->tip->Prepare(at->caret.x, at->caret.y, false));
    }

    std::unique_ptr<CPluginTestKit> m_kit;
    int m_nFiles = 0;
};

template<class Keeper> class CJsKeeperTips
{
public:
    // The keeper reads dataFolder/fileName below the Plugins folder of the application.
    CJsKeeperTips(const QString &dataFolder, const QString &fileName)
        : m_sDataFolder(dataFolder)
        , m_sFileName(fileName)
    {}
    bool IsValid() const { return m_folders.isValid(); }

    // A keeper loaded from a descriptions file holding xml; null when it cannot be written.
    std::unique_ptr<Keeper> Load(CPluginTestKit *kit, const QByteArray &xml)
    {
        const QString folder = m_folders.filePath(QString::number(++m_nFiles)) + QLatin1Char('/');
        const QString data = folder + QStringLiteral("Plugins/") + m_sDataFolder;
        QDir().mkpath(data);
        QFile file(data + QLatin1Char('/') + m_sFileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return nullptr;
        file.close();
        auto keeper = std::make_unique<Keeper>();
        auto *app = static_cast<CPluginKitApp *>(qApp);
        const QString kept = app->m_sAppPath;
        app->m_sAppPath = folder;
        keeper->Load(kit->App());
        app->m_sAppPath = kept;
        return keeper;
    }

    // The text (‸ the caret) in a new file with that extension, open and active; with
    // none, a page when the text begins with "<", else a script.
    CTesselDoc *OpenAtCaret(CPluginTestKit *kit,
                            const QString &text,
                            TE::Base::CTextPoint &caret,
                            QString extension = QString())
    {
        QString marked = text;
        marked.replace(QStringLiteral("‸"), QStringLiteral("^"));
        if (extension.isEmpty()) {
            extension
                = text.startsWith(QLatin1Char('<')) ? QStringLiteral("html") : QStringLiteral("js");
        }
        const QString path
            = m_folders.filePath(QStringLiteral("doc%1.%2").arg(++m_nFiles).arg(extension));
        return kit->OpenWithCaret(path, marked, &caret);
    }

    // A handler made for a document with its caret: its alive marker and class name, no
    // owner names, no preparation by owner and name; prepared at the caret, its anchor is
    // there and its hot range runs from there to end.
    static void CheckAnchorAndRange(TE::PluginLib::CJsFunctionTip &handler,
                                    const std::wstring &className,
                                    const std::wstring &owner,
                                    const std::wstring &name,
                                    const TE::Base::CTextPoint &caret,
                                    const TE::Base::CTextPoint &end)
    {
        QCOMPARE(handler.GetAliveMarker(), 10);
        QCOMPARE(handler.GetName(), className);
        QVERIFY(handler.GetOwnerNames(caret).empty());
        QVERIFY(!handler.PrepareByName(owner, name));
        QVERIFY(handler.Prepare(caret.x, caret.y));
        QCOMPARE(handler.GetPosition().GetDocIterator().GetPos(), caret);
        const TE::Editor::CViewTextRange range = handler.GetRange();
        QCOMPARE(range.GetStart().GetDocIterator().GetPos(), caret);
        QCOMPARE(range.GetFinish().GetDocIterator().GetPos(), end);
    }

private:
    QTemporaryDir m_folders;
    QString m_sDataFolder;
    QString m_sFileName;
    int m_nFiles = 0;
};

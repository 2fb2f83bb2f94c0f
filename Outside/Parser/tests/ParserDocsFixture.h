#pragma once
// What the parser tests over real documents share: a test application that answers with
// the documents' encoding, the document manager and the preferences, and a fixture that
// starts the editor, the document manager and the parser component and opens files
// through real documents, as the program does.

#include "App/App/DocManager.h"
#include "App/App/TERegistryManager.h"
#include "App/Document/Encoding.h"
#include "App/Document/TesselDoc.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Parser/ParserComponent.h"

#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <memory>
#include <vector>

class CParserTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    TE::Encoding::IEncoding *GetEncoding() override { return &m_encoding; }
    TE::SDK::IDocManager *GetDocManager() override { return m_pDocs; }
    TE::SDK::IASManager *GetASManager() override { return m_pPrefs; }

    TE::Encoding::CEncoding m_encoding;
    TE::SDK::IDocManager *m_pDocs = nullptr;
    TE::SDK::IASManager *m_pPrefs = nullptr;
};

inline CParserTestApp *testApp()
{
    return static_cast<CParserTestApp *>(QCoreApplication::instance());
}

inline bool WriteFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

class CParserDocsFixture
{
protected:
    // In initTestCase: the settings store in the temporary folder, the preferences,
    // the editor, the document manager and the parser component.
    void StartDocs()
    {
        QVERIFY(m_dir.isValid());
        m_store.Init(testApp(), L"Software\\Tessel\\TesselIDE\\",
                     new QSettings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
        testApp()->SetRegistry(&m_store);
        m_pPrefs = std::make_unique<TE::SDK::CASManager>(testApp());
        testApp()->m_pPrefs = m_pPrefs.get();
        testApp()->AddComponent(boost::make_shared<TE::Editor::CEditor>());
        m_pDocs = std::make_unique<CTEDocManager>(testApp());
        testApp()->m_pDocs = m_pDocs.get();
        m_pParser = boost::make_shared<TE::SyntaxParser::CParserComponent>();
        testApp()->AddComponent(m_pParser);
        m_pParser->InitComponent(testApp());
    }
    // In cleanupTestCase.
    void StopDocs()
    {
        m_open.clear();
        testApp()->m_pDocs = nullptr;
        m_pParser.reset();
        testApp()->m_pPrefs = nullptr;
    }

    // Opens a file holding text through a real document; it stays open until m_open
    // lets it go.
    CTesselDoc *Open(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        if (!WriteFile(path, text))
            return nullptr;
        auto document = std::make_unique<CTesselDoc>();
        QStringList warnings;
        TE::Base::SetMessageBoxAnswerer([&](const QString &, const QString &text, int) {
            warnings << text;
            return int(QMessageBox::Ok);
        });
        CTEDocManager::PendingEncoding() = testApp()->m_encoding.FindByMib(106);
        const int loaded = document->LoadFile(path.toStdWString());
        CTEDocManager::PendingEncoding() = nullptr;
        TE::Base::SetMessageBoxAnswerer({});
        if (!loaded) {
            qWarning() << warnings;
            return nullptr;
        }
        m_open.push_back(std::move(document));
        return m_open.back().get();
    }

    QTemporaryDir m_dir;
    CTERegistryManager m_store;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    std::unique_ptr<CTEDocManager> m_pDocs;
    boost::shared_ptr<TE::SyntaxParser::CParserComponent> m_pParser;
    std::vector<std::unique_ptr<CTesselDoc>> m_open;
};

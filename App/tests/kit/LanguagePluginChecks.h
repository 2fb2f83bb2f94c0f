#pragma once
// Checks every language plug-in on the language base passes in the plug-in kit: its
// file type and factory claim the same names, the registered file type, the six base
// regions sharing one colour and one font variable, the parsers it makes for other
// documents, and a document's components and language. Each check is a Qt Test step:
// call it and return when QTest::currentTestFailed().

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PlainStorage.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IPreferences.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/GRDocument.h"
#include "PluginLib/Language/LanguageComponent.h"
#include "PluginLib/Language/LanguageFileType.h"

#include <boost/make_shared.hpp>
#include <QFileInfo>
#include <QtTest>

#include <memory>

#include <set>

namespace LanguageChecks {

// The data of a file-type test: the shapes of names that are files of the extension
// ("main.go", "MAIN.GO", in a folder) and those that are not (a further extension, the
// bare word, a folder of that extension, a last dot, a longer extension, another
// language's), in the columns "name" and "yes".
inline void FileTypeRows(const QString &extension, const QString &otherExtension)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");
    const QString e = extension;
    const QString upper = ("main." + e).toUpper();
    QTest::newRow(qPrintable("main." + e)) << "main." + e << true;
    QTest::newRow(qPrintable(upper)) << upper << true;
    QTest::newRow("in a folder") << "/src/cmd/main." + e << true;
    QTest::newRow(qPrintable("main." + e + ".bak")) << "main." + e + ".bak" << false;
    QTest::newRow(qPrintable(e)) << e << false;
    QTest::newRow(qPrintable("dir." + e + "/file")) << "dir." + e + "/file" << false;
    QTest::newRow(qPrintable("dir." + e + "\\file")) << "dir." + e + "\\file" << false;
    QTest::newRow("main.") << "main." << false;
    QTest::newRow(qPrintable("main." + e + "x")) << "main." + e + "x" << false;
    QTest::newRow(qPrintable("main." + otherExtension)) << "main." + otherExtension << false;
}

// Installs the built plug-in of that name into a new kit and starts it.
inline void StartKit(std::unique_ptr<CPluginTestKit> &kit, const QString &plugin)
{
    kit = std::make_unique<CPluginTestKit>();
    QVERIFY(kit->IsValid());
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + "/Plugins/lib" + plugin + ".so";
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(kit->InstallPlugin(library));
    QVERIFY(kit->Start());
}

// The file type and the factory of that name agree on the name.
inline void FileTypeClaims(CPluginTestKit &kit, const wchar_t *factoryName, TE::PluginLib::CLanguageFileType &type,
                           const QString &name, bool yes)
{
    QCOMPARE(type.IsFileOfType(name.toStdWString()), yes);
    CTesselDoc document;
    document.SetTitleString(name.toStdWString());
    TE::SyntaxParser::GRFactoryPtr factory = kit.Parser()->GetDocManager()->FindFactory(factoryName);
    QVERIFY(factory);
    QCOMPARE(factory->IsMyDocument(&document), yes);
    QCOMPARE(type.IsDocumentOfType(&document), yes ? 1 : 0);
}

// The file type registered with the filter: its extension, language name and id, a copy
// with the same id, and the access violation for a document that is gone.
inline void RegisteredFileType(CPluginTestKit &kit, const wchar_t *filter, const wchar_t *extension,
                               const QString &language, const QString &id, const wchar_t *goneTitle)
{
    TE::SDK::IFileType *registered = nullptr;
    for (TE::SDK::IFileType *type : kit.App()->GetDocManager()->GetFileTypes()) {
        if (type->GetFilter() == filter)
            registered = type;
    }
    QVERIFY(registered);
    QCOMPARE(registered->GetExtensions(), std::vector<std::wstring>{extension});
    QCOMPARE(QString::fromStdWString(registered->GetLanguageName()), language);
    auto *own = dynamic_cast<TE::PluginLib::CLanguageFileType *>(registered);
    QVERIFY(own);
    QCOMPARE(QString::fromStdWString(own->GetId()), id);
    TE::SDK::IFileType *copy = registered->CreateInstance(nullptr);
    QVERIFY(copy && copy != registered);
    const QString copyId = QString::fromStdWString(dynamic_cast<TE::PluginLib::CLanguageFileType *>(copy)->GetId());
    copy->Release();
    QCOMPARE(copyId, id);
    auto *gone = new CTesselDoc;
    gone->SetTitleString(goneTitle);
    gone->m_nValid = TE::Base::IBase::Dead;
    QVERIFY_EXCEPTION_THROWN(registered->IsDocumentOfType(gone), TE::Base::CAccessViolation);
    gone->m_nValid = TE::Base::IBase::Alive;
    delete gone;
}

// The regions of that full name share one colour and one font variable, each with its
// own binding pair: one saved colour changes all of them.
inline void BaseRegionsShareTheirVariables(TE::PluginLib::CLanguageComponent &plugin, TE::SDK::IASManager &prefs,
                                           const wchar_t *baseName, size_t count)
{
    std::set<TE::SDK::IPreferenceVariable *> colours;
    std::set<TE::SDK::IPreferenceVariable *> fonts;
    std::vector<TE::SyntaxParser::ISynRegion *> bases;
    for (const auto &binding : plugin.GetColorBindings()) {
        if (binding.first->GetFullName() == baseName) {
            colours.insert(binding.second);
            bases.push_back(binding.first);
        }
    }
    for (const auto &binding : plugin.GetFontBindings()) {
        if (binding.first->GetFullName() == baseName)
            fonts.insert(binding.second);
    }
    QCOMPARE(bases.size(), count);
    QCOMPARE(std::set<TE::SyntaxParser::ISynRegion *>(bases.begin(), bases.end()).size(), count);
    QCOMPARE(colours.size(), size_t(1));
    QCOMPARE(fonts.size(), size_t(1));
    TE::SDK::IPreferenceVariable *base = *colours.begin();
    QVERIFY(base == prefs.FindVariable(baseName));
    TE::SDK::SPrefColor colors = base->GetColor();
    const int old = colors.nFirst;
    colors.nFirst = 0x654321;
    base->SetColor(colors);
    prefs.SaveAll();
    for (TE::SyntaxParser::ISynRegion *region : bases)
        QCOMPARE(region->GetStyle().nFirst, 0x654321);
    colors.nFirst = old;
    base->SetColor(colors);
    prefs.SaveAll();
}

// The factory's base name; no parser for the refused names (nothing added); for its own
// name the reader, then a parser.
inline void EmbeddedParsers(CPluginTestKit &kit, const wchar_t *name, const QString &baseName, const wchar_t *text,
                            std::initializer_list<const wchar_t *> refused)
{
    TE::SyntaxParser::GRFactoryPtr factory = kit.Parser()->GetDocManager()->FindFactory(name);
    QVERIFY(factory);
    QCOMPARE(QString::fromStdWString(factory->GetBaseName()), baseName);
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(text);
    for (const wchar_t *other : refused) {
        CPlainStorage storage;
        QVERIFY(!factory->CreateEmbeddedParser(&storage, reader, other));
        QVERIFY(storage.components.empty());
    }
    CPlainStorage storage;
    QVERIFY(factory->CreateEmbeddedParser(&storage, reader, name));
    QCOMPARE(storage.components.size(), size_t(2));
    QCOMPARE(storage.components[0], TE::SyntaxParser::GRDocumentStorage::ComponentPtr(reader));
    QCOMPARE(QString::fromStdWString(storage.components[1]->GetComponentName()), QStringLiteral("IParser"));
}

// The parsed document keeps reader, parser and colouriser in this order and reports
// the language, also at the point.
inline void DocumentComponents(CPluginTestKit &kit, CTesselDoc *document, const QString &language,
                               const TE::Base::CTextPoint &at)
{
    TE::SyntaxParser::GRDocumentPtr parsed = kit.Parsed(document);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetLanguage()), language);
    auto *grDocument = dynamic_cast<TE::SyntaxParser::CGRDocument *>(parsed.get());
    QVERIFY(grDocument);
    QStringList order;
    for (const auto &component : grDocument->Components()) {
        const QString name = QString::fromStdWString(component->GetComponentName());
        if (name == QLatin1String("IReader") || name == QLatin1String("IParser") || name == QLatin1String("CColorizer"))
            order << name;
    }
    QCOMPARE(order, (QStringList{"IReader", "IParser", "CColorizer"}));
    TE::SyntaxParser::IGRLanguagePart *part = parsed->GetLanguageAt(at);
    QVERIFY(part);
    QCOMPARE(QString::fromStdWString(part->GetName()), language);
}

} // namespace LanguageChecks

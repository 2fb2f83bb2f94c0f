// The Morwen plug-in in-process through the plug-in test kit, on the real parser, editor
// buffer, help manager and project model: its row, switching as one table (stored state
// and the row -> library, row, current library, what is saved), the "Morwen" sub-menu,
// which files open as Blade documents (whether the plug-in is on or not), the embedded
// parser, the code areas and languages of a Blade document as it is typed in, the marks
// of unmatched brackets and the pair highlight.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "App/tests/kit/PlainStorage.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/ICodeArea.h"
#include "Lib/GRBase/reader.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using TE::Base::CTextPoint;
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

namespace {

const QString kOff = QStringLiteral("; ; none.css");

} // namespace

class tst_Morwen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void row();
    void switching_data();
    void switching();
    void pluginsManagerRow();
    void menu();
    void titles_data();
    void titles();
    void embeddedParser();
    void areasAndLanguages();
    void unmatchedBracketMarked();
    void pairs_data();
    void pairs();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // "libraries on; rows on; current library".
    QString State() const
    {
        return QStringLiteral("%1; %2; %3")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(),
                 QString::fromStdWString(Kit()->Project()->GetCurrentLibrary()));
    }
    TE::SyntaxParser::ILanguageKeeper *Keeper(CTesselDoc *document) const
    {
        return Kit()->Parsed(document)->GetLanguageKeeper();
    }
    // "x,y-x,y" per range of the document's Blade area.
    QString Areas(CTesselDoc *document) const
    {
        TE::SyntaxParser::ICodeArea *area = Keeper(document)->GetCodeArea(L"Blade");
        if (!area)
            return QStringLiteral("none");
        QStringList out;
        for (const TE::SyntaxParser::SCodeRange &range : area->GetRanges())
            out << QStringLiteral("%1,%2-%3,%4")
                       .arg(range.m_ptStart.x)
                       .arg(range.m_ptStart.y)
                       .arg(range.m_ptEnd.x)
                       .arg(range.m_ptEnd.y);
        return out.join(QLatin1Char(' '));
    }
    std::uint32_t Back(CTesselDoc *document, const CTextPoint &at) const
    {
        return CFrameworkPluginFixture::BackAt(document, at);
    }
    std::uint32_t InvalidBack() const { return m_fixture.InvalidCodeBack(); }

    CFrameworkPluginFixture m_fixture;
};

void tst_Morwen::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libMorwen.so"), L"Morwen", L"Morwen", {L"Morwen"}, QString()}),
             qPrintable(m_fixture.Error()));
    QVERIFY(InvalidBack() != 0);
}

void tst_Morwen::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_Morwen::init()
{
    Kit()->Project()->SetCurrentLibrary(L"none.css");
}

void tst_Morwen::cleanup()
{
    m_fixture.Reset();
}

void tst_Morwen::row()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CMorwenComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             QStringList{QStringLiteral("Morwen: Autocomplete for Morwen Framework. Code highlighting for Blade")});
    QVERIFY(icons);
    QCOMPARE(State(), kOff);
}

void tst_Morwen::switching_data()
{
    // The stored text loaded first ("-": nothing loaded, the plug-in off).
    QTest::addColumn<QString>("stored");
    // Blank-separated: "on", "off" (the row).
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    // What a shut-down stores afterwards.
    QTest::addColumn<QString>("saved");

    const QString on = QStringLiteral("Morwen; Morwen; bootstrap.css");
    QTest::newRow("stored active") << "active" << "" << on << "active";
    QTest::newRow("stored Active") << "Active" << "" << kOff << "none";
    QTest::newRow("stored none") << "none" << "" << kOff << "none";
    QTest::newRow("stored empty") << "" << "" << kOff << "none";
    QTest::newRow("stored nothing") << "-" << "" << kOff << "none";
    QTest::newRow("row on") << "-" << "on" << on << "active";
    // Each Activate switches once: twice is as before.
    QTest::newRow("row twice") << "-" << "on on" << QStringLiteral("; ; bootstrap.css") << "none";
    // Off leaves the current library as it is.
    QTest::newRow("row off") << "active" << "off" << QStringLiteral("; ; bootstrap.css") << "none";
}

void tst_Morwen::switching()
{
    QFETCH(QString, stored);
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    QCOMPARE(State(), kOff);
    if (stored != QLatin1String("-")) {
        m_fixture.SetStored(stored);
        Plugin()->LoadState();
    }
    m_fixture.SetStored(QStringLiteral("untouched"));
    // The Plugins Manager asks for the other state; the argument is not what counts.
    for (int i = events.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(); i > 0; --i)
        Row()->Activate(!Row()->IsActive());
    QCOMPARE(State(), state);
    QCOMPARE(m_fixture.Stored(), QStringLiteral("untouched"));
    QCOMPARE(m_fixture.SavedState(), saved);
}

void tst_Morwen::pluginsManagerRow()
{
    QCOMPARE(m_fixture.ClickTwiceInManager(QStringLiteral("Morwen"), [this] { return State(); }),
             (QStringList{QStringLiteral(" | ; ; none.css"), QStringLiteral("Morwen | Morwen; Morwen; bootstrap.css"),
                          QStringLiteral(" | ; ; bootstrap.css")}));
}

void tst_Morwen::menu()
{
    QMenu *plugins = m_fixture.FillMenus();
    QVERIFY(plugins);
    QAction *entry = CFrameworkPluginFixture::Entry(plugins, QStringLiteral("Morwen"));
    QMenu *morwen = entry ? entry->menu() : nullptr;
    QVERIFY2(morwen, qPrintable(CFrameworkPluginFixture::EntryTexts(plugins).join(QLatin1Char(','))));
    QCOMPARE(CFrameworkPluginFixture::EntryTexts(morwen),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.morwen-php.org"), QStringLiteral("|")}));
}

void tst_Morwen::titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("blade");
    QTest::newRow("view.blade.php") << "view.blade.php" << false << true;
    QTest::newRow("view.blade.php, on") << "view.blade.php" << true << true;
    QTest::newRow("view.blade.php.bak") << "view.blade.php.bak" << false << true;
    QTest::newRow("x.blade.php.txt") << "x.blade.php.txt" << false << true;
    QTest::newRow("view.BLADE.php") << "view.BLADE.php" << false << false;
    QTest::newRow("view.blade.phtml") << "view.blade.phtml" << false << false;
    QTest::newRow("view.php") << "view.php" << true << false;
}

void tst_Morwen::titles()
{
    QFETCH(QString, name);
    QFETCH(bool, on);
    QFETCH(bool, blade);
    if (on)
        Row()->Activate(true);
    CTesselDoc *document = Kit()->Open(name, QStringLiteral("<p>{{ $a }}</p>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
    QCOMPARE(parsed->GetLanguage() == L"Blade", blade);
    QCOMPARE(int(parsed->GetComponents(L"CBladeSemanticParser").size()), blade ? 1 : 0);
    if (blade) {
        QCOMPARE(int(parsed->GetComponents(L"CBladeCodeValidator").size()), 1);
        // Its HTML and PHP are those of any PHP file.
        QVERIFY(!parsed->GetComponents(L"CBladeSemanticParser").empty());
    }
    Kit()->Close(document);
}

void tst_Morwen::embeddedParser()
{
    const TE::SyntaxParser::GRFactoryPtr factory = Kit()->Parser()->GetDocManager()->FindFactory(L"Blade");
    QVERIFY(factory);
    QCOMPARE(factory->GetBaseName(), std::wstring(L"PHPGRDocFactory"));
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>();
    CPlainStorage refused;
    QVERIFY(!factory->CreateEmbeddedParser(&refused, reader, L"blade"));
    QVERIFY(refused.components.empty());
    CPlainStorage made;
    QVERIFY(factory->CreateEmbeddedParser(&made, reader, L"Blade"));
    QCOMPARE(int(made.components.size()), 2);
}

void tst_Morwen::areasAndLanguages()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("areas.blade.php"),
                                       QStringLiteral("<p>{{ $a }}</p>\n@if($b)<?php $c; ?>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(Areas(document), QStringLiteral("5,0-9,0 4,1-6,1"));
    TE::SyntaxParser::ILanguageKeeper *keeper = Keeper(document);
    QCOMPARE(keeper->GetLanguageAt(CTextPoint(6, 0)), std::wstring(L"Blade"));
    QCOMPARE(keeper->GetLanguageAt(CTextPoint(1, 0)), std::wstring(L"HTML"));
    QCOMPARE(keeper->GetLanguageAt(CTextPoint(14, 1)), std::wstring(L"PHP"));
    // Typing inside the echo: the ranges follow.
    Kit()->Type(document, CTextPoint(7, 0), QStringLiteral(" + $dd"));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(Areas(document), QStringLiteral("5,0-15,0 4,1-6,1"));
    Kit()->Close(document);
}

void tst_Morwen::unmatchedBracketMarked()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("marks.blade.php"), QStringLiteral("<p>@if(($a)</p>\n<b>x</b>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    // The inner "(" has no partner (the outer one is the directive's): one of them is
    // marked, the text after it is not.
    QTRY_VERIFY(Back(document, CTextPoint(6, 0)) == InvalidBack() || Back(document, CTextPoint(7, 0)) == InvalidBack());
    QVERIFY(Back(document, CTextPoint(8, 0)) != InvalidBack());
    QVERIFY(Back(document, CTextPoint(2, 0)) != InvalidBack());
    // Closing it pairs both: painted back after the change.
    Kit()->Type(document, CTextPoint(11, 0), QStringLiteral(")"));
    Kit()->RunPendingPass(document);
    QTRY_VERIFY(Back(document, CTextPoint(6, 0)) != InvalidBack() && Back(document, CTextPoint(7, 0)) != InvalidBack());
    Kit()->Close(document);
}

void tst_Morwen::pairs_data()
{
    QTest::addColumn<CTextPoint>("at");
    QTest::addColumn<QString>("pair");
    // "<p>@if(($a))</p>": the directive's brackets at 6 and 11, the inner ones at 7 and 10.
    QTest::newRow("on the directive's opener") << CTextPoint(6, 0) << "6,0-7,0 11,0-12,0";
    QTest::newRow("on the inner opener") << CTextPoint(7, 0) << "7,0-8,0 10,0-11,0";
    QTest::newRow("outside Blade") << CTextPoint(0, 1) << "";
}

void tst_Morwen::pairs()
{
    QFETCH(CTextPoint, at);
    QFETCH(QString, pair);
    CTesselDoc *document = Kit()->Open(QStringLiteral("pairs.blade.php"), QStringLiteral("<p>@if(($a))</p>\nplain\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(m_fixture.LastHighlights(document, at), pair);
    Kit()->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_Morwen)
#include "tst_morwen.moc"

// What the Blade semantic parser reads from a whole-document pass of the parse driver
// (code areas, variable names), and the keyword file's reading.

#include "BladeKeywords.h"
#include "BladeRegions.h"
#include "BladeSemanticParser.h"
#include "BladeStatesSystem.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"

#include <QTemporaryDir>

#include <algorithm>
#include <QtTest>

using namespace TE::SyntaxParser;
using namespace TE::Morwen;
using TE::Base::CTextPoint;

namespace {

// Each case parses one short text through SParsed, which joins a parse driver, the Blade states
// system and the semantic parser, then reads back what the semantic parser collected. The states
// system and the semantic parser are given this one region set, built on first use and outliving
// each SParsed. The keyword cases need no driver: they hand a file path to ReadBladeKeywords and
// compare the words that come out.
CBladeRegionSet &Regions()
{
    static CBladeRegionSet regions;
    return regions;
}

struct SParsed
{
    CParseDriver driver;
    CBladeSemanticParser semantic{Regions()};

    // The languages, the states system and the handler are in place before SetText, since the
    // tests read the results with no further call after it.
    explicit SParsed(const QString &text)
    {
        InstallWebLanguages(driver);
        driver.SetStatesSystem(new CBladeStatesSystem(Regions(), nullptr));
        driver.AddRegionHandler(&semantic);
        driver.SetText(text.toStdWString());
    }
    // Members die in reverse order, semantic before driver, so the handler is taken out first and
    // the driver is not left pointing at a dead object.
    ~SParsed() { driver.RemoveRegionHandler(&semantic); }
};

} // namespace

class TestBladeModel : public QObject
{
    Q_OBJECT

private slots:
    void codeAreas_data();
    void codeAreas();
    void variableNames();
    void keywordFile_data();
    void keywordFile();
    void shippedKeywords();
};

void TestBladeModel::codeAreas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    // Ranges read "x,y" from start to end, the end exclusive: in "<p>{{ $a }}</p>" the echo's
    // inside, blanks included, runs from 5 to 9. The figure after the slash is 0 just for the echo
    // that is not closed.
    QTest::newRow("echo and directive") << QStringLiteral("<p>{{ $a }}</p>\n@if($b)x")
                                        << QStringLiteral("5,0-9,0/1 4,1-6,1/1");
    QTest::newRow("escaped echo") << QStringLiteral("{{{ $a }}}") << QStringLiteral("3,0-7,0/1");
    QTest::newRow("echo open at the end") << QStringLiteral("{{ $a + 1") << QStringLiteral("2,0-9,0/0");
    QTest::newRow("comment: no area") << QStringLiteral("{{-- $a --}}") << QString();
    QTest::newRow("directive without arguments") << QStringLiteral("@endif x") << QString();
}

void TestBladeModel::codeAreas()
{
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    SParsed parsed(text);
    QCOMPARE(ParserTest::AreaRanges(parsed.semantic.GetCodeArea()), ranges);
}

void TestBladeModel::variableNames()
{
    // $user occurs twice but is one entry of the set. Names come without the dollar sign, and
    // neither the member "name" nor $php from the PHP block is among them.
    SParsed parsed(QStringLiteral("{{ $user }} @if($id) {{ $user->name }}\n<?php $php; ?>"));
    QCOMPARE(parsed.semantic.GetVariableNames(), (std::set<std::wstring>{L"id", L"user"}));
}

void TestBladeModel::keywordFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("one without a name")
        << QByteArray("<root><keyword name=\"if\"/><keyword/><keyword name=\"endif\"/></root>")
        << QStringList{QStringLiteral("if"), QStringLiteral("endif")};
    QTest::newRow("other elements") << QByteArray("<root><word name=\"x\"/><keyword name=\"yield\" a=\"1\"/></root>")
                                    << QStringList{QStringLiteral("yield")};
    QTest::newRow("broken") << QByteArray("<root><keyword name=") << QStringList();
    QTest::newRow("missing") << QByteArray() << QStringList();
}

void TestBladeModel::keywordFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keywords);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("blade.xml"));
    // Empty content writes no file, which makes the "missing" row.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::vector<std::wstring> out;
    // The QFile above went out of scope, so its content is flushed and closed before this reads
    // it.
    ReadBladeKeywords(path.toStdWString(), out);
    QStringList read;
    for (const std::wstring &word : out)
        read << QString::fromStdWString(word);
    QCOMPARE(read, keywords);
}

void TestBladeModel::shippedKeywords()
{
    std::vector<std::wstring> out;
    ReadBladeKeywords(QStringLiteral(MORWEN_DATA_DIR "/blade.xml").toStdWString(), out);
    for (const wchar_t *word : {L"if", L"elseif", L"else", L"endif", L"foreach", L"endforeach", L"for", L"endfor",
                                L"while", L"section", L"endsection", L"yield", L"extends", L"include"})
        QVERIFY2(std::find(out.begin(), out.end(), word) != out.end(), qPrintable(QString::fromWCharArray(word)));
    // A set drops repeats, so equal sizes mean that the shipped file lists no keyword twice.
    QCOMPARE(std::set<std::wstring>(out.begin(), out.end()).size(), out.size());
}

QTEST_GUILESS_MAIN(TestBladeModel)
#include "tst_blademodel.moc"

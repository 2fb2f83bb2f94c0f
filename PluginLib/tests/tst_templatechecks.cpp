// The layer's pieces for template languages on a real editor buffer, with no plug-in:
// a published code area painted on its style's background under the regions' text
// colours and painted back when it shrinks; the bracket validator and pair highlighter
// over a bracket parser (PHP's bracket kinds stand in for a plug-in's regions).

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/SynRegion.h"
#include "PluginLib/Language/BracketChecks.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using TE::CTextPoint;

class tst_TemplateChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void codeAreaPainted();
    void bracketChecks();

private:
    TE::Editor::SDocCharData Char(CTesselDoc *document, int x, int y) const
    {
        return document->GetBuffer()->GetCharData(x, y);
    }

    std::unique_ptr<CPluginTestKit> m_pKit;
};

void tst_TemplateChecks::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
    // No plug-in to load: Start answers false, the documents work all the same.
    m_pKit->Start();
}

void tst_TemplateChecks::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_TemplateChecks::codeAreaPainted()
{
    CTesselDoc *document
        = m_pKit->Open(QStringLiteral("area.html"), QStringLiteral("<p>abc def</p>\n"));
    QVERIFY(document && m_pKit->Parsed(document));
    m_pKit->RunPendingPass(document);
    const std::uint32_t htmlText = Char(document, 1, 0).m_nColor;
    const std::uint32_t textBack = Char(document, 4, 0).m_nBkColor;
    TE::SyntaxParser::SSynStyle style;
    style.nFirst = 0x000000;
    style.nSecond = 0x123456;
    style.nFlags = 0;
    TE::SyntaxParser::CSynRegion source(L"Tpl:Area", style);
    TE::SyntaxParser::CCodeArea area;
    area.SetStyleSource(&source);
    // "<p>a" and "def" ("bc " between them stays out).
    area.OpenRange(CTextPoint(0, 0), CTextPoint(4, 0));
    area.OpenRange(CTextPoint(7, 0), CTextPoint(10, 0));
    m_pKit->Parsed(document)->GetLanguageKeeper()->PublishCodeArea(L"Tpl", &area);
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(Char(document, 1, 0).m_nBkColor, std::uint32_t(0x123456));
    QCOMPARE(Char(document, 1, 0).m_nColor, htmlText);
    QCOMPARE(Char(document, 3, 0).m_nBkColor, std::uint32_t(0x123456));
    QCOMPARE(Char(document, 4, 0).m_nBkColor, textBack);
    QCOMPARE(Char(document, 9, 0).m_nBkColor, std::uint32_t(0x123456));
    QVERIFY(Char(document, 10, 0).m_nBkColor != 0x123456);
    // The area shrinks: what left it gets its regions' colours back.
    area.m_aRanges.pop_back();
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(Char(document, 1, 0).m_nBkColor, std::uint32_t(0x123456));
    QCOMPARE(Char(document, 9, 0).m_nBkColor, textBack);
    m_pKit->Parsed(document)->GetLanguageKeeper()->PublishCodeArea(L"Tpl", nullptr);
    m_pKit->Parsed(document)->Parse(1);
    // Withdrawn: nothing keeps the background.
    QVERIFY(Char(document, 1, 0).m_nBkColor != 0x123456);
    QVERIFY(Char(document, 3, 0).m_nBkColor != 0x123456);
    m_pKit->Close(document);

    // Blanks of PHP lie in no region: only painting back takes the background away.
    CTesselDoc *php
        = m_pKit->Open(QStringLiteral("area.php"), QStringLiteral("<?php $a = 1;   ?>\n"));
    QVERIFY(php && m_pKit->Parsed(php));
    m_pKit->RunPendingPass(php);
    const std::uint32_t blankBack = Char(php, 14, 0).m_nBkColor;
    QVERIFY(blankBack != 0x123456);
    area.Clear();
    area.OpenRange(CTextPoint(13, 0), CTextPoint(16, 0));
    m_pKit->Parsed(php)->GetLanguageKeeper()->PublishCodeArea(L"Tpl", &area);
    m_pKit->Parsed(php)->Parse(1);
    QCOMPARE(Char(php, 14, 0).m_nBkColor, std::uint32_t(0x123456));
    area.Clear();
    m_pKit->Parsed(php)->Parse(1);
    QCOMPARE(Char(php, 14, 0).m_nBkColor, blankBack);
    m_pKit->Close(php);
}

void tst_TemplateChecks::bracketChecks()
{
    const QString text = QStringLiteral("<?php f(a] (b);\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("brackets.php"), text);
    QVERIFY(document && m_pKit->Parsed(document));
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    TE::SyntaxParser::IStatesRegistry *registry = m_pKit->Parser()->GetStatesRegistry();
    TE::PluginLib::SBracketTraits traits;
    traits.language = L"Tpl";
    traits.parserName = L"TplBracketParser";
    traits.validatorName = L"CTplCodeValidator";
    const std::vector<TE::SyntaxParser::ISynRegion *> open{
        registry->GetPhpKind(TE::SyntaxParser::IStatesRegistry::Open)};
    const std::vector<TE::SyntaxParser::ISynRegion *> close{
        registry->GetPhpKind(TE::SyntaxParser::IStatesRegistry::Close)};
    const auto validator
        = TE::PluginLib::InstallBracketChecks(m_pKit->App(), parsed.get(), traits, open, close);
    QVERIFY(validator);
    QCOMPARE(int(parsed->GetComponents(L"CTplCodeValidator").size()), 1);
    // Installed again: the document keeps its one validator.
    QCOMPARE(TE::PluginLib::InstallBracketChecks(m_pKit->App(), parsed.get(), traits, open, close),
             validator);
    QCOMPARE(int(parsed->GetComponents(L"CTplCodeValidator").size()), 1);
    validator->RecheckAll();
    // "(" of f and "]": marked; the pair (b) is not.
    QStringList marks;
    for (const TE::PluginLib::SInvalidMark &mark : validator->GetMarks())
        marks << QStringLiteral("%1-%2").arg(mark.start.x).arg(mark.end.x);
    QCOMPARE(marks, (QStringList{QStringLiteral("7-8"), QStringLiteral("9-10")}));
    TE::PluginLib::CBracketPairHighlighter matched(parsed.get(), L"Tpl");
    TE::PluginLib::CBracketPairHighlighter any(parsed.get(), L"Tpl", false);
    QCOMPARE(int(matched.GetHighlights(CTextPoint(12, 0)).size()), 2);
    QVERIFY(matched.GetHighlights(CTextPoint(8, 0)).empty());
    // Without the matched test the lone "(" answers, its close range empty.
    const auto lone = any.GetHighlights(CTextPoint(8, 0));
    QCOMPARE(int(lone.size()), 2);
    QCOMPARE(lone[0].start.x, 7);
    QVERIFY(lone[1].IsEmpty());
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_TemplateChecks)
#include "tst_templatechecks.moc"

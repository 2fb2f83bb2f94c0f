// The linked files of a markup document (STN_INCLUDE items), which are read from its
// tags while no semantic tree is built, are the items the built tree holds: the same
// names, places, ranks and order, for written cases and for generated markup; kinds a
// markup tree never holds are as empty before the tree is built as after.
#include "Interface/IGRSemanticTree.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"

#include <QRandomGenerator>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;

namespace {

// Each call gives a new document whose first parse is already done. The language has to be
// installed before the text is set and parsed, so the loop comes first; it stops at the first
// built-in row of that name, and a name that matches no row installs nothing.
boost::shared_ptr<CGRDocument> Parsed(const QString &text, const std::wstring &language)
{
    auto document = boost::make_shared<CGRDocument>(nullptr, L"test");
    for (const SBuiltInLanguage &builtIn : BuiltInLanguages()) {
        if (language == builtIn.language) {
            builtIn.install(document->GetDriver());
            break;
        }
    }
    document->SetSourceText(text.toStdWString());
    document->Parse(1);
    return document;
}

QStringList Described(const std::vector<SSemanticItem> &items)
{
    QStringList out;
    for (const SSemanticItem &item : items)
        out << QStringLiteral("%1 %2:%3-%4:%5 r%6 k%7 %8")
                   .arg(QString::fromStdWString(item.m_sName))
                   .arg(item.m_ptStart.y)
                   .arg(item.m_ptStart.x)
                   .arg(item.m_ptEnd.y)
                   .arg(item.m_ptEnd.x)
                   .arg(item.m_nRank)
                   .arg(item.m_nKind)
                   .arg(item.m_pRegion ? QStringLiteral("region") : QString());
    return out;
}

// The includes asked before any tree is built, then after the tree was built; the
// document's items of all its areas (GetItems) both ways too.
void Compare(const QString &text, const std::wstring &factory, const std::wstring &language)
{
    auto document = Parsed(text, factory);
    IGRSemanticTree *semantic = document->GetSemanticTree();
    // A failed check returns from Compare alone and the calling test runs on, which is why
    // generatedMarkup asks currentTestFailed() after each call.
    QVERIFY(semantic);
    // Kinds a markup tree never holds (the style sheets' among them), and the links.
    // The last builds the tree.
    const int kinds[]
        = {STN_INCLUDE, STN_EMPTY, -1, CSS_SELECTOR, CSS_SELECTOR_TEXT, 99, STN_TAG_ATTR_VALUE};
    std::vector<std::vector<SSemanticItem>> early;
    // The order of the kinds matters: the one that builds the tree has to stay last. Moved
    // forward, it would make the later kinds be answered from a built tree in both rounds, and
    // their comparison would prove nothing.
    for (int kind : kinds) {
        early.emplace_back();
        semantic->GetLanguageItems(language, early.back(), 0, kind);
        early.emplace_back();
        semantic->GetItems(early.back(), 0, kind);
    }
    // The copy itself is not read. Asking for it makes sure that the second round of questions
    // meets a built tree.
    CSemanticTree tree;
    semantic->CopyLanguageTree(language, tree);
    // The answers lie in pairs, GetLanguageItems then GetItems for each kind, so seven kinds give
    // 14 lists. This loop must ask in the same order as the first one for `at` to stay in step.
    size_t at = 0;
    for (int kind : kinds) {
        std::vector<SSemanticItem> built;
        semantic->GetLanguageItems(language, built, 0, kind);
        QCOMPARE(Described(early[at++]), Described(built));
        std::vector<SSemanticItem> builtAll;
        semantic->GetItems(builtAll, 0, kind);
        QCOMPARE(Described(early[at++]), Described(builtAll));
    }
}

} // namespace

class tst_IncludeItems : public QObject
{
    Q_OBJECT

private slots:
    void writtenCases_data();
    void writtenCases();
    void generatedMarkup();
};

void tst_IncludeItems::writtenCases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("factory");
    QTest::addColumn<QString>("language");
    // The number of links expected, or -1 where only the agreement before and after the tree is
    // checked.
    QTest::addColumn<int>("count");

    const QString php = QStringLiteral("PHP");
    const QString html = QStringLiteral("HTML");
    // The three are a.css, b.js and the upper-case, unquoted c.css; the sources of an image and of
    // an anchor do not count.
    QTest::newRow("links and scripts") << QStringLiteral(
        "<html><head><link rel=stylesheet href=\"a.css\">\n<script src='b.js'></script>"
        "<LINK HREF=c.css></head><body><img src=\"no.png\"><a href=\"no.css\">x</a></body></html>")
                                       << php << html << 3;
    QTest::newRow("nested, implied ends") << QStringLiteral(
        "<ul><li><link href=a.css><ul><li><script src=b.js></script></ul><link href=c.css></ul>"
        "<p><script src=d.js></script><p><link href=e.css></b></p>")
                                          << php << html << 5;
    // Four linking attributes on three tags, one of them empty and one without a value, give two
    // items.
    QTest::newRow("empty and missing values")
        << QStringLiteral("<link href=\"\"><link href><script src=\"x.js\" src=\"y.js\">") << php
        << html << 2;
    QTest::newRow("incomplete start tag at the end")
        << QStringLiteral("<div><link href=\"a.css\"\n<script src=\"b.js\"") << php << html << -1;
    QTest::newRow("end tag without its start")
        << QStringLiteral("</div><link href=a.css></span><script src=b.js>") << php << html << 2;
    QTest::newRow("markup in PHP") << QStringLiteral(
        "<?php echo 1; ?>\n<link href=\"<?php echo $a; ?>.css\">\n<?php if ($x) { ?>"
        "<script src=\"s.js\"></script><?php } ?>")
                                   << php << html << -1;
    QTest::newRow("XML document") << QStringLiteral(
        "<r><link href=\"a.css\"/><script src=\"b.js\"/></r>")
                                  << QStringLiteral("XML") << QStringLiteral("XML") << -1;
    // The tag stands inside a PHP string, so it is no markup and gives no item.
    QTest::newRow("no markup") << QStringLiteral("<?php $a = '<link href=a.css>';") << php << html
                               << 0;
    QTest::newRow("style sheet in the page")
        << QStringLiteral("<style>.a, #b { color: red }</style><link href=a.css>") << php << html
        << 1;
}

void tst_IncludeItems::writtenCases()
{
    QFETCH(QString, text);
    QFETCH(QString, factory);
    QFETCH(QString, language);
    QFETCH(int, count);
    Compare(text, factory.toStdWString(), language.toStdWString());
    if (count >= 0) {
        // Compare keeps its document to itself, so the text is parsed again. The links are the
        // first thing asked of this document, so the count is checked on the list made without a
        // tree.
        auto document = Parsed(text, factory.toStdWString());
        std::vector<SSemanticItem> items;
        document->GetSemanticTree()->GetLanguageItems(
            language.toStdWString(), items, 0, STN_INCLUDE);
        QVERIFY2(int(items.size()) == count, qPrintable(Described(items).join(QLatin1Char('|'))));
    }
}

// The seed is fixed, so each run tests the same 400 texts of 1 to 30 pieces.
void tst_IncludeItems::generatedMarkup()
{
    // Tags that nest, close, stay open or are cut off, with and without the linking
    // attributes, on one line or several.
    const QStringList pieces{QStringLiteral("<div>"),
                             QStringLiteral("</div>"),
                             QStringLiteral("<ul>"),
                             QStringLiteral("<li>"),
                             QStringLiteral("</ul>"),
                             QStringLiteral("<p>"),
                             QStringLiteral("</p>"),
                             QStringLiteral("</b>"),
                             QStringLiteral("<link rel=stylesheet href=\"s%1.css\">"),
                             QStringLiteral("<script src='j%1.js'></script>"),
                             QStringLiteral("<script src=j%1.js>"),
                             QStringLiteral("<img src=\"i%1.png\" alt>"),
                             QStringLiteral("<link href=\"\">"),
                             QStringLiteral("<br/>"),
                             QStringLiteral("text %1 "),
                             QStringLiteral("\n"),
                             QStringLiteral("<!-- <link href=c.css> -->"),
                             QStringLiteral("<link href=\"open%1.css\"")};
    QRandomGenerator random(60);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = 1 + int(random.bounded(30));
        for (int i = 0; i < length; ++i) {
            QString piece = pieces[int(random.bounded(pieces.size()))];
            // Only pieces with a place marker take the index, which keeps names within a text
            // apart: the script piece drawn at i = 4 links to j4.js.
            if (piece.contains(QLatin1String("%1")))
                piece = piece.arg(i);
            text += piece;
        }
        Compare(text, L"PHP", L"HTML");
        // The comparison shows only the item lists, so the markup that made them differ is printed
        // here, and the first failing text ends the test.
        if (QTest::currentTestFailed()) {
            qWarning("%s", qPrintable(text));
            return;
        }
    }
}

QTEST_GUILESS_MAIN(tst_IncludeItems)
#include "tst_includeitems.moc"

// Twig completion in the plug-in test kit, on the real parser, editor buffer and project
// model: what the handler lists at the caret (filters after "|", the project's variables
// for the file, keywords, functions), what the items write into the view, and the
// project value "twigtemplate" through opening and closing projects, checked with
// xmllint.

#include "TwigXmlChecks.h"

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"

#include <QtTest>

using TE::Base::CTextPoint;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;

namespace {

// Variables b and a declared for index.twig over two files; nothing for other.twig.
const char kDeclared[] = "<twigtemplate>\n<template name=\"index.twig\">\n<file name=\"b.php\">\n"
                         "<var tname=\"b\" pname=\"pb\"/>\n</file>\n<file name=\"z.php\">\n"
                         "<var tname=\"a\" pname=\"pa\"/>\n</file>\n</template>\n</twigtemplate>";

} // namespace

class tst_TwigAC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void contexts_data();
    void contexts();
    void barOpensFilters();
    void itemsGroupAndType();
    void filterReplacesWordOneUndo();
    void functionParentheses_data();
    void functionParentheses();
    void hyphenatedWord();
    void selectionEitherWay();
    void valueKeptThroughClose_data();
    void valueKeptThroughClose();
    void secondProjectWithoutValue();
    void noValueWritesSkeleton();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // A project folder holding index.twig and other.twig, and a project file whose
    // "twigtemplate" element is value (none when empty).
    QString ProjectWith(const QString &value)
    {
        const QString folder = m_fixture.Folder({QStringLiteral("index.twig=<p></p>\n"),
                                                 QStringLiteral("other.twig=<p></p>\n")});
        const QString name = QFileInfo(folder).fileName();
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".tepprj"));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"%1\">\n<settings/>\n%2\n"
                                  "</project>\n")
                       .arg(name, value)
                       .toUtf8());
        return folder;
    }
    QString ProjectFile(const QString &folder) const
    {
        return folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".tepprj");
    }
    // The file of the open project with the text, active, the caret where "^" stood.
    CTesselDoc *Template(const QString &name, const QString &text, CTextPoint *caret)
    {
        return Kit()->OpenWithCaret(m_sProject + QLatin1Char('/') + name, text, caret);
    }
    TE::SyntaxParser::ACHandlerPtr Twig(CTesselDoc *document) const
    {
        return Kit()->CompletionHandler(document, L"CTwigSemanticACHandler");
    }
    // What the Twig handler lists at the caret; "<declined>" when it does not serve it.
    QStringList Listed(CTesselDoc *document, const CTextPoint &caret, ACItems *out = nullptr) const
    {
        const TE::SyntaxParser::ACHandlerPtr handler = Twig(document);
        if (!handler)
            return {QStringLiteral("<no handler>")};
        if (!handler->FillItems(caret.x, caret.y))
            return {QStringLiteral("<declined>")};
        ACItems items;
        handler->GetItems(items, caret.x, caret.y);
        if (out)
            *out = items;
        QStringList texts;
        for (const ACItemPtr &item : items)
            texts << QString::fromStdWString(item->GetText());
        return texts;
    }
    // The variables index.twig is offered in the open project.
    QStringList OfferedVariables()
    {
        CTextPoint caret;
        CTesselDoc *document = Template(QStringLiteral("index.twig"), QStringLiteral("{{ ^ }}\n"), &caret);
        if (!document)
            return {QStringLiteral("<not opened>")};
        QStringList listed = Listed(document, caret);
        Kit()->Close(document);
        return listed.mid(0, listed.size() - m_keywords.size() - m_functions.size());
    }
    bool Reopen(const QString &folder)
    {
        if (Kit()->Project()->IsProjectOpen())
            Kit()->CloseProject();
        m_sProject = folder;
        // The parser loads the project's data on the event loop's next turn.
        bool loaded = false;
        boost::signals2::scoped_connection start
            = Kit()->Parser()->GetSymbolStore()->sigLoad.connect([&loaded] { loaded = true; });
        return Kit()->OpenProject(folder) && QTest::qWaitFor([&loaded] { return loaded; }, 60000);
    }

    CFrameworkPluginFixture m_fixture;
    QString m_sProject;
    QStringList m_keywords;
    QStringList m_filters;
    QStringList m_functions;
};

void tst_TwigAC::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libTwig.so"), L"Twig Plugin", L"Twig", {}, QString()}),
             qPrintable(m_fixture.Error()));
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(m_fixture.Handler(0)->IsActive());
    m_keywords = DataNames(QStringLiteral("keyword"));
    m_filters = DataNames(QStringLiteral("filter"));
    m_functions = DataNames(QStringLiteral("builtinf"));
    QVERIFY(m_keywords.size() > 10 && m_filters.contains(QStringLiteral("upper"))
            && m_functions.contains(QStringLiteral("range")));
    QVERIFY(Reopen(ProjectWith(QString::fromLatin1(kDeclared))));
}

void tst_TwigAC::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_TwigAC::contexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // "filters", "vars keywords functions" ... or "<declined>".
    QTest::addColumn<QString>("listed");
    QTest::newRow("right after the bar") << "other.twig" << "{{ user|^" << "filters";
    QTest::newRow("a word after the bar") << "other.twig" << "{{ user|up^ }}" << "filters";
    QTest::newRow("a blank after the bar") << "other.twig" << "{{ user| up^ }}" << "keywords functions";
    QTest::newRow("bar in a statement") << "index.twig" << "{% for x in xs|so^ %}" << "filters";
    QTest::newRow("plain HTML") << "index.twig" << "<p>x^</p>" << "<declined>";
    QTest::newRow("variables declared for the file") << "index.twig" << "{{ ^ }}" << "a b keywords functions";
    QTest::newRow("in a word, variables") << "index.twig" << "<p>{{ us^er }}</p>" << "a b keywords functions";
    QTest::newRow("file without an entry") << "other.twig" << "{{ ^ }}" << "keywords functions";
    QTest::newRow("bar on the line before") << "other.twig" << "{{ x|\n^ }}" << "keywords functions";
    // The code area holds its delimiters: the text's first position is in it.
    QTest::newRow("caret at the text's start") << "other.twig" << "^{{ x }}" << "keywords functions";
    QTest::newRow("bar at the text's start") << "other.twig" << "^|{{ x }}" << "<declined>";
    QTest::newRow("caret at the text's end") << "index.twig" << "{{ x|^" << "filters";
}

void tst_TwigAC::contexts()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, listed);
    CTextPoint caret;
    CTesselDoc *document = Template(file, text, &caret);
    QVERIFY(document);
    QStringList expected;
    for (const QString &part : listed.split(QLatin1Char(' '))) {
        if (part == QLatin1String("filters"))
            expected << m_filters;
        else if (part == QLatin1String("keywords"))
            expected << m_keywords;
        else if (part == QLatin1String("functions"))
            expected << m_functions;
        else
            expected << part;
    }
    QCOMPARE(Listed(document, caret), expected);
    Kit()->Close(document);
}

// Typing "|" after a name in an output tag asks for the list, which holds the filters.
void tst_TwigAC::barOpensFilters()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("other.twig"), QStringLiteral("{{ user^ }}\n"), &caret);
    QVERIFY(document);
    QVERIFY(Twig(document)->IsTriggerChar(L"|"));
    QVERIFY(!Twig(document)->IsTriggerChar(L"a"));
    Kit()->Type(document, caret, QStringLiteral("|"));
    Kit()->RunPendingPass(document);
    const CTextPoint after(caret.x + 1, caret.y);
    QCOMPARE(Kit()->CompletionTexts(document, after, L"|"), m_filters);
    Kit()->Close(document);
}

void tst_TwigAC::itemsGroupAndType()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("index.twig"), QStringLiteral("{{ ^ }}\n"), &caret);
    QVERIFY(document);
    ACItems items;
    Listed(document, caret, &items);
    QCOMPARE(int(items.size()), 2 + m_keywords.size() + m_functions.size());
    const ACItemPtr keyword = items.at(2);
    QCOMPARE(QString::fromStdWString(keyword->GetGroup()), QStringLiteral("Twig"));
    QCOMPARE(QString::fromStdWString(keyword->GetType()), QString());
    QVERIFY(!keyword->GetIcon().isNull());
    const ACItemPtr function = items.back();
    QCOMPARE(QString::fromStdWString(function->GetType()), QStringLiteral("Function"));
    QCOMPARE(QString::fromStdWString(function->GetText()), m_functions.last());
    QVERIFY(function->IsEqual(function) && !function->IsEqual(keyword));
    Kit()->Close(document);
}

void tst_TwigAC::filterReplacesWordOneUndo()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("other.twig"), QStringLiteral("{{ user|up^ }}\n"), &caret);
    QVERIFY(document);
    QString chosen;
    CTextPoint after;
    QCOMPARE(Kit()->ChooseThenUndo(document, caret, QStringLiteral("upper"), &chosen, &after),
             QStringLiteral("{{ user|up }}\n"));
    QCOMPARE(chosen, QStringLiteral("{{ user|upper }}\n"));
    QCOMPARE(after, CTextPoint(13, 0));
    Kit()->Close(document);
}

void tst_TwigAC::functionParentheses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("before a parenthesis") << "{{ ran^(1, 5) }}" << "{{ range(1, 5) }}" << 8;
    QTest::newRow("word runs to the parenthesis") << "{{ r^an(1) }}" << "{{ range(1) }}" << 8;
    QTest::newRow("elsewhere") << "{{ ran^ }}" << "{{ range() }}" << 10;
    QTest::newRow("at the text's end") << "{{ ran^" << "{{ range()" << 10;
    QTest::newRow("blank before the parenthesis") << "{{ ran^ (1) }}" << "{{ range() (1) }}" << 10;
}

void tst_TwigAC::functionParentheses()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(int, caretAfter);
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("other.twig"), text, &caret);
    QVERIFY(document);
    QVERIFY(Kit()->ChooseItem(document, caret, QStringLiteral("range")));
    QCOMPARE(Kit()->Text(document), result);
    QCOMPARE(Kit()->View(document)->GetPositioning()->GetCaret()->GetDocCaret(), CTextPoint(caretAfter, 0));
    Kit()->Close(document);
}

void tst_TwigAC::hyphenatedWord()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("other.twig"), QStringLiteral("{{ foo-ba^r }}\n"), &caret);
    QVERIFY(document);
    QVERIFY(Kit()->ChooseItem(document, caret, QStringLiteral("block")));
    QCOMPARE(Kit()->Text(document), QStringLiteral("{{ block }}\n"));
    Kit()->Close(document);
}

// A selection made from right to left is replaced as the same range.
void tst_TwigAC::selectionEitherWay()
{
    QStringList results;
    for (bool backwards : {false, true}) {
        CTextPoint caret;
        CTesselDoc *document = Template(QStringLiteral("other.twig"), QStringLiteral("{{ a^bc def }}\n"), &caret);
        QVERIFY(document);
        ACItems items;
        Listed(document, caret, &items);
        ACItemPtr block;
        for (const ACItemPtr &item : items) {
            if (item->GetText() == L"block")
                block = item;
        }
        QVERIFY(block);
        const CTextPoint from(4, 0);
        const CTextPoint to(9, 0);
        Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(backwards ? to : from,
                                                                             backwards ? from : to);
        block->Complete();
        results << Kit()->Text(document);
        Kit()->Close(document);
    }
    QCOMPARE(results.value(0), QStringLiteral("{{ block }}\n"));
    QCOMPARE(results.value(1), results.value(0));
}

void tst_TwigAC::valueKeptThroughClose_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("offered");
    QTest::newRow("variables of two files") << kDeclared << "a b";
    QTest::newRow("names with quote, ampersand, less-than")
        << "<twigtemplate><template name=\"index.twig\"><file name=\"a&amp;&lt;.php\">"
           "<var tname=\"q&quot;&amp;&lt;x\" pname=\"&quot;\"/><var tname=\"t\" pname=\"a&amp;b\"/></file>"
           "<file name=\"b.php\"/></template><template name=\"x&quot;.twig\"/></twigtemplate>"
        << "q\"&<x t";
    QTest::newRow("text among the elements")
        << "<twigtemplate>stray text<template name=\"index.twig\"><file name=\"a.php\"><var tname=\"v\" pname=\"p\"/>"
           "</file></template></twigtemplate>"
        << "v";
    QTest::newRow("var before any file")
        << "<twigtemplate><template name=\"index.twig\"><var tname=\"lost\" pname=\"l\"/><file name=\"a.php\">"
           "<var tname=\"v\" pname=\"p\"/></file></template></twigtemplate>"
        << "v";
}

// The list read when the project opens is offered, the project file keeps the element
// through the close (as canonical XML, well-formed for xmllint), and the next opening
// offers the same again.
void tst_TwigAC::valueKeptThroughClose()
{
    QFETCH(QString, value);
    QFETCH(QString, offered);
    const QString folder = ProjectWith(value);
    const QString before = Element(ProjectFile(folder));
    QVERIFY2(!before.startsWith(QLatin1String("<none>")), qPrintable(before));
    QVERIFY(Reopen(folder));
    QCOMPARE(OfferedVariables().join(QLatin1Char(' ')), offered);
    Kit()->CloseProject();
    bool ok = false;
    const QString report = XmlLint({QStringLiteral("--noout"), ProjectFile(folder)}, &ok);
    QVERIFY2(ok, qPrintable(report));
    QCOMPARE(Element(ProjectFile(folder)), before);
    QVERIFY(Reopen(folder));
    QCOMPARE(OfferedVariables().join(QLatin1Char(' ')), offered);
    Kit()->CloseProject();
    QCOMPARE(Element(ProjectFile(folder)), before);
}

// A project without the value after one with variables offers none of them, and its
// file does not get them at the close; nor does a template opened between the two.
void tst_TwigAC::secondProjectWithoutValue()
{
    QVERIFY(Reopen(ProjectWith(QString::fromLatin1(kDeclared))));
    QCOMPARE(OfferedVariables(), QStringList({"a", "b"}));
    // Closed: the list goes with the project.
    Kit()->CloseProject();
    QCOMPARE(OfferedVariables(), QStringList());
    const QString second = ProjectWith(QString());
    QVERIFY(Reopen(second));
    QCOMPARE(OfferedVariables(), QStringList());
    Kit()->CloseProject();
    QCOMPARE(Element(ProjectFile(second)), QStringLiteral("<twigtemplate></twigtemplate>"));
}

// Nothing stored: the close writes the empty list, and the parser is told so at the load.
void tst_TwigAC::noValueWritesSkeleton()
{
    const QString folder = ProjectWith(QString());
    QVERIFY(Reopen(folder));
    QCOMPARE(Kit()->Parser()->GetSymbolStore()->sigQueryFullParse(std::wstring()), 1);
    std::wstring written;
    // The text handed to the project model at the save, before it keeps it its own way.
    Kit()->Parser()->GetSymbolStore()->sigSave();
    written = Kit()->Project()->GetValue(L"twigtemplate");
    QVERIFY(written == L"<twigtemplate/>" || written == L"<twigtemplate>\n</twigtemplate>");
    Kit()->CloseProject();
    QCOMPARE(Element(ProjectFile(folder)), QStringLiteral("<twigtemplate></twigtemplate>"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_TwigAC)
#include "tst_twigac.moc"

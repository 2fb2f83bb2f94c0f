// The colour settings of the preferences manager: colour groups in declaration order,
// group captions, sample texts read from sample files, and the one initialisation of
// the scheme manager after start-up.

#include "Components/TEPreferences/PreferenceVariable.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Lib/XML/XMLParser.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace TE::SDK;

namespace {

using SSession = SPrefSession<>;

// Comparing names instead of pointers makes a failed comparison readable.
QStringList Names(const std::vector<IPreferenceVariable *> &variables)
{
    QStringList names;
    for (IPreferenceVariable *variable : variables)
        names << Q(variable->GetName());
    return names;
}

// One line per run: "<item>|<text>|<colour found>|<font found>".
QStringList Runs(const std::vector<CSampleRun> &runs)
{
    QStringList out;
    for (const CSampleRun &run : runs) {
        // "-" marks a run whose item has no variable. Where one was found its own name is printed,
        // so the spelling is the variable's and not the sample file's.
        const QString item = run.pColor ? Q(run.pColor->GetName()) : QStringLiteral("-");
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(item, Q(run.sText))
                   .arg(run.pColor ? 1 : 0)
                   .arg(run.pFont ? 1 : 0);
    }
    return out;
}

} // namespace

// Each test opens a session of its own on a fresh settings folder, so variables declared by one
// test are unknown to the next.
class tst_colorsettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colourPageCollectsGroupsInDeclarationOrder();
    void groupCaption_data();
    void groupCaption();
    void unescapeXmlEntities_data();
    void unescapeXmlEntities();
    void registerColors_data();
    void registerColors();
    void secondSampleReplacesFirst();
    void unopenableSampleThrowsAndStoresNothing();
    void initRunsOnceAfterStartUp();
    void pageDropsOrResetsEdits();

private:
    QString WriteSample(const QString &name, const QString &vars);

    CSettingsFolder m_dir;
};

void tst_colorsettings::init()
{
    QVERIFY(m_dir.Renew());
}

void tst_colorsettings::cleanup()
{
    m_dir.Drop();
}

// Wraps the given var elements in an XML header and a root element, and returns the path. An empty
// path means that the file could not be opened. The text is on disk when the caller gets the path,
// because the QFile is closed on leaving the function.
QString tst_colorsettings::WriteSample(const QString &name, const QString &vars)
{
    const QString path = m_dir.FilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n");
    file.write(vars.toUtf8());
    file.write("\n</root>\n");
    return path;
}

// Groups are ordered by their first variable, and variables by declaration within their group.
// Declaring Editor, PHP, Editor gives two groups, with "Line numbers" joining the first, while the
// flat list of colour variables keeps the order of the calls.
void tst_colorsettings::colourPageCollectsGroupsInDeclarationOrder()
{
    SSession session(m_dir.File());
    QVERIFY(session.manager->GetColorSettings());
    CColorTab *page = session.Page();
    QVERIFY(page);
    // The page is the manager's first page, under the name the dialog files it by.
    QCOMPARE(session.manager->GetTabs().front(), static_cast<IPreferenceTab *>(page));
    QCOMPARE(Q(page->GetName()), QStringLiteral("Editor/Colors"));

    // The pointers are kept because the groups below are compared by identity, not by name.
    IPreferenceVariable *background = session.manager->AddColorVariable(L"Background", L"Editor", Color(0, 0xFFFFFF, 1), 1);
    IPreferenceVariable *text = session.manager->AddColorVariable(L"Text", L"PHP", Color(0, 0, 2), 3);
    IPreferenceVariable *numbers = session.manager->AddColorVariable(L"Line numbers", L"Editor", Color(5, 6, 0), 3);
    // Declaring again and a plain variable with a colour-like name add nothing.
    QCOMPARE(session.manager->AddColorVariable(L"Background", L"Editor", Color(1, 1, 0), 3), background);
    session.manager->AddVariable(L"Editor:Not a colour");

    // A reference, not a copy: the third group added further down is seen through it.
    const std::vector<CColorGroup> &groups = page->GetGroups();
    QCOMPARE(int(groups.size()), 2);
    QCOMPARE(Q(groups[0].sName), QStringLiteral("Editor"));
    // Until a caption is set, the group's name serves as its caption.
    QCOMPARE(Q(groups[0].sCaption), QStringLiteral("Editor"));
    QCOMPARE(groups[0].aVariables, (std::vector<IPreferenceVariable *>{background, numbers}));
    QCOMPARE(Q(groups[1].sName), QStringLiteral("PHP"));
    QCOMPARE(groups[1].aVariables, (std::vector<IPreferenceVariable *>{text}));
    // Copied into a vector of the type Names() takes, whatever container the settings use.
    QCOMPARE(Names(std::vector<IPreferenceVariable *>(session.Settings()->GetColorVariables().begin(),
                                                      session.Settings()->GetColorVariables().end())),
             (QStringList{"Editor:Background", "PHP:Text", "Editor:Line numbers"}));

    // Group names compare exactly: another case is another group.
    session.manager->AddColorVariable(L"Other", L"editor", Color(0, 0, 0), 3);
    QCOMPARE(int(groups.size()), 3);
    QCOMPARE(Q(groups[2].sName), QStringLiteral("editor"));
}

// A caption can be given only to a group that exists, and a group comes into being with its first
// variable. The rows differ in the order of the two calls and in the name used; where the caption
// finds no group, "JS" remains.
void tst_colorsettings::groupCaption_data()
{
    QTest::addColumn<bool>("captionFirst");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");

    QTest::newRow("after the first variable") << false << "JS" << "JavaScript";
    QTest::newRow("before any variable is lost") << true << "JS" << "JS";
    QTest::newRow("another case changes nothing") << false << "js" << "JS";
    QTest::newRow("unknown group changes nothing") << false << "CSS" << "JS";
}

void tst_colorsettings::groupCaption()
{
    QFETCH(bool, captionFirst);
    QFETCH(QString, group);
    QFETCH(QString, expected);

    SSession session(m_dir.File());
    IColorSettings *settings = session.manager->GetColorSettings();
    if (captionFirst)
        settings->SetGroupCaption(group.toStdWString(), L"JavaScript");
    session.manager->AddColorVariable(L"Keyword", L"JS", Color(1, 0, 2), 3);
    if (!captionFirst)
        settings->SetGroupCaption(group.toStdWString(), L"JavaScript");
    // A later variable of the group keeps the caption.
    session.manager->AddColorVariable(L"String", L"JS", Color(2, 0, 2), 3);

    const std::vector<CColorGroup> &groups = session.Page()->GetGroups();
    QCOMPARE(int(groups.size()), 1);
    QCOMPARE(Q(groups[0].sCaption), expected);
    // The caption changes what is shown; the name, by which later variables find the group, stays
    // "JS".
    QCOMPARE(Q(groups[0].sName), QStringLiteral("JS"));
}

// For lt, gt, quot and apos a doubly escaped entity is undone completely in one call. An escaped
// ampersand is undone by one level and the result is not looked at again, so "&amp;amp;" gives
// "&amp;" and not a bare ampersand.
void tst_colorsettings::unescapeXmlEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("&amp;lt; ends as <") << "&amp;lt;" << "<";
    QTest::newRow("&amp;gt; ends as >") << "&amp;gt;" << ">";
    QTest::newRow("&amp;quot; ends as a quote") << "&amp;quot;" << "\"";
    QTest::newRow("each entity once") << "&lt;a href=&quot;x&quot;&gt;&apos;" << "<a href=\"x\">'";
    QTest::newRow("&amp;amp; keeps one level") << "&amp;amp;" << "&amp;";
    QTest::newRow("&amp;apos; runs before &apos;") << "&amp;apos;" << "'";
    // An ampersand that starts no known entity must pass through, as sample code may contain one.
    QTest::newRow("a lone ampersand stays") << "a & b &c" << "a & b &c";
    QTest::newRow("empty") << "" << "";
}

void tst_colorsettings::unescapeXmlEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Q(CColorTab::UnescapeXmlEntities(text.toStdWString())), expected);
}

// The expected lines have the form that Runs() writes. An item is looked up as group, colon and
// name, so "Keyword" in the group PHP means the variable "PHP:Keyword", with "PHP:Keyword_fnt" for
// its font.
void tst_colorsettings::registerColors_data()
{
    QTest::addColumn<QString>("vars");
    QTest::addColumn<QStringList>("expected");

    // "$$$" stands for a line break and "===" for a space in the sample files.
    QTest::newRow("line break and space")
        << "<var name=\"Keyword\">a$$$b===c</var>"
        << QStringList{"PHP:Keyword|a\nb c|1|1"};
    // Two decodings follow each other. The XML parser turns "&amp;amp;lt;x&amp;lt;" into
    // "&amp;lt;x&lt;", and UnescapeXmlEntities() turns that into "<x<".
    QTest::newRow("query text &amp;lt; ends as <")
        << "<var name=\"Keyword\">&amp;amp;lt;x&amp;lt;</var>"
        << QStringList{"PHP:Keyword|<x<|1|1"};
    QTest::newRow("CDATA text")
        << "<var name=\"Keyword\"><![CDATA[<?php]]></var>"
        << QStringList{"PHP:Keyword|<?php|1|1"};
    // A run without a variable is kept, with its text, since leaving it out would tear a hole in
    // the sample. "String" has a colour but no font variable, hence 1 and 0.
    QTest::newRow("file order, repeated items, missing variables")
        << "<var name=\"Keyword\">if</var><var name=\"Nothing\">x</var>"
           "<var name=\"String\">'s'</var><var name=\"Keyword\">else</var>"
        << QStringList{"PHP:Keyword|if|1|1", "-|x|0|0", "PHP:String|'s'|1|0",
                       "PHP:Keyword|else|1|1"};
    // Item names are more lenient than group names, which compare exactly.
    QTest::newRow("item names compare without regard to case")
        << "<var name=\"KEYWORD\">if</var>"
        << QStringList{"PHP:Keyword|if|1|1"};
    // Names and texts pair by position; the longer list's rest is dropped.
    QTest::newRow("a var without a name")
        << "<var name=\"Keyword\">if</var><var>orphan</var>"
        << QStringList{"PHP:Keyword|if|1|1"};
    // The group still gets an entry in the samples, with no runs in it; registerColors() checks
    // for one sample in every row.
    QTest::newRow("no vars") << "" << QStringList{};
}

// The variables are declared before the sample is registered, because the runs point to them.
void tst_colorsettings::registerColors()
{
    QFETCH(QString, vars);
    QFETCH(QStringList, expected);

    SSession session(m_dir.File());
    session.manager->AddColorVariable(L"Keyword", L"PHP", Color(1, 0, 2), 3);
    // Only Keyword gets a font variable, so the last column tells the two items apart.
    session.manager->AddVariable(L"PHP:Keyword_fnt")->SetInt(1, 1, 0);
    session.manager->AddColorVariable(L"String", L"PHP", Color(2, 0, 2), 3);

    const QString path = WriteSample(QStringLiteral("cp_php.xml"), vars);
    QVERIFY(!path.isEmpty());
    session.manager->GetColorSettings()->RegisterColors(L"PHP", path.toStdWString());

    const auto &samples = session.Page()->GetSamples();
    QCOMPARE(int(samples.size()), 1);
    QVERIFY(samples.count(L"PHP"));
    QCOMPARE(Runs(samples.at(L"PHP")), expected);
}

// Registering a group again replaces its runs as a whole. The two runs "one" and "two" give way to
// the single "three", and the sample of CSS, registered in between, is not affected.
void tst_colorsettings::secondSampleReplacesFirst()
{
    SSession session(m_dir.File());
    session.manager->AddColorVariable(L"Keyword", L"PHP", Color(1, 0, 2), 3);
    IColorSettings *settings = session.manager->GetColorSettings();
    settings->RegisterColors(L"PHP", WriteSample(QStringLiteral("one.xml"), QStringLiteral("<var name=\"Keyword\">one</var><var name=\"Keyword\">two</var>")).toStdWString());
    settings->RegisterColors(L"CSS", WriteSample(QStringLiteral("css.xml"), QStringLiteral("<var name=\"Code\">a</var>")).toStdWString());
    settings->RegisterColors(L"PHP", WriteSample(QStringLiteral("two.xml"), QStringLiteral("<var name=\"Keyword\">three</var>")).toStdWString());

    const auto &samples = session.Page()->GetSamples();
    QCOMPARE(int(samples.size()), 2);
    QCOMPARE(Runs(samples.at(L"PHP")), QStringList{"PHP:Keyword|three|1|0"});
    // A group's sample needs no variable of the group.
    QCOMPARE(Runs(samples.at(L"CSS")), QStringList{"-|a|0|0"});
}

// The file must be opened before anything stored is changed. If the old sample were cleared first,
// a failed second registration would lose it.
void tst_colorsettings::unopenableSampleThrowsAndStoresNothing()
{
    SSession session(m_dir.File());
    session.manager->AddColorVariable(L"Keyword", L"PHP", Color(1, 0, 2), 3);
    IColorSettings *settings = session.manager->GetColorSettings();
    settings->RegisterColors(L"PHP", WriteSample(QStringLiteral("good.xml"), QStringLiteral("<var name=\"Keyword\">kept</var>")).toStdWString());

    const std::wstring missing = m_dir.FilePath(QStringLiteral("missing/cp_php.xml")).toStdWString();
    // PHP has a sample that must survive, SQL has none and must not get an empty entry. The count
    // of one below covers the second case.
    for (const wchar_t *group : {L"PHP", L"SQL"}) {
        // A flag and a catch block instead of the exception macro, because the error's text is
        // checked as well.
        bool thrown = false;
        try {
            settings->RegisterColors(group, missing);
        } catch (const TE::XML::CXmlError &error) {
            thrown = true;
            QVERIFY2(Q(error.GetText()).contains(QStringLiteral("Cannot open xml file")), qPrintable(Q(error.GetText())));
        }
        QVERIFY(thrown);
    }
    const auto &samples = session.Page()->GetSamples();
    QCOMPARE(int(samples.size()), 1);
    QCOMPARE(Runs(samples.at(L"PHP")), QStringList{"PHP:Keyword|kept|1|0"});
}

// The scheme manager gets its application and its list of variables from InitColorSchemes(), so
// variables should be declared before that call. Until then the count is 0 and there is no
// application.
void tst_colorsettings::initRunsOnceAfterStartUp()
{
    SSession session(m_dir.File());
    CCSManager &schemes = session.Settings()->GetSchemeManager();
    IPreferenceVariable *back = session.manager->AddColorVariable(L"Background", L"Editor", Color(0, 0xFFFFFF, 1), 1);
    IPreferenceVariable *keyword = session.manager->AddColorVariable(L"Keyword", L"PHP", Color(1, 0, 2), 3);
    QCOMPARE(schemes.GetInitCount(), 0);
    QVERIFY(!schemes.GetApplication());

    session.manager->InitColorSchemes();
    QCOMPARE(schemes.GetInitCount(), 1);
    QCOMPARE(schemes.GetApplication(), static_cast<IApplication *>(&session.host));
    QCOMPARE(schemes.GetColorVariables(), (std::vector<IPreferenceVariable *>{back, keyword}));

    // Declared later: shown on the page, but the schemes keep the list they started with.
    IPreferenceVariable *late = session.manager->AddColorVariable(L"Late", L"PHP", Color(3, 0, 2), 3);
    // A second call does nothing: the count stays at 1, and the list is not renewed to take in
    // "Late".
    session.manager->InitColorSchemes();
    QCOMPARE(schemes.GetInitCount(), 1);
    QCOMPARE(schemes.GetColorVariables(), (std::vector<IPreferenceVariable *>{back, keyword}));
    // The page does follow later declarations; the last group, PHP, now holds both variables.
    QCOMPARE(session.Page()->GetGroups().back().aVariables,
             (std::vector<IPreferenceVariable *>{keyword, late}));
}

// A variable has a declared, a current and an edit value, here 1, 7 and 9. Cancel() sets the edit
// value back to the current 7, and RestoreDefaults() sets it to the declared 1. Neither touches
// the current value, so the defaults are not in force yet.
void tst_colorsettings::pageDropsOrResetsEdits()
{
    SSession session(m_dir.File());
    IPreferenceVariable *keyword = session.manager->AddColorVariable(L"Keyword", L"PHP", Color(1, 0, 2), 3);
    keyword->SetColor(Color(7, 0, 2));
    // The last argument 1 limits the change to the edit value; the current one stays 7.
    keyword->SetColor(Color(9, 0, 2), 0, 1);
    IPreferenceTab *page = session.Page();

    page->Cancel();
    QCOMPARE(keyword->GetColor(1), Color(7, 0, 2));
    QCOMPARE(keyword->GetColor(), Color(7, 0, 2));

    page->RestoreDefaults();
    QCOMPARE(keyword->GetColor(1), Color(1, 0, 2));
    QCOMPARE(keyword->GetColor(), Color(7, 0, 2));

    // The page takes no generic rows.
    QCOMPARE(page->AddGroup(0, -1), -1);
    // The two refusals differ: AddGroup() answers -1, while AddItem() throws.
    QVERIFY_EXCEPTION_THROWN(page->AddItem(QRect(), L"x", 1), TE::Base::CNotImplementedYetError);
}

// Starts a QCoreApplication, so the tests run without a display; none of them may create a widget.
QTEST_GUILESS_MAIN(tst_colorsettings)
#include "tst_colorsettings.moc"

// The colours of the built-in languages: their colour and font preferences with group
// captions and sample files, region kinds that take those colours when a parse makes
// them, and re-colouring of existing kinds after the preferences change.

#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/LanguageColors.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StyleLanguages.h"
#include "Outside/Parser/WebLanguages.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>
#include <set>

using namespace TE::SDK;
using namespace TE::SyntaxParser;

namespace {

// The program's folder: Data/ beside the executable (the tests live next to bin/).
QString BinDir()
{
    // The environment variable wins when it is set and not empty. Otherwise the folder is found
    // from the executable, which needs the application object: a test in /x/tests looks in
    // /x/tests/../bin.
    const QString dir = qEnvironmentVariable("TESSEL_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : dir;
}

// The sample files are read from the program's Data/ folder.
class CColorHost final : public CPrefHost
{
public:
    std::wstring GetAppPath() override
    {
        // The path ends with a slash, so a relative name can be put straight after it.
        return (BinDir() + QLatin1Char('/')).toStdWString();
    }
};

using SSession = SPrefSession<CColorHost>;

// The web languages with the systems kept, as the parser component holds them.
struct SWebDriver
{
    // The same pointers go to the driver and into `systems`, in the order HTML, PHP, CSS, JS. HTML
    // has to stay first, because parsedKindCarriesThePreference takes its tag kind from
    // systems.front().
    SWebDriver()
    {
        for (CLangSystem *system : std::initializer_list<CLangSystem *>{
                 new CHtmlStatesSystem, new CPhpStatesSystem, NewCssSystem(),
                 new CJsStatesSystem}) {
            driver.SetStatesSystem(system);
            systems.push_back(system);
        }
    }
    // Recolours the kinds that already exist, without a new parse; reloadRecoloursExistingKinds
    // calls it from its change handler.
    void ApplyColors()
    {
        for (CLangSystem *system : systems)
            system->ApplyColors();
    }
    // The kind of the first region of that name.
    // A kind the parse made that paints with the colours of that name.
    ISynRegion *Find(const QString &fullName) const
    {
        // Works on the regions of the text last set, so SetText has to come first. Regions without
        // a kind are passed over, and a null result means that nothing in the text paints with
        // that name, which callers check before they use the pointer.
        for (const SRegion &region : driver.GetRegions()) {
            if (region.m_pKind && Q(CLangSystem::ColourNameOf(region.m_pKind)) == fullName)
                return region.m_pKind;
        }
        return nullptr;
    }

    CParseDriver driver;
    std::vector<CLangSystem *> systems;
};

// One page with markup, a style sheet, a script and PHP, the last with both quote styles, a
// heredoc, three comment forms and a short echo tag, so that a single parse gives many different
// kinds for everyKindAParseMakesIsDeclared.
const wchar_t kMixed[] = L"<!DOCTYPE html>\n"
                         "<!-- note -->\n"
                         "<div class=\"a\" id='b' hidden>text &amp; more\n"
                         "<style>\n.a { width: 10px; color: \"x\"; /* c */ } @media print {}\n</style>\n"
                         "<script>\nvar s = 'a' + \"b\" + 42; // js\n/* block */ if (s) { return; }\n</script>\n"
                         "<?php\n$v = 'one' . \"two $x\" . 3.5; // c\n# hash\n/* multi */\n"
                         "$h = <<<EOT\nbody\nEOT;\nif ($v) { echo 42; }\n?>\n"
                         "<p>text <?= $v ?> more</p>\n</div>\n";

} // namespace

class tst_languagecolors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so colours stored by one row
    // cannot reach the next.
    void init();
    void cleanup();

    void declaresEveryLanguage_data();
    void declaresEveryLanguage();
    void everyKindAParseMakesIsDeclared_data();
    void everyKindAParseMakesIsDeclared();
    void parsedKindCarriesThePreference_data();
    void parsedKindCarriesThePreference();
    void withoutInstanceKindsTakeTheDefaults();
    void storedColoursWinOverDefaults();
    void reloadRecoloursExistingKinds();
    void currentIsTheLastLiveInstance();

private:
    // Sessions opened on the same File() share their stored settings; storedColoursWinOverDefaults
    // relies on that to read back in a second session what the first one wrote.
    CSettingsFolder m_dir;
};

void tst_languagecolors::init()
{
    QVERIFY(m_dir.Renew());
}

void tst_languagecolors::cleanup()
{
    m_dir.Drop();
}

void tst_languagecolors::declaresEveryLanguage_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sample");
    // The full list of a group's items, without the group prefix: a missing name fails the test
    // just as an additional one does. A new colour item therefore needs an entry here and a place
    // in the sample file.
    QTest::addColumn<QStringList>("kinds");

    QTest::newRow("HTML") << "HTML" << "HTML" << "cp_html.xml"
                          << QStringList{"Text", "Tag bracket", "Tag name", "Attribute name",
                                         "Attribute separator", "Attribute value", "Tag text",
                                         "Comment"};
    QTest::newRow("PHP") << "PHP" << "PHP" << "cp_php.xml"
                         << QStringList{"Code", "Block start", "Block end", "Keyword",
                                        "Variable sigil", "Variable", "String", "Number",
                                        "Comment"};
    QTest::newRow("CSS") << "CSS" << "CSS" << "cp_css.xml"
                         << QStringList{"Code", "Keyword", "String", "Number", "Comment", "Property", "Tag name",
                                        "Pseudo-state", "Sub-control"};
    QTest::newRow("JS") << "JS" << "JavaScript" << "cp_js.xml"
                        << QStringList{"Code", "Keyword", "String", "Number", "Comment"};
    QTest::newRow("JSON") << "JSON" << "JSON" << "cp_json.xml"
                          << QStringList{"Key", "String", "Number", "Keyword", "Punctuation"};
    QTest::newRow("XML") << "XML" << "XML" << "cp_xml.xml"
                         << QStringList{"Tag bracket", "Tag name", "Attribute name",
                                        "Attribute value", "Comment", "CDATA",
                                        "Processing instruction", "Entity", "Text", "Doctype"};
    QTest::newRow("SQL") << "SQL" << "SQL" << "cp_sql.xml"
                         << QStringList{"Keyword", "String", "Number", "Comment", "Identifier",
                                        "Operator", "Variable"};
    // Qt style sheets name classes where CSS names tags, so this list has "Class" in the place of
    // "Tag name".
    QTest::newRow("QSS") << "QSS" << "Qt style sheets" << "cp_qss.xml"
                         << QStringList{"Code", "Keyword", "String", "Number", "Comment", "Property", "Class",
                                        "Pseudo-state", "Sub-control"};
    QTest::newRow("SCSS") << "SCSS" << "SCSS" << "cp_scss.xml"
                          << QStringList{"Code", "Keyword", "String", "Number", "Comment", "Property",
                                         "Tag name", "Pseudo-state", "Sub-control", "Variable"};
    QTest::newRow("LESS") << "LESS" << "LESS" << "cp_less.xml"
                          << QStringList{"Code", "Keyword", "String", "Number", "Comment", "Property",
                                         "Tag name", "Pseudo-state", "Sub-control", "Variable"};
    QTest::newRow("TS") << "TS" << "TypeScript" << "cp_ts.xml"
                        << QStringList{"Code", "Keyword", "String", "Number", "Comment"};
    QTest::newRow("Python") << "Python" << "Python" << "cp_python.xml"
                            << QStringList{"Code", "Keyword", "String", "Number", "Comment", "Decorator"};
}

void tst_languagecolors::declaresEveryLanguage()
{
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(QString, sample);
    QFETCH(QStringList, kinds);

    // The sample ships in the program's Data folder.
    const QString samplePath = BinDir() + QStringLiteral("/Data/Colors/") + sample;
    // Checked first, so that a wrong program folder is reported with its path and not as a sample
    // that lacks items.
    QVERIFY2(QFileInfo::exists(samplePath), qPrintable(samplePath));

    SSession session(m_dir.File());
    CLanguageColors colors;
    // Declaring registers the variables with the session's host; the groups, variables and samples
    // read below come from this call.
    colors.Declare(&session.host);

    const CColorGroup *found = nullptr;
    for (const CColorGroup &known : session.Page()->GetGroups()) {
        if (Q(known.sName) == group)
            found = &known;
    }
    QVERIFY(found);
    QCOMPARE(Q(found->sCaption), caption);
    QStringList items;
    for (IPreferenceVariable *variable : found->aVariables) {
        const QString name = Q(variable->GetName());
        // Names have the form group:item. For "SQL:Keyword" the group and its colon take 4
        // characters, so mid(4) leaves "Keyword".
        QVERIFY(name.startsWith(group + QLatin1Char(':')));
        items << name.mid(group.size() + 1);
        QCOMPARE(variable->GetType(), int(IPreferenceVariable::TypeColor));
        // The page lets the user change both colours.
        QCOMPARE(variable->GetUserData(), 3);
        // The font lives in a second variable, named as the colour with "_fnt" added, such as
        // "SQL:Keyword_fnt".
        IPreferenceVariable *font = session.manager->FindVariable(variable->GetName() + L"_fnt");
        QVERIFY2(font, qPrintable(name));
        QCOMPARE(font->GetType(), int(IPreferenceVariable::TypeInt));
        // Font styles are flag bits, 1 for bold and 2 for italic among them; three bits give the
        // range 0 to 7.
        QVERIFY(font->GetInt() >= 0 && font->GetInt() <= 7);
    }
    QCOMPARE(std::set<QString>(items.begin(), items.end()), std::set<QString>(kinds.begin(), kinds.end()));
    // The sets above ignore repeats, so the sizes are compared too: Code, Code, String equals
    // Code, String as a set, but 3 items are not 2.
    QCOMPARE(items.size(), kinds.size());

    // The sample was read, shows every item at least once and names only declared ones.
    const auto &samples = session.Page()->GetSamples();
    // Needed before at(), which throws for a missing key.
    QVERIFY(samples.count(group.toStdWString()));
    QSet<QString> shown;
    for (const CSampleRun &run : samples.at(group.toStdWString())) {
        // Each run must know both of its variables; the colour's name is read two lines below, so
        // a null pointer has to stop the test here.
        QVERIFY2(run.pColor && run.pFont, qPrintable(Q(run.sText)));
        QVERIFY(!run.sText.empty());
        shown << Q(run.pColor->GetName()).mid(group.size() + 1);
    }
    QCOMPARE(shown, QSet<QString>(kinds.begin(), kinds.end()));
}

void tst_languagecolors::everyKindAParseMakesIsDeclared_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // The least number of different colour names the text has to give. Without it a parse that
    // made no regions would pass, since there would be no name to look up.
    QTest::addColumn<int>("atLeast");

    QTest::newRow("web") << "web" << QString::fromWCharArray(kMixed) << 20;
    QTest::newRow("JSON") << "JSON"
                          << "{\"a\": \"x\", \"n\": -1.5e3, \"t\": true, \"z\": null, \"l\": [1, 2]}"
                          << 5;
    // Eight of the ten items declared for XML are enough here; the JSON row above needs as many
    // names as its group declares, five.
    QTest::newRow("XML") << "XML"
                         << "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"v\">]>\n<!-- c -->\n"
                            "<r a=\"1\" b='2'>t &amp; &e; <![CDATA[x<y]]><e/></r>"
                         << 8;
    QTest::newRow("SQL") << "SQL"
                         << "-- c\n/* b */ SELECT a, `b` FROM t WHERE x >= 10 AND s = 'q' AND @v = 1;"
                         << 6;
    // The text is built to show each of the nine QSS items once or more: comment, class,
    // sub-control, pseudo-state, code, property, string, number and keyword. A sample that loses
    // one of them falls below the limit.
    QTest::newRow("QSS") << "QSS"
                         << "/* c */ QComboBox::drop-down:hover { qproperty-text: \"x\"; width: 2px; color: none; }"
                         << 9;
    QTest::newRow("SCSS") << "SCSS"
                          << "// c\n$a: 1px !default;\nnav a::before:hover { b: $a \"s\" none; }"
                          << 10;
    QTest::newRow("LESS") << "LESS"
                          << "// c\n@a: 1px;\nnav a::before:hover { b: @a \"s\" !important; }"
                          << 10;
    QTest::newRow("TS") << "TS" << "// c\nlet a = 'x' + 1;" << 5;
    QTest::newRow("Python") << "Python" << "# c\n@d\ndef f(): return 'x' + 1" << 6;
}

void tst_languagecolors::everyKindAParseMakesIsDeclared()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, atLeast);

    SSession session(m_dir.File());
    CLanguageColors colors;
    colors.Declare(&session.host);

    CParseDriver driver;
    // The web row goes through InstallWebLanguages, the other rows through the built-in language
    // of the same name.
    if (language == QLatin1String("web"))
        InstallWebLanguages(driver);
    for (const SBuiltInLanguage &row : BuiltInLanguages()) {
        if (language == QString::fromWCharArray(row.language))
            row.install(driver);
    }
    driver.SetText(text.toStdWString());
    std::set<QString> made;
    for (const SRegion &region : driver.GetRegions()) {
        // The colour name is asked for, not the kind's own name, because it decides which
        // preference the kind paints with. The set keeps each name once, however many regions have
        // it.
        if (region.m_pKind)
            made.insert(Q(CLangSystem::ColourNameOf(region.m_pKind)));
    }
    // On failure the message lists the names that were made, which shows what the text did not
    // give.
    QVERIFY2(int(made.size()) >= atLeast, qPrintable(QStringList(made.begin(), made.end()).join(QLatin1Char(','))));
    for (const QString &name : made) {
        QVERIFY2(session.manager->FindVariable(name.toStdWString()), qPrintable(name));
        QVERIFY2(session.manager->FindVariable((name + QStringLiteral("_fnt")).toStdWString()), qPrintable(name));
    }
}

void tst_languagecolors::parsedKindCarriesThePreference_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");

    QTest::newRow("PHP keyword") << "<?php if ($a) { echo 1; } ?>" << "PHP:Keyword";
    QTest::newRow("PHP string") << "<?php $a = 'x'; ?>" << "PHP:String";
    QTest::newRow("PHP comment") << "<?php // note\n?>" << "PHP:Comment";
    QTest::newRow("PHP number") << "<?php $a = 42; ?>" << "PHP:Number";
    QTest::newRow("JS string") << "<script>var a = \"x\";</script>" << "JS:String";
    QTest::newRow("JS keyword") << "<script>return;</script>" << "JS:Keyword";
    QTest::newRow("CSS comment") << "<style>/* c */ a {}</style>" << "CSS:Comment";
    QTest::newRow("CSS number") << "<style>a { width: 12px; }</style>" << "CSS:Number";
    QTest::newRow("HTML tag name") << "<div>x</div>" << "HTML:Tag name";
}

// Follows a changed preference into kinds made afterwards: the variables are set, Reload takes
// them over, and only then are the systems built and the text parsed. Existing kinds are the
// matter of reloadRecoloursExistingKinds.
void tst_languagecolors::parsedKindCarriesThePreference()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);

    SSession session(m_dir.File());
    CLanguageColors colors;
    colors.Declare(&session.host);
    IPreferenceVariable *color = session.manager->FindVariable(kind.toStdWString());
    IPreferenceVariable *font = session.manager->FindVariable((kind + QStringLiteral("_fnt")).toStdWString());
    QVERIFY(color && font);
    // The last argument holds the transparency flags; 0 makes both colours count, so both must
    // come back in the style as they were set.
    color->SetColor(Color(0x123456, 0xABCDEF, 0));
    font->SetInt(6);
    colors.Reload();

    SWebDriver web;
    web.driver.SetText(text.toStdWString());
    ISynRegion *made = web.Find(kind);
    QVERIFY2(made, qPrintable(kind));
    QCOMPARE(made->GetStyle().nFirst, 0x123456);
    QCOMPARE(made->GetStyle().nSecond, 0xABCDEF);
    QCOMPARE(made->GetFontStyle(), 6);
    // Another item keeps its own colours.
    if (kind != QLatin1String("HTML:Tag name")) {
        // The check is left out for the row that changes this very item. The kind is asked from
        // the system itself, so it is found even if the text has no tag.
        ISynRegion *tag = web.systems.front()->Kind(L"Tag name");
        QCOMPARE(tag->GetStyle().nFirst, 0x800000);
        // A transparent background paints nothing of its own.
        QCOMPARE(tag->GetStyle().nSecond, -1);
        QCOMPARE(tag->GetFontStyle(), 1);
    }
}

void tst_languagecolors::withoutInstanceKindsTakeTheDefaults()
{
    // Holds only while no other test leaves a CLanguageColors alive; with one alive, the kinds
    // below could take its colours instead of the defaults.
    QVERIFY(!CLanguageColors::Current());
    SWebDriver web;
    web.driver.SetText(L"<?php if ($a) { echo 'x'; } // c\n?>");
    ISynRegion *keyword = web.Find(QStringLiteral("PHP:Keyword"));
    ISynRegion *comment = web.Find(QStringLiteral("PHP:Comment"));
    ISynRegion *string = web.Find(QStringLiteral("PHP:String"));
    QVERIFY(keyword && comment && string);
    // Keywords bold, comments italic, no background of their own.
    QCOMPARE(keyword->GetFontStyle(), 1);
    QCOMPARE(comment->GetFontStyle(), 2);
    QCOMPARE(string->GetFontStyle(), 0);
    for (ISynRegion *kind : {keyword, comment, string})
        QCOMPARE(kind->GetStyle().nSecond, -1);
    // The exact default colours are left open here; they only have to tell keywords from comments
    // and strings.
    QVERIFY(keyword->GetStyle().nFirst != comment->GetStyle().nFirst);
    QVERIFY(keyword->GetStyle().nFirst != string->GetStyle().nFirst);
    // A kind of no built-in language is plain black.
    int flags = -1;
    // The flags start at -1, so the 0 checked below proves that the call wrote them also for a
    // name it does not know.
    const SPrefColor plain = CLanguageColors::DefaultStyleOf(L"PHP:Unheard of", &flags);
    QCOMPARE(plain.nFirst, 0);
    QCOMPARE(flags, 0);
}

void tst_languagecolors::storedColoursWinOverDefaults()
{
    {
        // The inner block ends the first session before the second opens the same file, so the
        // values can only come back through what WriteVariables stored.
        SSession first(m_dir.File());
        CLanguageColors colors;
        colors.Declare(&first.host);
        first.manager->FindVariable(L"SQL:Keyword")->SetColor(Color(0x0000FF, 0, SPrefColor::SecondTransparent));
        first.manager->FindVariable(L"SQL:Keyword_fnt")->SetInt(4);
        first.manager->WriteVariables();
    }
    SSession second(m_dir.File());
    CLanguageColors colors;
    colors.Declare(&second.host);
    int flags = 0;
    QCOMPARE(colors.StyleOf(L"SQL:Keyword", &flags).nFirst, 0x0000FF);
    QCOMPARE(flags, 4);
    // Items left alone come back with their defaults.
    int defaultFlags = -1;
    // An untouched item is compared with what the static defaults give and not with fixed numbers,
    // so a change of the default colours needs no change here.
    const SPrefColor string = CLanguageColors::DefaultStyleOf(L"SQL:String", &defaultFlags);
    const SPrefColor stored = colors.StyleOf(L"SQL:String", &flags);
    QCOMPARE(stored.nFirst, string.nFirst);
    QCOMPARE(stored.nFlags, string.nFlags);
    QCOMPARE(flags, defaultFlags);
}

void tst_languagecolors::reloadRecoloursExistingKinds()
{
    SSession session(m_dir.File());
    CLanguageColors colors;
    colors.Declare(&session.host);
    SWebDriver web;
    int changes = 0;
    // The handler holds `changes` and `web` by reference. The connection is declared after both,
    // so it is destroyed, and the handler disconnected, before either of them goes.
    boost::signals2::scoped_connection applied = colors.sigChanged.connect([&] {
        ++changes;
        web.ApplyColors();
    });

    web.driver.SetText(L"<?php /* c */ $a = 1; ?>\n<style>/* d */</style>");
    ISynRegion *comment = web.Find(QStringLiteral("PHP:Comment"));
    ISynRegion *cssComment = web.Find(QStringLiteral("CSS:Comment"));
    QVERIFY(comment && cssComment);
    // A copy of the style, not a reference, so that it still shows the state before the reloads
    // when it is compared below.
    const SSynStyle cssBefore = cssComment->GetStyle();
    QCOMPARE(comment->GetFontStyle(), 2);

    // Reload returns whether any colour or font differs from what it last took over, and it
    // signals only then; straight after Declare nothing does.
    QVERIFY(!colors.Reload());
    QCOMPARE(changes, 0);

    // An edit value alone is no change until the dialog commits it.
    IPreferenceVariable *variable = session.manager->FindVariable(L"PHP:Comment");
    variable->SetColor(Color(0x00FF00, 0x101010, 0), 0, 1);
    QVERIFY(!colors.Reload());
    QCOMPARE(changes, 0);

    variable->SetColor(Color(0x00FF00, 0x101010, 0));
    session.manager->FindVariable(L"PHP:Comment_fnt")->SetInt(1);
    // Colour and font changed together, yet one Reload gives one signal, so `changes` is 1. The
    // handler recolours the kinds before Reload returns, and the pointer found earlier shows the
    // new style without another parse.
    QVERIFY(colors.Reload());
    QCOMPARE(changes, 1);
    QCOMPARE(comment->GetStyle().nFirst, 0x00FF00);
    QCOMPARE(comment->GetStyle().nSecond, 0x101010);
    QCOMPARE(comment->GetFontStyle(), 1);
    // ApplyColors ran over all four systems, so a kind whose preference did not change has to come
    // out of it as it was.
    QCOMPARE(cssComment->GetStyle(), cssBefore);
    QCOMPARE(cssComment->GetFontStyle(), 2);

    // Back to a transparent foreground: the region paints no text colour of its own.
    variable->SetColor(Color(0, 0x202020, SPrefColor::FirstTransparent));
    QVERIFY(colors.Reload());
    QCOMPARE(changes, 2);
    QCOMPARE(comment->GetStyle().nFirst, -1);
    QCOMPARE(comment->GetStyle().nSecond, 0x202020);

    // The values were taken over by the call before, so the same variables no longer count as a
    // change.
    QVERIFY(!colors.Reload());
    QCOMPARE(changes, 2);
}

// Live instances behave like a list whose last member is current: removing the last brings back
// the one before it, and an empty list gives null.
void tst_languagecolors::currentIsTheLastLiveInstance()
{
    QVERIFY(!CLanguageColors::Current());
    auto first = std::make_unique<CLanguageColors>();
    auto second = std::make_unique<CLanguageColors>();
    QCOMPARE(CLanguageColors::Current(), second.get());
    second.reset();
    QCOMPARE(CLanguageColors::Current(), first.get());
    auto third = std::make_unique<CLanguageColors>();
    QCOMPARE(CLanguageColors::Current(), third.get());
    // An older instance goes while a newer one lives. The current one must not change, and after
    // the newer one goes too the result must be null, not the instance destroyed earlier.
    first.reset();
    QCOMPARE(CLanguageColors::Current(), third.get());
    third.reset();
    QVERIFY(!CLanguageColors::Current());
}

QTEST_GUILESS_MAIN(tst_languagecolors)
#include "tst_languagecolors.moc"

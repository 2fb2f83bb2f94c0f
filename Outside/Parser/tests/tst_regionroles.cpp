// The roles plug-ins compare region kinds by: one table of role -> texts of its regions
// over a PHP and an HTML fixture, the roles that cover several kinds, every role naming
// a kind the lexers give, and the PHP roles against php's own token_get_all over the
// corpus of scripts/fetch-php-corpus.sh.

#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/StatesRegistry.h"
#include "PhpOracle.h"

#include "ParserTestText.h"

#include <QDirIterator>
#include <QtTest>

#include <map>
#include <set>

using namespace TE::SyntaxParser;
using namespace ParserTest;
using R = IRegionKinds;

namespace {

// The rows of roles_data list every matching text of this source in text order, so a token added,
// dropped or moved here changes their lists. The four commas, for example, are the ones after
// f($y), A::B, the call of m and q. Each PHP role but white space must also find its kind in one
// of the two fixtures, or everyRoleNamesAKindTheLexersGive fails.
const char kPhpFixture[] = "<?php\n"
                           "$items['a'] = array('x' => f($y), // c\n"
                           "    'b' => $o->m(A::B, 1.5e3), /* d */ # e\n"
                           "    'c' => $p?->q, \"s\");\n"
                           "/** doc */\n"
                           "function g() { return new K; } class K {} ?>\n";

// The div carries one attribute of each form: double-quoted, single-quoted, unquoted and without a
// value. With the version of the first instruction that makes four value texts but only three
// pairs of quotes, which is why the quote rows and the text rows of roles_data differ in length.
const char kHtmlFixture[] = "<!DOCTYPE html>\n"
                            "<?xml version=\"1.0\"?>\n"
                            "<!-- note -->\n"
                            "<div class=\"a\" id='b' data-x=1 hidden>t<br/></div>\n";

// One source run through a parse driver of its own, with its regions put in text order. The tests
// ask it for region texts or walk the regions themselves; the text is kept beside them because
// region points are turned into offsets of that text.
struct SParsed
{
    explicit SParsed(const char *source)
        : text(QString::fromUtf8(source))
    {
        InstallWebLanguages(driver);
        driver.SetText(text.toStdWString());
        regions = driver.GetRegions();
        // Texts promises text order and the expected lists depend on it, so the regions are sorted
        // by start. The sort is stable: regions that start at the same point stay in the order the
        // driver gave them.
        std::stable_sort(regions.begin(), regions.end(),
                         [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    }
    // Both points become offsets into the text and the end is exclusive, so a region from offset 6
    // to 7 gives one character.
    QString Text(const SRegion &region) const
    {
        const int from = Offset(text, region.m_ptStart);
        return text.mid(from, Offset(text, region.m_ptEnd) - from);
    }
    // The texts of the regions whose kind passes, in text order.
    template<typename Pass>
    QStringList Texts(Pass pass) const
    {
        QStringList texts;
        for (const SRegion &region : regions) {
            // A region without a kind is left out before the predicate runs, so a predicate may
            // use its argument without a null check.
            if (region.m_pKind && pass(region.m_pKind))
                texts << Text(region);
        }
        return texts;
    }

    QString text;
    CParseDriver driver;
    std::vector<SRegion> regions;
};

// The colours the text paints with, as runs: "<colour>[text]" for each run of characters
// of one colour preference (without its "HTML:"), "[text]" where no region lies.
QString ColourRuns(const SParsed &parsed)
{
    // One colour name for each character. An entry stays empty where no region lies, and such
    // characters print as "[text]" with nothing before the bracket.
    std::vector<QString> colour(size_t(parsed.text.size()));
    for (const SRegion &region : parsed.regions) {
        if (!region.m_pKind)
            continue;
        // Only the HTML prefix, five characters long, is cut off. Colours of embedded languages
        // keep theirs, so the expected strings read "Tag name" but "PHP:Keyword" or "JS:Number".
        QString name = QString::fromStdWString(CLangSystem::ColourNameOf(region.m_pKind));
        if (name.startsWith(QLatin1String("HTML:")))
            name = name.mid(5);
        // Where regions overlap, the one later in the sorted order overwrites the colour of the
        // earlier one.
        for (int i = Offset(parsed.text, region.m_ptStart); i < Offset(parsed.text, region.m_ptEnd); ++i)
            colour[size_t(i)] = name;
    }
    QStringList runs;
    for (int i = 0; i < parsed.text.size();) {
        int k = i;
        // The first comparison is of a character with itself, so k moves at least one past i and
        // the outer loop ends. Runs go by colour, not by region: a ">" followed directly by "</"
        // prints as one "Tag bracket[></]".
        while (k < parsed.text.size() && colour[size_t(k)] == colour[size_t(i)])
            ++k;
        // Line breaks are written as a backslash and an n to keep the result on one line. Both
        // arguments go into a single arg call, which fills the places in one pass, so a "%1"
        // inside the source text is not replaced.
        runs << QStringLiteral("%1[%2]").arg(colour[size_t(i)], parsed.text.mid(i, k - i).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        i = k;
    }
    return runs.join(QLatin1Char(' '));
}

// The registry seen through IRegionKinds, the interface that answers for roles.
// rolesCoveringSeveralKinds also takes it as an IStatesRegistry, to fetch single kinds by their
// own enums.
R &Kinds()
{
    return CStatesRegistry::Get();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot named with the
// suffix _data first, to fill the table for the slot it is named after. The last two tests and
// rolesCoveringSeveralKinds have no table and run once.
class TestRegionRoles : public QObject
{
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void htmlColoursStay_data();
    void htmlColoursStay();
    void rolesCoveringSeveralKinds();
    void everyRoleNamesAKindTheLexersGive();
    void phpRolesAgreeWithPhp();
};

void TestRegionRoles::roles_data()
{
    // The PHP and HTML roles are separate enums carried in the same int column, so this flag
    // decides which enum the number is cast back to, as well as which fixture is parsed.
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("playing");
    // The kind the role names (what a Part compares), and every region IsRole takes.
    auto row = [](const char *name, R::EPhpRole role, const QStringList &named, const QStringList &playing) {
        QTest::newRow((QByteArray("PHP ") + name).constData()) << false << int(role) << named << playing;
    };
    auto html = [](const char *name, R::EHtmlRole role, const QStringList &named, const QStringList &playing) {
        QTest::newRow((QByteArray("HTML ") + name).constData()) << true << int(role) << named << playing;
    };
    row("function declaration name", R::PhpFunctionDeclarationName, {"g"}, {"g"});
    row("variable name", R::PhpVariableName, {"items", "y", "o", "p"}, {"items", "y", "o", "p"});
    row("variable prefix", R::PhpVariablePrefix, {"$", "$", "$", "$"}, {"$", "$", "$", "$"});
    // The named list equals that of the bare name row: both roles name the kind that plain words
    // get. Reserved words such as "function" or "new" have other kinds and come in only through
    // IsRole. The K here is the one after "new"; the one after "class" is a class name.
    row("keyword", R::PhpKeyword, {"array", "A", "B", "q", "K"},
        {"array", "A", "B", "q", "function", "return", "new", "K", "class"});
    // The role names the kind of the "//" comment alone. Code that compares with that one kind
    // misses the other three forms, while IsRole takes all four.
    row("comment", R::PhpComment, {"// c"}, {"// c", "/* d */", "# e", "/** doc */"});
    row("line comment", R::PhpLineComment, {"// c"}, {"// c", "# e"});
    // Square, round and curly brackets play one role. In text order they are the "[" of the index,
    // the "(" of array, f, m and g, then the "{" of the function and of the class.
    row("opening bracket", R::PhpOpenBracket, {"[", "(", "(", "(", "(", "{", "{"},
        {"[", "(", "(", "(", "(", "{", "{"});
    row("closing bracket", R::PhpCloseBracket, {"]", ")", ")", ")", ")", "}", "}"},
        {"]", ")", ")", ")", ")", "}", "}"});
    row("string", R::PhpString, {"a", "x", "b", "c", "s"}, {"a", "x", "b", "c", "s"});
    row("opening quote", R::PhpOpenQuote, {"'", "'", "'", "'", "\""}, {"'", "'", "'", "'", "\""});
    row("closing quote", R::PhpCloseQuote, {"'", "'", "'", "'", "\""}, {"'", "'", "'", "'", "\""});
    // Two roles share this list because both are met by the same regions. A kind may play more
    // than one role, so finding one role for a region does not rule out another.
    const QStringList commas{",", ",", ",", ","};
    row("comma", R::PhpComma, commas, commas);
    row("argument separator", R::PhpArgumentSeparator, commas, commas);
    row("statement end", R::PhpStatementEnd, {";", ";"}, {";", ";"});
    row("arrow", R::PhpDoubleArrow, {"=>", "=>", "=>"}, {"=>", "=>", "=>"});
    row("assignment", R::PhpAssignment, {"="}, {"="});
    row("class name", R::PhpClassName, {"K"}, {"K"});
    row("function kind", R::PhpFunctionKind, {"function"}, {"function"});
    row("block start", R::PhpBlockStart, {"<?php"}, {"<?php"});
    row("block end", R::PhpBlockEnd, {"?>"}, {"?>"});
    // Blanks get no region, so both lists are empty, though the role still has to name a kind:
    // roles() checks the pointer before it compares the lists.
    row("white space", R::PhpWhiteSpace, {}, {});
    row("object operator", R::PhpObjectOperator, {"->", "?->"}, {"->", "?->"});
    row("scope operator", R::PhpScopeOperator, {"::"}, {"::"});
    // The g of "function g()" is absent because a declared name has a kind of its own, listed in
    // the first row.
    row("called function name", R::PhpCalledFunctionName, {"f", "m"}, {"f", "m"});
    row("number", R::PhpNumber, {"1.5e3"}, {"1.5e3"});
    row("bare name", R::PhpBareName, {"array", "A", "B", "q", "K"}, {"array", "A", "B", "q", "K"});
    row("class introducer", R::PhpClassIntroducer, {"new"}, {"new"});
    row("variable companion", R::PhpVariableCompanion, {"$", "$", "$", "$"}, {"$", "$", "$", "$"});
    row("string companion", R::PhpStringCompanion, {"'", "'", "'", "'", "\""}, {"'", "'", "'", "'", "\""});
    // The two named marks open div and br. The "<" of the doctype and that of the processing
    // instruction have kinds of their own, with rows further down, and "</" joins only through
    // IsRole.
    html("tag open", R::HtmlTagOpen, {"<", "<"}, {"<", "<", "</"});
    html("end tag open", R::HtmlEndTagOpen, {"</"}, {"</"});
    html("tag name", R::HtmlTagName, {"!DOCTYPE", "?xml", "div", "br", "div"},
        {"!DOCTYPE", "?xml", "div", "br", "div"});
    // These close the start tag and the end tag of the div. The ">" of the doctype, the "/>" of br
    // and the "?>" are other kinds and must not show up here.
    html("tag close", R::HtmlTagClose, {">", ">"}, {">", ">"});
    html("self close", R::HtmlTagSelfClose, {"/>"}, {"/>"});
    // A comment is cut into three regions: the opening mark, the text with its blanks, and the
    // closing mark. The role names the first and IsRole takes all three.
    html("comment", R::HtmlComment, {"<!--"}, {"<!--", " note ", "-->"});
    html("comment open", R::HtmlCommentOpen, {"<!--"}, {"<!--"});
    html("comment text", R::HtmlCommentText, {" note "}, {" note "});
    html("comment close", R::HtmlCommentClose, {"-->"}, {"-->"});
    html("doctype", R::HtmlDoctype, {"<"}, {"<", ">"});
    html("doctype open", R::HtmlDoctypeOpen, {"<"}, {"<"});
    html("doctype close", R::HtmlDoctypeClose, {">"}, {">"});
    html("processing", R::HtmlProcessing, {"<"}, {"<", "?>"});
    html("processing open", R::HtmlProcessingOpen, {"<"}, {"<"});
    html("processing close", R::HtmlProcessingClose, {"?>"}, {"?>"});
    // The word "html" counts as an attribute name because the doctype is read like a tag named
    // "!DOCTYPE" with attributes after it. "hidden" is listed too, although no value follows it.
    html("attribute name", R::HtmlAttributeName, {"html", "version", "class", "id", "data-x", "hidden"},
        {"html", "version", "class", "id", "data-x", "hidden"});
    html("name value separator", R::HtmlNameValueSeparator, {"=", "=", "=", "="}, {"=", "=", "=", "="});
    // The quotes belong to version, class and id; data-x has a value but no quotes, so only the
    // list of value texts holds its "1". Opening and closing quotes have the same texts, hence one
    // list for both.
    const QStringList open{"\"", "\"", "'"};
    const QStringList texts{"1.0", "a", "b", "1"};
    html("value open quote", R::HtmlValueOpenQuote, open, open);
    html("value close quote", R::HtmlValueCloseQuote, open, open);
    html("value start", R::HtmlValueStart, open, open);
    html("value end", R::HtmlValueEnd, texts, texts);
    html("value reset", R::HtmlValueReset, open, open);
    html("src value end", R::HtmlSrcValueEnd, texts, texts);
    html("value text", R::HtmlValueText, texts, texts);
    html("quoted value text", R::HtmlQuotedValueText, texts, texts);
}

void TestRegionRoles::roles()
{
    QFETCH(bool, html);
    QFETCH(int, role);
    QFETCH(QStringList, named);
    QFETCH(QStringList, playing);
    const SParsed parsed(html ? kHtmlFixture : kPhpFixture);
    ISynRegion *kind = html ? Kinds().GetHtmlRole(R::EHtmlRole(role)) : Kinds().GetPhpRole(R::EPhpRole(role));
    QVERIFY(kind);
    // Kinds are compared by pointer, as a caller of GetPhpRole or GetHtmlRole would do. The lists
    // must match in order and in number of repeats, so a missing or doubled region fails the row.
    QCOMPARE(parsed.Texts([&](const ISynRegion *k) { return k == kind; }), named);
    // The same regions again, asked through IsRole this time, which may take more kinds than the
    // one the role names.
    QCOMPARE(parsed.Texts([&](const ISynRegion *k) {
        return html ? Kinds().IsRole(k, R::EHtmlRole(role)) : Kinds().IsRole(k, R::EPhpRole(role));
    }),
             playing);
}

void TestRegionRoles::htmlColoursStay_data()
{
    // Each row pairs a source with the full output of ColourRuns, so every character of the source
    // is pinned, blanks included. In the first row the slash of "src=x/" belongs to the unquoted
    // value and is painted with it, which leaves a plain ">" as the bracket.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("colours");
    // The regions are cut finer; every character paints as before.
    QTest::newRow("doctype, comments, values")
        << "<!DOCTYPE html>\n<!-- note -->\n<div class=\"a\" id='b' data-x=1 hidden>t <img src=x/> "
           "<p title=\"multi\nline\"></p><!---->\n"
        << "Tag bracket[<] Tag name[!DOCTYPE] [ ] Attribute name[html] Tag bracket[>] Text[\\n] Comment[<!-- "
           "note -->] Text[\\n] Tag bracket[<] Tag name[div] [ ] Attribute name[class] Attribute separator[=] "
           "Attribute value[\"a\"] [ ] Attribute name[id] Attribute separator[=] Attribute value['b'] [ ] "
           "Attribute name[data-x] Attribute separator[=] Attribute value[1] [ ] Attribute name[hidden] Tag "
           "bracket[>] Text[t] [ ] Tag bracket[<] Tag name[img] [ ] Attribute name[src] Attribute separator[=] "
           "Attribute value[x/] Tag bracket[>] [ ] Tag bracket[<] Tag name[p] [ ] Attribute name[title] "
           "Attribute separator[=] Attribute value[\"multi\\nline\"] Tag bracket[></] Tag name[p] Tag "
           "bracket[>] Comment[<!---->] Text[\\n]";
    // PHP within a quoted value keeps its own colours, while the quotes on either side stay
    // attribute value. The CDATA section is painted as a tag named "!" with attribute names after
    // it. Script and style contents carry the JS and CSS prefixes.
    QTest::newRow("code in a value, comments over lines, scripts and styles")
        << "<a href=\"<?php echo $u; ?>\">x</a>\n<![CDATA[ x ]]>\n<!-- a\nb --><script>var a = 1;</script>"
           "<style>p{}</style>\n"
        << "Tag bracket[<] Tag name[a] [ ] Attribute name[href] Attribute separator[=] Attribute value[\"] "
           "PHP:Block start[<?php] [ ] PHP:Keyword[echo] [ ] PHP:Variable sigil[$] PHP:Variable[u] PHP:Code[;] "
           "[ ] PHP:Block end[?>] Attribute value[\"] Tag bracket[>] Text[x] Tag bracket[</] Tag name[a] Tag "
           "bracket[>] Text[\\n] Tag bracket[<] Tag name[!] Attribute name[[CDATA[ x] [ ] Attribute name[]]] "
           "Tag bracket[>] Text[\\n] Comment[<!-- a\\nb -->] Tag bracket[<] Tag name[script] Tag bracket[>] "
           "JS:Keyword[var] [ ] JS:Code[a =] [ ] JS:Number[1] JS:Code[;] Tag bracket[</] Tag name[script] Tag "
           "bracket[><] Tag name[style] Tag bracket[>] CSS:Tag name[p] CSS:Code[{}] Tag bracket[</] Tag "
           "name[style] Tag bracket[>] Text[\\n]";
    // "/>" is one region now, and one region has one colour: its "/" paints as the
    // bracket it is part of (it painted as tag text before).
    QTest::newRow("blanks in a value and a comment")
        << "<i title=\"  x  y \"><!--\n  z  \n-->"
        << "Tag bracket[<] Tag name[i] [ ] Attribute name[title] Attribute separator[=] Attribute value[\"  x  y \"] "
           "Tag bracket[>] Comment[<!--\\n  z  \\n-->]";
    // In the first tag "/>" touches the "<" of the second, so they print as one bracket run "/><".
    // The blank in "<br />" lies in no region and prints as "[ ]".
    QTest::newRow("self-closing tags")
        << "<br/><br />"
        << "Tag bracket[<] Tag name[br] Tag bracket[/><] Tag name[br] [ ] Tag bracket[/>]";
    // A processing instruction ends at its "?>" (the text after it was read as the
    // instruction's attributes before, a comment after it lost).
    QTest::newRow("processing instruction")
        << "<?xml a=\"b\"?>after<!-- c -->"
        << "Tag bracket[<] Tag name[?xml] [ ] Attribute name[a] Attribute separator[=] Attribute value[\"b\"] "
           "Tag bracket[?>] Text[after] Comment[<!-- c -->]";
}

void TestRegionRoles::htmlColoursStay()
{
    QFETCH(QString, source);
    QFETCH(QString, colours);
    const QByteArray utf8 = source.toUtf8();
    const SParsed parsed(utf8.constData());
    QCOMPARE(ColourRuns(parsed), colours);
}

void TestRegionRoles::rolesCoveringSeveralKinds()
{
    IStatesRegistry &registry = CStatesRegistry::Get();
    using S = IStatesRegistry;
    // The four comment kinds are comments; the two that run to the line end are line
    // comments.
    const struct
    {
        S::EIgnorable kind;
        bool line;
    } comments[] = {{S::LineComment, true}, {S::HashComment, true}, {S::BlockComment, false}, {S::DocComment, false}};
    // The flag is the expected answer for the line comment role; the comment role must be true for
    // all four and the keyword role false.
    for (const auto &comment : comments) {
        ISynRegion *kind = registry.GetIgnorableKind(comment.kind);
        QVERIFY2(Kinds().IsRole(kind, R::PhpComment), qPrintable(QString::fromStdWString(kind->GetName())));
        QCOMPARE(Kinds().IsRole(kind, R::PhpLineComment), comment.line);
        QVERIFY(!Kinds().IsRole(kind, R::PhpKeyword));
    }
    // Every reserved-word kind is a keyword; names and operators are not.
    for (S::EPhpKind keyword : {S::Word, S::StaticKeyword, S::VarKeyword, S::FunctionKeyword, S::ClassKeyword,
                                S::ExtendsKeyword, S::InterfaceKeyword, S::LanguageConstructKeyword,
                                S::PrefixKeyword, S::ClassHeaderKeyword})
        QVERIFY(Kinds().IsRole(registry.GetPhpKind(keyword), R::PhpKeyword));
    for (S::EPhpKind other : {S::VariableName, S::FunctionName, S::CalledFunctionName, S::ClassName, S::Semicolon,
                              S::StringText})
        QVERIFY(!Kinds().IsRole(registry.GetPhpKind(other), R::PhpKeyword));
    QVERIFY(!Kinds().IsRole(registry.GetPhpKind(S::Semicolon), R::PhpComment));
    // A kind always plays the role that names it; nothing plays a role that is none.
    for (int role = 0; role < R::PhpRoleCount; ++role)
        QVERIFY(Kinds().IsRole(Kinds().GetPhpRole(R::EPhpRole(role)), R::EPhpRole(role)));
    for (int role = 0; role < R::HtmlRoleCount; ++role)
        QVERIFY(Kinds().IsRole(Kinds().GetHtmlRole(R::EHtmlRole(role)), R::EHtmlRole(role)));
    // Arguments outside the tables are part of the contract: a null kind plays no role, the count
    // value is no role even for a real kind, and asking for the kind of the count value gives
    // null.
    QVERIFY(!Kinds().IsRole(nullptr, R::PhpComment));
    QVERIFY(!Kinds().IsRole(Kinds().GetPhpRole(R::PhpComment), R::PhpRoleCount));
    QVERIFY(!Kinds().GetPhpRole(R::PhpRoleCount) && !Kinds().GetHtmlRole(R::HtmlRoleCount));
}

void TestRegionRoles::everyRoleNamesAKindTheLexersGive()
{
    // The kinds the fixtures' regions carry.
    std::set<const ISynRegion *> given;
    // The kinds of both fixtures go into one set. It outlives the parsed sources, but its pointers
    // are only compared, never followed.
    for (const char *source : {kPhpFixture, kHtmlFixture}) {
        const SParsed parsed(source);
        for (const SRegion &region : parsed.regions)
            given.insert(region.m_pKind);
    }
    for (int role = 0; role < R::PhpRoleCount; ++role) {
        ISynRegion *kind = Kinds().GetPhpRole(R::EPhpRole(role));
        // The name tables are indexed by role, so their entries must stand in the order of the
        // enum. An entry put in the wrong place shows up here as a full name that differs.
        QVERIFY2(kind && QString::fromStdWString(kind->GetFullName()) == QString::fromWCharArray(R::kPhpRoleKinds[role]),
                 qPrintable(QString::fromWCharArray(R::kPhpRoleKinds[role])));
        // Blanks lie between regions: white space is the one role no region plays.
        QCOMPARE(given.count(kind) == 1, role != R::PhpWhiteSpace);
    }
    // These entries add further kinds to a role by name. A misspelt name would match no region, so
    // each must be found in the registry.
    for (const R::SRoleAlso &also : R::kPhpRoleAlso)
        QVERIFY2(CStatesRegistry::Get().FindKind(also.kind), qPrintable(QString::fromWCharArray(also.kind)));
    for (int role = 0; role < R::HtmlRoleCount; ++role) {
        ISynRegion *kind = Kinds().GetHtmlRole(R::EHtmlRole(role));
        QVERIFY2(kind && QString::fromStdWString(kind->GetFullName()) == QString::fromWCharArray(R::kHtmlRoleKinds[role]),
                 qPrintable(QString::fromWCharArray(R::kHtmlRoleKinds[role])));
        // HTML has no exception like white space: every role must name a kind that some region of
        // the fixtures carries.
        QVERIFY2(given.count(kind), qPrintable(QString::fromWCharArray(R::kHtmlRoleKinds[role])));
    }
    // The language tables hold the roles' kinds.
    const std::vector<ISynRegion *> html = Kinds().GetLanguageKinds(L"HTML");
    // The count is exactly one even where several roles name the same kind: the table lists kinds,
    // not roles.
    for (int role = 0; role < R::HtmlRoleCount; ++role)
        QVERIFY(std::count(html.begin(), html.end(), Kinds().GetHtmlRole(R::EHtmlRole(role))) == 1);
    const std::vector<ISynRegion *> php = Kinds().GetLanguageKinds(L"PHP");
    for (int role = 0; role < R::PhpRoleCount; ++role)
        QVERIFY(std::count(php.begin(), php.end(), Kinds().GetPhpRole(R::EPhpRole(role))) == 1);
}

void TestRegionRoles::phpRolesAgreeWithPhp()
{
    using namespace PhpOracle;
    QString root;
    // The root passed in is used again below to shorten the paths shown in messages. Without
    // corpus files the test fails rather than skips, so a missing corpus cannot pass for
    // agreement.
    const QStringList paths = CorpusPhpFiles(root);
    if (paths.isEmpty())
        QFAIL("The PHP corpus is missing: run scripts/fetch-php-corpus.sh <folder> and set TESSEL_PHP_CORPUS");
    QString error;
    // One run of the script handles all the paths, and its results are matched to them by index:
    // perFile[k] belongs to paths[k].
    const QList<QByteArray> perFile = RunPhpScript(QStringLiteral("php_token_places.php"), paths, {}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    R &kinds = Kinds();
    // The marks of php's tokens that each role answers for, one way and back.
    const std::pair<char, R::EPhpRole> marked[] = {
        {'V', R::PhpVariablePrefix}, {'P', R::PhpObjectOperator}, {'D', R::PhpScopeOperator},
        {'N', R::PhpNumber}, {'F', R::PhpCalledFunctionName}, {'L', R::PhpLineComment},
    };
    // Counts the tokens of each mark that were compared, whether they agreed or not. It is read at
    // the end to make sure the corpus holds enough of each.
    std::map<char, int> checked;
    QStringList disagreements;
    for (int k = 0; k < paths.size(); ++k) {
        const SFile file = ReadFile(paths[k], QDir(root).relativeFilePath(paths[k]));
        const SPlacedFile parsed(file);
        const std::vector<SPlaced> &placed = parsed.placed;
        // Maps the start of a region to its index in placed, so a token finds the region that
        // begins exactly where it does and can step on to the ones after it.
        const std::map<size_t, size_t> &byStart = parsed.byStart;
        const std::vector<size_t> &charOf = parsed.charOf;
        // The tokens of this file by start offset, filled on the way from php to our regions and
        // looked up on the way back.
        std::map<size_t, char> marks;
        // Records at most 20 messages, each with the source line it concerns. The line is found by
        // searching backwards from the character before the place; offset 0 is handled apart
        // because 0 - 1 would wrap round in an unsigned type. The text is cut at 100 characters
        // and then at the first line break.
        auto disagree = [&](size_t at, const QString &what) {
            if (disagreements.size() < 20) {
                const size_t lineStart = file.text.rfind(L'\n', at == 0 ? 0 : at - 1);
                const size_t from = lineStart == std::wstring::npos || at == 0 ? 0 : lineStart + 1;
                disagreements << QStringLiteral("%1 at %2: %3 in '%4'")
                                     .arg(file.name)
                                     .arg(at)
                                     .arg(what, QString::fromStdWString(file.text.substr(from, 100)).section(QLatin1Char('\n'), 0, 0));
            }
        };
        // Each entry reads mark:start:length, counted in bytes. "V:6:6" is a variable covering
        // bytes 6 up to but not including 12. Entries without three parts are passed over.
        for (const QByteArray &entry : perFile[k].split(' ')) {
            const QList<QByteArray> parts = entry.split(':');
            if (parts.size() != 3)
                continue;
            const char mark = parts[0].at(0);
            const size_t byteAt = parts[1].toULongLong();
            const size_t byteEnd = byteAt + parts[2].toULongLong();
            // An end equal to the file size is allowed, for a token that runs to the end of the
            // file, so charOf needs an entry one past the last byte.
            if (byteEnd > size_t(file.bytes.size()) || !QByteArray("VPDNFLBKQ").contains(mark))
                continue;
            // php counts bytes and our regions count characters, which drift apart after the first
            // character of several bytes. From here on both ends are character offsets.
            const size_t at = charOf[byteAt];
            size_t end = charOf[byteEnd];
            marks.emplace(at, mark);
            ++checked[mark];
            const auto found = byStart.find(at);
            const SPlaced *region = found == byStart.end() ? nullptr : &placed[found->second];
            // False for a null region. The conditions below test this first, and only the short
            // circuit of || and && keeps them from reading the end of a region that is not there.
            auto plays = [&](const SPlaced *r, R::EPhpRole role) { return r && kinds.IsRole(r->kind, role); };
            auto name = [](const SPlaced *r) {
                return r ? QString::fromStdWString(r->kind->GetFullName()) : QStringLiteral("no region");
            };
            switch (mark) {
            // php has one token where we have two regions. For "$items" at 6 to 12, the sigil must
            // be 6 to 7 and the name 7 to 12, with no gap between them.
            case 'V': {
                const auto after = byStart.find(at + 1);
                const SPlaced *variable = after == byStart.end() ? nullptr : &placed[after->second];
                if (!plays(region, R::PhpVariablePrefix) || region->end != at + 1
                    || !plays(variable, R::PhpVariableName) || variable->end != end)
                    disagree(at, QStringLiteral("T_VARIABLE, ours %1").arg(name(region)));
                break;
            }
            case 'L':
            case 'B':
            case 'K': {
                // php keeps the blanks that end a line comment; no region holds blanks.
                while (end > at && (file.text[end - 1] == L' ' || file.text[end - 1] == L'\t' || file.text[end - 1] == L'\r'))
                    --end;
                // An 'L' must play the line comment role and a 'B' or 'K' must not, while all
                // three must be comments that end where the trimmed token ends.
                if (!plays(region, R::PhpComment) || plays(region, R::PhpLineComment) != (mark == 'L')
                    || region->end != end)
                    disagree(at, QStringLiteral("%1 comment, ours %2").arg(QString(QLatin1Char(mark)), name(region)));
                break;
            }
            case 'Q': {
                // The opening quote (with a binary prefix), the text, the closing quote.
                const bool prefixed = file.text[at] == L'b' || file.text[at] == L'B';
                // A binary prefix belongs to the opening region, so b'x' opens with two characters
                // and 'x' with one.
                bool sound = plays(region, R::PhpOpenQuote) && region->end == at + (prefixed ? 2 : 1);
                size_t i = found == byStart.end() ? placed.size() : found->second + 1;
                // Steps over the regions that end before the token does, each of which must be
                // string text. For 'ab' at 10 to 14 the opener is 10 to 11, the text 11 to 13 and
                // the closer 13 to 14. An empty string has no text region, so the loop does not
                // run and the closer is tested at once.
                for (; sound && i < placed.size() && placed[i].end < end; ++i)
                    sound = plays(&placed[i], R::PhpString);
                sound = sound && i < placed.size() && plays(&placed[i], R::PhpCloseQuote) && placed[i].start + 1 == end
                        && placed[i].end == end;
                if (!sound)
                    disagree(at, QStringLiteral("T_CONSTANT_ENCAPSED_STRING, ours %1").arg(name(region)));
                break;
            }
            // The marks P, D, N and F come here, as the others have cases above. Each token must
            // be exactly one region, with the same start and end, that plays the role paired with
            // the mark.
            default:
                for (const auto &role : marked) {
                    if (role.first == mark && (!plays(region, role.second) || region->end != end))
                        disagree(at, QStringLiteral("mark %1, ours %2").arg(QString(QLatin1Char(mark)), name(region)));
                }
            }
        }
        // Back: every region of these roles stands where php has such a token.
        for (const SPlaced &region : placed) {
            // The first pass cannot notice a region where php has no token. This one starts from
            // our regions and asks for a token with the matching mark at the same start; the ends
            // were compared above.
            for (const auto &role : marked) {
                if (!kinds.IsRole(region.kind, role.second))
                    continue;
                const auto mark = marks.find(region.start);
                const bool comment = role.first == 'L';
                if (comment ? mark == marks.end() || mark->second != 'L'
                            : mark == marks.end() || mark->second != role.first)
                    disagree(region.start, QStringLiteral("our %1, php %2")
                                               .arg(QString::fromStdWString(region.kind->GetFullName()),
                                                    mark == marks.end() ? QStringLiteral("none") : QString(QLatin1Char(mark->second))));
            }
            // Roles do not tell block comments from doc comments, so either mark is accepted.
            if (kinds.IsRole(region.kind, R::PhpComment) && !kinds.IsRole(region.kind, R::PhpLineComment)) {
                const auto mark = marks.find(region.start);
                if (mark == marks.end() || (mark->second != 'B' && mark->second != 'K'))
                    disagree(region.start, QStringLiteral("our block comment"));
            }
        }
    }
    qInfo("roles against token_get_all over %d files: %d variables, %d object operators, %d scope operators, %d "
          "numbers, %d called names, %d line, %d block and %d doc comments, %d constant strings",
          int(paths.size()), checked['V'], checked['P'], checked['D'], checked['N'], checked['F'], checked['L'],
          checked['B'], checked['K'], checked['Q']);
    // A corpus without them would prove nothing.
    for (char mark : QByteArray("VPDNFLBKQ"))
        QVERIFY2(checked[mark] > 100, qPrintable(QString(QLatin1Char(mark))));
    // Comes after the counts, and QVERIFY2 leaves the function when it fails, so with too small a
    // corpus the count is reported and this list is not.
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file must be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegionRoles)
#include "tst_regionroles.moc"

// The PHP token kinds that region handlers receive, judged by php's own tokenizer over
// a real code base (the corpus of scripts/fetch-php-corpus.sh): every ";" is one
// Semicolon region at the same place, every variable a sigil and a name, every number
// one Number, brackets Open and Close, comments and attributes ignorable; and a table
// of snippets with the kinds they give.

#include "Outside/Parser/DocAreas.h"
#include "Outside/Parser/StatesRegistry.h"
#include "PhpOracle.h"

#include <QDirIterator>
#include <QtTest>

#include <map>
#include <set>

using namespace TE::SyntaxParser;
using namespace PhpOracle;
using TE::Base::CTextPoint;
using R = IStatesRegistry;

namespace {

// A null kind gives "none", so failure messages can be built even where no region was found.
QString Name(ISynRegion *kind)
{
    return kind ? QString::fromStdWString(kind->GetName()) : QStringLiteral("none");
}

// Parses the text with a driver of its own and returns the short names of the kept regions in the
// order Placed gives them. snippetKinds compares this list whole, so an extra, missing or swapped
// region fails.
std::vector<QString> Kinds(const std::wstring &text)
{
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text);
    std::vector<QString> names;
    R &registry = CStatesRegistry::Get();
    for (const SPlaced &region : Placed(driver, text)) {
        // The open tag is dropped because snippetKinds puts one before each snippet, and line ends
        // because the expected lists leave them out. Comments stay in the list: the "comments and
        // casts" row expects them.
        if (region.kind->GetGroup() != L"PHP" || region.kind == registry.GetPhpKind(R::PhpOpenTag)
            || region.kind == registry.GetIgnorableKind(R::LineEnd))
            continue;
        names.push_back(Name(region.kind));
    }
    return names;
}

// Where the regions of each file disagree with the places php_token_places.php gave
// for it (perFile, one entry a file); counts what was checked by its mark.
QStringList Disagreements(const std::vector<SFile> &files, const QList<QByteArray> &perFile,
                          std::map<char, int> &checked)
{
    R &registry = CStatesRegistry::Get();
    QStringList disagreements;
    // Files and php's answers are paired by index alone, so perFile must come from the same paths
    // in the same order as files.
    for (size_t k = 0; k < files.size(); ++k) {
        const SFile &file = files[k];
        const SPlacedFile parsed(file);
        const std::vector<SPlaced> &placed = parsed.placed;
        // php counts in bytes while regions are measured in characters, so both ends of an entry
        // go through this table before any comparison.
        const std::vector<size_t> &charOf = parsed.charOf;
        auto regionAt = [&](size_t at) { return parsed.At(at); };
        // The limit is shared by all files of the run: the first 20 disagreements are kept, the
        // 21st adds "..." and later ones are dropped, so the list never exceeds 21 lines.
        auto disagree = [&](const QByteArray &entry, const QString &what) {
            if (disagreements.size() < 20)
                disagreements << file.name + QStringLiteral(" ") + QString::fromLatin1(entry) + QStringLiteral(": ") + what;
            else if (disagreements.size() == 20)
                disagreements << QStringLiteral("...");
        };
        // An entry is mark:offset:length, so "S:12:1" is a semicolon at byte 12, one byte long. A
        // file without entries splits into one empty piece, which the count of parts rejects.
        for (const QByteArray &entry : perFile[int(k)].split(' ')) {
            const QList<QByteArray> parts = entry.split(':');
            if (parts.size() != 3)
                continue;
            const char mark = parts[0].at(0);
            const size_t byteAt = parts[1].toULongLong();
            const size_t byteLength = parts[2].toULongLong();
            // A range that ends exactly at the end of the file passes, so charOf is also read at
            // the index just past the last byte. Longer ranges are skipped before they are
            // counted.
            if (byteAt + byteLength > size_t(file.bytes.size()))
                continue;
            const size_t at = charOf[byteAt];
            const size_t end = charOf[byteAt + byteLength];
            // Counted before the comparison, so the totals say how many entries were looked at,
            // not how many agreed.
            ++checked[mark];
            const SPlaced *region = regionAt(at);
            // Comparing the end as well as the kind catches merged regions: if ";;" came out as a
            // single Semicolon, its end would be at + 2 where php's first entry ends at + 1.
            auto exactly = [&](R::EPhpKind kind) {
                if (!region || region->kind != registry.GetPhpKind(kind) || region->end != end)
                    disagree(entry, QStringLiteral("wanted one %1 region, ours %2").arg(Name(registry.GetPhpKind(kind)), Name(region ? region->kind : nullptr)));
            };
            switch (mark) {
            case 'S':
                exactly(R::Semicolon);
                break;
            case 'N':
                exactly(R::Number);
                break;
            case 'O':
                exactly(R::Open);
                break;
            case 'C':
                exactly(R::Close);
                break;
            case 'V': {
                // php has one token for a variable where the parser has two regions. For "$ab" at
                // 5 the sigil must cover 5 to 6 and the name must run from 6 to 8.
                const SPlaced *name = regionAt(at + 1);
                if (!region || region->kind != registry.GetPhpKind(R::VariableSigil) || region->end != at + 1 || !name
                    || name->kind != registry.GetPhpKind(R::VariableName) || name->end != end)
                    disagree(entry, QStringLiteral("wanted a sigil and a name, ours %1").arg(Name(region ? region->kind : nullptr)));
                break;
            }
            // Comments and attributes may be split into several regions, as the six Attribute
            // regions of "#[A(1)]" below show, so these marks test the range as a whole instead of
            // asking for one exact region.
            case 'I':
            case 'A': {
                // Every region over the range is ignorable, and something covers its start.
                bool covered = false;
                for (const SPlaced &over : placed) {
                    // Ranges are half-open: a region that ends at the entry's start or begins at
                    // its end only touches it and is not judged.
                    if (over.end <= at || over.start >= end)
                        continue;
                    // Noted before the kind is tested, so a region of a wrong kind still counts as
                    // covering the start and is reported once, not twice. Gaps after the start are
                    // not reported.
                    covered = covered || over.start <= at;
                    if (!registry.IsIgnorable(over.kind)) {
                        // The first foreign region is enough for an entry. The break below leaves
                        // the loop, not the switch, so the coverage test still runs.
                        disagree(entry, QStringLiteral("%1 region inside").arg(Name(over.kind)));
                        break;
                    }
                }
                if (!covered)
                    disagree(entry, QStringLiteral("no region at its start"));
                break;
            }
            // Entries with other marks are counted in checked but compared with nothing.
            default:
                break;
            }
        }
    }
    return disagreements;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name without it. The first two tests need php to run; the others use the parser
// and registry alone.
class TestPhpKinds : public QObject
{
    Q_OBJECT

private slots:
    void kindsAgreeWithPhp();
    void templateFormsAgreeWithPhp();
    void snippetKinds_data();
    void snippetKinds();
    void registryHoldsTheCheckersKinds();
    void badInput_data();
    void badInput();
};

// Reads the corpus, has php list its token places in one run over the same paths, and lets
// Disagreements compare the two. A missing corpus is a failure, not a skip, so the test can't pass
// without having checked anything.
void TestPhpKinds::kindsAgreeWithPhp()
{
    QString root;
    const QStringList names = CorpusPhpFiles(root);
    if (names.isEmpty())
        QFAIL("The PHP corpus is missing: run scripts/fetch-php-corpus.sh <folder> and set TESSEL_PHP_CORPUS");
    std::vector<SFile> files;
    // Pushed in the order of names, which is also the order php gets, so the indexes match in
    // Disagreements. The relative path serves as the name in messages.
    for (const QString &path : names)
        files.push_back(ReadFile(path, QDir(root).relativeFilePath(path)));
    // Guards against a corpus that was only partly fetched.
    QVERIFY(files.size() >= 400);

    QString error;
    const QList<QByteArray> perFile = RunPhpScript(QStringLiteral("php_token_places.php"), names, {}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    std::map<char, int> checked;
    const QStringList disagreements = Disagreements(files, perFile, checked);
    qInfo("checked against token_get_all over %d files: %d ';', %d variables, %d numbers, %d brackets, %d "
          "comments, %d attributes",
          int(files.size()), checked['S'], checked['V'], checked['N'], checked['O'] + checked['C'], checked['I'],
          checked['A']);
    // A corpus without them would prove nothing.
    QVERIFY(checked['S'] > 1000 && checked['V'] > 1000 && checked['N'] > 100 && checked['I'] > 1000);
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
}

void TestPhpKinds::templateFormsAgreeWithPhp()
{
    // Forms of PHP in HTML templates: a block in an attribute value and another right
    // after the value (the quote between them is HTML), blocks side by side, text right
    // before an open tag, members named like keywords.
    const char *const sources[] = {
        "<p id=\"<?php ?>\"<?php echo \"$t\"; ?>>",
        "<a href='<?= $u ?>'<?= \"$v[0] {$w}\" ?> title=\"<?php ?><?php echo $x; ?>\">\n<i class=\"<?php echo 'a'; ?>\"<?php $y = 1; ?>>",
        "x<<<?php $a = 1; ?>\n<<<?= $b ?>y<<<<?php f($c); ?>",
        "<?php $a->__halt_compiler(); $b?->class; A::list(); $c->\n  /* c */ __halt_compiler(); $d = [1];\n",
    };
    // php reads its sources from paths, so the snippets are written to real files. The folder must
    // outlive the RunPhpScript call, and it is removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    std::vector<SFile> files;
    for (size_t i = 0; i < std::size(sources); ++i) {
        const QString path = dir.filePath(QStringLiteral("t%1.php").arg(i));
        QFile out(path);
        // Opened without the Text flag, so "\n" is written as it stands on each platform and byte
        // offsets stay those of the literals.
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(sources[i]) == qint64(qstrlen(sources[i])));
        // Closing flushes the buffer. Without it, ReadFile just below could see an empty or
        // partial file.
        out.close();
        paths << path;
        files.push_back(ReadFile(path, QFileInfo(path).fileName()));
    }
    QString error;
    const QList<QByteArray> perFile = RunPhpScript(QStringLiteral("php_token_places.php"), paths, {}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::map<char, int> checked;
    const QStringList disagreements = Disagreements(files, perFile, checked);
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
    // Every variable outside strings was checked ($u, $x, $y; $a, $b, $c; $a, $b, $c,
    // $d), none inside them ($t, $v, $w).
    QCOMPARE(checked['V'], 10);
    // The sources hold 1, 3, 2 and 5 semicolons of PHP code, 11 together, so this is a floor
    // against an empty check; the variables above are counted exactly.
    QVERIFY(checked['S'] >= 8);
}

// The snippets are given without an open tag, which snippetKinds adds. Each list names the kinds
// in text order, one entry a region, repeats included.
void TestPhpKinds::snippetKinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("coalescing assignment")
        << "$a ?\?= 1;" << QStringList{"VariableSigil", "VariableName", "Assign", "Number", "Semicolon"};
    QTest::newRow("nullsafe member")
        << "$o?->p;" << QStringList{"VariableSigil", "VariableName", "ObjectOperator", "Word", "Semicolon"};
    // "#[", "A", "(", "1", ")" and "]" each give an Attribute, so brackets and numbers inside an
    // attribute are not Open, Close or Number. Ordinary kinds resume at the function.
    QTest::newRow("attribute before a function")
        << "#[A(1)] function f() {}"
        << QStringList{"Attribute", "Attribute", "Attribute", "Attribute", "Attribute", "Attribute", "FunctionKeyword",
                       "FunctionName", "Open", "Close", "Open", "Close"};
    // The {$x} in the body gives no sigil or name of its own: it is part of the one Heredoc
    // region.
    QTest::newRow("heredoc")
        << "$s = <<<EOT\nline {$x}\nEOT;\n"
        << QStringList{"VariableSigil", "VariableName", "Assign", "Plain", "Heredoc", "Semicolon"};
    QTest::newRow("backed enum")
        << "enum E: string { case A = 'a'; }"
        << QStringList{"ClassHeaderKeyword", "EnumName", "Plain", "Word", "Open", "Word", "EnumCaseName", "Assign",
                       "StringStart", "String", "StringEnd", "Semicolon", "Close"};
    // ".5" must be a Number and not a Dot followed by one, and the prefix, exponent and underscore
    // forms must not split.
    QTest::newRow("numbers are one token each")
        << "f(1.5e3, 0x1F, 0o17, 1_000, .5);"
        << QStringList{"CalledFunctionName", "Open", "Number", "Comma", "Number", "Comma", "Number", "Comma",
                       "Number", "Comma", "Number", "Close", "Semicolon"};
    // ".=" counts as Assign like "=", while "<=>", "..." and "===" are Plain, one region each.
    QTest::newRow("compound assignments and operators")
        << "$a .= $b <=> $c ... $d === $e;"
        << QStringList{"VariableSigil", "VariableName", "Assign", "VariableSigil", "VariableName", "Plain",
                       "VariableSigil", "VariableName", "Plain", "VariableSigil", "VariableName", "Plain",
                       "VariableSigil", "VariableName", "Semicolon"};
    QTest::newRow("string content is never a semicolon")
        << "echo 'a;b', \"c;{$d};\";"
        << QStringList{"LanguageConstructKeyword", "StringStart", "String", "StringEnd", "Comma", "StringStart",
                       "String", "StringEnd", "Semicolon"};
    QTest::newRow("declarations")
        << "class C extends B implements I { const K = 1; }"
        << QStringList{"ClassKeyword", "ClassName", "ExtendsKeyword", "Name", "ClassHeaderKeyword", "Name", "Open",
                       "Word", "ConstantName", "Assign", "Number", "Semicolon", "Close"};
    QTest::newRow("interface and trait")
        << "interface I {} trait T {}"
        << QStringList{"InterfaceKeyword", "InterfaceName", "Open", "Close", "ClassHeaderKeyword", "TraitName",
                       "Open", "Close"};
    // Three Words before the alias stand for "use", "A\B" and "as", so a qualified name is a
    // single region.
    QTest::newRow("use with an alias")
        << "use A\\B as C;" << QStringList{"Word", "Word", "Word", "AliasName", "Semicolon"};
    QTest::newRow("by-reference function and a call")
        << "function &g() { return h(); }"
        << QStringList{"FunctionKeyword", "ReferenceSign", "FunctionName", "Open", "Close", "Open",
                       "LanguageConstructKeyword", "CalledFunctionName", "Open", "Close", "Semicolon", "Close"};
    QTest::newRow("scope, arrow, static, new")
        << "static $x = [1 => new C, A::b()];"
        << QStringList{"StaticKeyword", "VariableSigil", "VariableName", "Assign", "Open", "Number", "DoubleArrow",
                       "PrefixKeyword", "Word", "Comma", "Word", "ScopeOperator", "CalledFunctionName", "Open",
                       "Close", "Close", "Semicolon"};
    // The whole cast "(int)" is one Plain region, with no Open or Close. The three comment styles
    // and the doc comment each have a kind of their own.
    QTest::newRow("comments and casts")
        << "/** d */ $a = (int) $b . 'x'; // c\n# h\n/* b */"
        << QStringList{"Doc comment", "VariableSigil", "VariableName", "Assign", "Plain", "VariableSigil",
                       "VariableName", "Dot", "StringStart", "String", "StringEnd", "Semicolon", "Line comment",
                       "Hash comment", "Block comment"};
    QTest::newRow("var keyword") << "var $v;" << QStringList{"VarKeyword", "VariableSigil", "VariableName", "Semicolon"};
}

void TestPhpKinds::snippetKinds()
{
    QFETCH(QString, code);
    QFETCH(QStringList, kinds);
    // Without the open tag the snippet would be read as HTML and give no PHP kinds.
    const std::wstring text = L"<?php " + code.toStdWString();
    std::vector<QString> got = Kinds(text);
    QCOMPARE(QStringList(got.begin(), got.end()), kinds);
}

// Handlers compare kinds by pointer, as the tests here do, so this checks that the pointers are
// distinct, can be found by full name and stay the same from one document to the next.
void TestPhpKinds::registryHoldsTheCheckersKinds()
{
    R &registry = CStatesRegistry::Get();
    // Every kind has its own identity, and the registry finds it by name.
    std::set<ISynRegion *> seen;
    // The set is shared by the three loops over PHP, ignorable and CSS kinds. An insert that finds
    // the pointer already there fails the test, so no kind may belong to two of these families.
    for (int k = 0; k < R::PhpKindCount; ++k) {
        ISynRegion *kind = registry.GetPhpKind(R::EPhpKind(k));
        QVERIFY(kind && seen.insert(kind).second);
        QCOMPARE(registry.FindKind(kind->GetFullName()), kind);
        QVERIFY(!registry.IsIgnorable(kind));
    }
    const std::vector<ISynRegion *> ignorable = registry.GetIgnorableKinds();
    // The number is pinned: adding or removing an ignorable kind means changing it here.
    QCOMPARE(int(ignorable.size()), 13);
    for (ISynRegion *kind : ignorable) {
        QVERIFY(seen.insert(kind).second);
        QVERIFY(registry.IsIgnorable(kind));
    }
    for (int k = 0; k < R::CssKindCount; ++k)
        QVERIFY(seen.insert(registry.GetCssKind(R::ECssKind(k))).second);
    // The kinds a document's regions carry are the registry's, in every document.
    const std::wstring text = L"<?php $a;";
    // The second round installs the languages again in a new driver, which must not replace the
    // kinds the registry already handed out.
    for (int round = 0; round < 2; ++round) {
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(text);
        bool semicolon = false;
        for (const SRegion &region : driver.GetRegions())
            semicolon = semicolon || region.m_pKind == registry.GetPhpKind(R::Semicolon);
        QVERIFY(semicolon);
    }
    // The name groups of symbol selection: function, class-like and interface-like
    // names are moved by their keyword's width; the others are searched.
    QCOMPARE(registry.GetNameKinds(R::FunctionNames), std::vector<ISynRegion *>{registry.GetPhpKind(R::FunctionName)});
    QCOMPARE(int(registry.GetNameKinds(R::ClassNames).size()), 2);
    QCOMPARE(int(registry.GetNameKinds(R::InterfaceNames).size()), 2);
    QCOMPARE(int(registry.GetNameKinds(R::SearchedNames).size()), 4);
}

// Inputs that are very deep, very long, never closed or not text at all. Each goes through the
// same checks in badInput.
void TestPhpKinds::badInput_data()
{
    QTest::addColumn<QString>("text");
    const int n = 50000;
    QTest::newRow("50 000 nested brackets in php") << QStringLiteral("<?php $a = ") + QString(n, QLatin1Char('['));
    QTest::newRow("50 000 nested brackets in an attribute")
        << QStringLiteral("<?php #[A") + QString(n, QLatin1Char('[')) + QStringLiteral("\nfunction f() {}");
    QTest::newRow("50 000 braces in css") << QStringLiteral("<style>") + QString(n, QLatin1Char('{')) + QStringLiteral("a: b");
    QTest::newRow("a 50 000-character line of operators") << QStringLiteral("<?php ") + QString(n, QLatin1Char('='));
    QTest::newRow("a 50 000-character name") << QStringLiteral("<?php function ") + QString(n, QLatin1Char('x')) + "();";
    QTest::newRow("unterminated interpolation")
        << QStringLiteral("<?php $s = \"{$a[") + QString(n / 10, QLatin1Char('{')) + QStringLiteral("\n$b = 1;\n");
    QTest::newRow("unclosed heredoc") << QStringLiteral("<?php $h = <<<EOT\nbody {$x}\n") + QString(n, QLatin1Char('x'));
    QTest::newRow("unclosed doc comment") << QStringLiteral("<?php /** ") + QString(n, QLatin1Char('*'));
    QString binary;
    // 7919 is odd, so its multiples modulo 256 run through all 256 values before repeating: 0,
    // 239, 222 and so on, with the zero character and control characters among them. The largest
    // product, 49999 * 7919, still fits in a 32-bit int.
    for (int i = 0; i < n; ++i)
        binary += QChar(ushort((i * 7919) % 256));
    QTest::newRow("binary bytes") << QStringLiteral("<?php ") + binary;
}

// Three things must hold for each input: the regions are sound after the first parse, they match a
// fresh parse after an edit, and position queries return at the start, at the edit and at the end.
void TestPhpKinds::badInput()
{
    QFETCH(QString, text);
    const std::wstring source = text.toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(source);
    const QString unsound = FirstUnsoundRegion(driver, source);
    QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
    // An edit in the middle re-lexes to what a parse from scratch gives.
    const std::vector<size_t> starts = LineStarts(source);
    // The point is a column, then a line: at most 20 characters into the last line. For the
    // attribute row that line is "function f() {}", 15 characters long, so the edit falls at (15,
    // 1), the end of the text.
    const CTextPoint middle(int(std::min<size_t>(20, source.size() - starts.back())), int(starts.size()) - 1);
    // Equal start and end make this a pure insertion. In PHP code a lone quote opens a string, so
    // it can change the meaning of all that follows.
    driver.Replace(middle, middle, L"'");
    QVERIFY2(DiffersFromScratch(driver).isEmpty(), qPrintable(DiffersFromScratch(driver)));
    // What is at a position is answered everywhere.
    const CRegionView view(driver);
    for (const CTextPoint &at : {CTextPoint(0, 0), middle, view.Point(view.Text().size())}) {
        // The results are dropped on purpose: what is tested is that the calls come back on such
        // input, not what they answer.
        DocAreas::IsInComment(view, at);
        DocAreas::StringAreaAt(view, at, std::wstring());
        DocAreas::StateStack(view, L"PHP", at);
        DocAreas::StateStack(view, L"CSS", at);
    }
}

// No window system is needed. The moc file is included below because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPhpKinds)
#include "tst_phpkinds.moc"

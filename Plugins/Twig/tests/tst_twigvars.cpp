// The template-variable store and the text of the project value "twigtemplate": the
// text written equals the text read, names with XML's special characters come back
// unchanged, the variables of a template merged over its files, damaged values kept
// as they are, and the loader filling the store on one thread while completion reads it
// on another.

#include "TwigProjectLoader.h"
#include "TwigTemplateVars.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace TE::Twig;

namespace {

// "index.twig: a.php{x=1 y=2} b.php{z=3}; other.twig: ..." in map order.
QString Dump(const TwigTemplateMap &templates)
{
    // Walks the three nested maps, template, then file, then variable, and joins each level with
    // its own separator, so one string comparison checks names, values and nesting together. An
    // empty store gives an empty string, while a template with no files would still show as
    // "i.twig: ".
    QStringList out;
    for (const auto &templ : templates) {
        QStringList files;
        for (const auto &file : templ.second) {
            QStringList vars;
            for (const auto &var : file.second)
                vars << QString::fromStdWString(var.first + L"=" + var.second);
            files << QString::fromStdWString(file.first) + QLatin1Char('{') + vars.join(QLatin1Char(' ')) + QLatin1Char('}');
        }
        out << QString::fromStdWString(templ.first) + QStringLiteral(": ") + files.join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral("; "));
}

// Flattens one merged variable map to "name=value" pairs in map order; an unknown template shows
// as an empty string.
QString Vars(const TwigVarMap &vars)
{
    QStringList out;
    for (const auto &var : vars)
        out << QString::fromStdWString(var.first + L"=" + var.second);
    return out.join(QLatin1Char(' '));
}

// Laid out exactly as Format writes it, one element a line with no indentation and no final
// newline, because the first row of values_data expects it back unchanged. "title" stands in both
// files of index.twig with different pnames, which lets fileVars see which one wins the merge.
const char kTwoTemplates[] = "<twigtemplate>\n"
                             "<template name=\"index.twig\">\n"
                             "<file name=\"a.php\">\n"
                             "<var tname=\"title\" pname=\"t\"/>\n"
                             "<var tname=\"user\" pname=\"u\"/>\n"
                             "</file>\n"
                             "<file name=\"b.php\">\n"
                             "<var tname=\"title\" pname=\"other\"/>\n"
                             "<var tname=\"zed\" pname=\"z\"/>\n"
                             "</file>\n"
                             "</template>\n"
                             "<template name=\"list.twig\">\n"
                             "<file name=\"c.php\">\n"
                             "<var tname=\"items\" pname=\"rows\"/>\n"
                             "</file>\n"
                             "</template>\n"
                             "</twigtemplate>";

} // namespace

// Each slot builds its own store and loader, so the tests share no state and can run in any order.
class tst_TwigVars : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with values() by the "_data" suffix and runs values() once for each row.
    void values_data();
    void values();
    void fileVars();
    void setAllOwnCopy();
    void loaderFillsWhileCompletionReads();
};

void tst_TwigVars::values_data()
{
    QTest::addColumn<QString>("value");
    // What the store holds after the read.
    QTest::addColumn<QString>("read");
    // The expected answer of IsWithoutData after the read: 0 when the value was taken in as a
    // list, even an empty one, and 1 when there was no value or it is damaged and must be left as
    // stored.
    QTest::addColumn<int>("withoutData");
    // What a save writes: the value itself when it is "=", nothing when empty.
    QTest::addColumn<QString>("written");

    QTest::newRow("two templates, one with two files")
        << kTwoTemplates
        << "index.twig: a.php{title=t user=u} b.php{title=other zed=z}; list.twig: c.php{items=rows}" << 0 << "=";
    // The escapes are decoded on reading and must be written again on saving, "&gt;" included,
    // since "=" demands the same text.
    QTest::newRow("names with quote, ampersand, angle brackets")
        << "<twigtemplate>\n<template name=\"q&quot;&amp;&lt;&gt;.twig\">\n<file name=\"a&amp;b.php\">\n"
           "<var tname=\"x&quot;y\" pname=\"&lt;p&gt;\"/>\n</file>\n</template>\n</twigtemplate>"
        << "q\"&<>.twig: a&b.php{x\"y=<p>}" << 0 << "=";
    QTest::newRow("apostrophe and non-ASCII stay as they are")
        << QString::fromStdWString(L"<twigtemplate>\n<template name=\"l'\u00e9t\u00e9.twig\">\n<file name=\"\U0001F600.php\">\n"
                                   L"<var tname=\"a'b\" pname=\"\u4e2d\"/>\n</file>\n</template>\n</twigtemplate>")
        << QString::fromStdWString(L"l'\u00e9t\u00e9.twig: \U0001F600.php{a'b=\u4e2d}") << 0 << "=";
    // This row and the next write the same empty list; only IsWithoutData tells a missing value
    // from an empty list.
    QTest::newRow("no value") << "" << "" << 1 << "<twigtemplate>\n</twigtemplate>";
    QTest::newRow("empty list") << "<twigtemplate/>" << "" << 0 << "<twigtemplate>\n</twigtemplate>";
    QTest::newRow("re-indented by the project model")
        << "<twigtemplate>\n  <template name=\"i.twig\">\n    <file name=\"a.php\">\n      <var tname=\"v\" pname=\"p\"/>\n"
           "    </file>\n  </template>\n</twigtemplate>"
        << "i.twig: a.php{v=p}" << 0
        << "<twigtemplate>\n<template name=\"i.twig\">\n<file name=\"a.php\">\n<var tname=\"v\" pname=\"p\"/>\n</file>\n"
           "</template>\n</twigtemplate>";
    // The duplicate does not count as damage, so a save writes the list with the second "v" gone.
    QTest::newRow("a tname twice keeps the first pname")
        << "<twigtemplate><template name=\"i.twig\"><file name=\"a.php\"><var tname=\"v\" pname=\"1\"/>"
           "<var tname=\"v\" pname=\"2\"/></file></template></twigtemplate>"
        << "i.twig: a.php{v=1}" << 0
        << "<twigtemplate>\n<template name=\"i.twig\">\n<file name=\"a.php\">\n<var tname=\"v\" pname=\"1\"/>\n</file>\n"
           "</template>\n</twigtemplate>";
    QTest::newRow("unknown elements are not kept")
        << "<twigtemplate><x/><template name=\"i.twig\"><file name=\"a.php\"><y a=\"1\"/><var tname=\"v\" pname=\"p\"/>"
           "</file></template></twigtemplate>"
        << "i.twig: a.php{v=p}" << 0
        << "<twigtemplate>\n<template name=\"i.twig\">\n<file name=\"a.php\">\n<var tname=\"v\" pname=\"p\"/>\n</file>\n"
           "</template>\n</twigtemplate>";
    // Damage does not stop the reading: the template still reaches the store, but IsWithoutData
    // gives 1 and the stored text is kept.
    QTest::newRow("text among the elements")
        << "<twigtemplate>stray<template name=\"i.twig\"><file name=\"a.php\"><var tname=\"v\" pname=\"p\"/></file>"
           "</template></twigtemplate>"
        << "i.twig: a.php{v=p}" << 1 << "";
    QTest::newRow("only text") << "<twigtemplate>nothing here</twigtemplate>" << "" << 1 << "";
    // "lost" has no file to belong to, so it is dropped and the value counts as damaged, while the
    // variable after it is still read.
    QTest::newRow("var before any file")
        << "<twigtemplate><template name=\"i.twig\"><var tname=\"lost\" pname=\"l\"/><file name=\"a.php\">"
           "<var tname=\"v\" pname=\"p\"/></file></template></twigtemplate>"
        << "i.twig: a.php{v=p}" << 1 << "";
    QTest::newRow("file before any template")
        << "<twigtemplate><file name=\"x.php\"><var tname=\"lost\" pname=\"l\"/></file><template name=\"i.twig\">"
           "<file name=\"a.php\"><var tname=\"v\" pname=\"p\"/></file></template></twigtemplate>"
        << "i.twig: a.php{v=p}" << 1 << "";
    // The elements already opened when the text breaks off must leave no entry behind, not even an
    // empty "i.twig".
    QTest::newRow("not well-formed") << "<twigtemplate><template name=\"i.twig\"><file name=\"a.php\">" << "" << 1 << "";
    QTest::newRow("not XML") << "twigtemplate" << "" << 1 << "";
}

void tst_TwigVars::values()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    CTwigTemplateVars store;
    // Fills the store beforehand, so that a Restore which added to the old list, or left it alone
    // on an empty or broken value, would show "old.php" in the dump.
    TwigTemplateMap stale;
    stale[L"index.twig"][L"old.php"][L"stale"] = L"s";
    store.SetAll(stale);
    CTwigProjectLoader loader(&store, nullptr);
    loader.Restore(value.toStdWString());
    QTEST(Dump(store.GetAll()), "read");
    QTEST(loader.IsWithoutData(std::wstring()), "withoutData");
    if (written == QLatin1String("="))
        written = value;
    // What a save would write: nothing while the stored value is kept.
    QCOMPARE(loader.IsWithoutData(std::wstring()) == 1 && !value.isEmpty() ? QString()
                                                                          : QString::fromStdWString(CTwigProjectLoader::Format(store.GetAll())),
             written);
}

void tst_TwigVars::fileVars()
{
    CTwigTemplateVars store;
    CTwigProjectLoader loader(&store, nullptr);
    loader.Restore(QString::fromLatin1(kTwoTemplates).toStdWString());
    // The file that sorts first gives "title" its pname.
    QCOMPARE(Vars(store.GetFileVars(L"index.twig")), QStringLiteral("title=t user=u zed=z"));
    QCOMPARE(Vars(store.GetFileVars(L"list.twig")), QStringLiteral("items=rows"));
    // Lookup takes the exact template name: another case, a missing extension or an empty name
    // finds nothing.
    QCOMPARE(Vars(store.GetFileVars(L"Index.twig")), QString());
    QCOMPARE(Vars(store.GetFileVars(L"index")), QString());
    QCOMPARE(Vars(store.GetFileVars(std::wstring())), QString());
}

void tst_TwigVars::setAllOwnCopy()
{
    CTwigTemplateVars store;
    TwigTemplateMap map;
    map[L"i.twig"][L"a.php"][L"v"] = L"p";
    store.SetAll(map);
    // Hands the store its own content; the entry would be lost if SetAll cleared the store while
    // its argument still referred to it.
    store.SetAll(store.GetAll());
    QCOMPARE(Dump(store.GetAll()), QStringLiteral("i.twig: a.php{v=p}"));
}

// The loader replaces the list again and again on one thread; completion asks for a
// file's variables and a save formats the list on another. Every answer is one of the
// lists as a whole (run under the thread sanitizer too).
void tst_TwigVars::loaderFillsWhileCompletionReads()
{
    CTwigTemplateVars store;
    std::wstring big = L"<twigtemplate>\n<template name=\"index.twig\">\n<file name=\"a.php\">\n";
    // The names run from v10000 to v19999, all different, because a repeated tname would be merged
    // and the count would fall short of 10000.
    for (int i = 0; i < 10000; ++i)
        big += L"<var tname=\"v" + std::to_wstring(10000 + i) + L"\" pname=\"p\"/>\n";
    big += L"</file>\n</template>\n</twigtemplate>";
    const std::wstring small = QString::fromLatin1(kTwoTemplates).toStdWString();
    std::atomic<bool> done{false};
    // The lambda holds references to locals of this function, so the thread must be joined before
    // they go out of scope. The loader belongs to this thread alone; the store is what both
    // threads use.
    std::thread loading([&] {
        CTwigProjectLoader loader(&store, nullptr);
        // Even rounds load the big list and odd ones the small; the last round, 39, leaves the
        // small one.
        for (int i = 0; i < 40; ++i)
            loader.Restore(i % 2 ? small : big);
        done = true;
    });
    int reads = 0;
    // Failures are gathered here instead of using QVERIFY in the loop, which would return with the
    // thread still joinable and so end the program through std::terminate.
    bool whole = true;
    // The second condition gives at least ten reads even if the loading thread finishes first.
    while (!done || reads < 10) {
        const std::size_t count = store.GetFileVars(L"index.twig").size();
        // 0 is the store before the first Restore, 3 is title, user and zed of the small list,
        // 10000 the big one; another count would be a half-filled list.
        whole = whole && (count == 0 || count == 3 || count == 10000);
        const std::wstring text = CTwigProjectLoader::Format(store.GetAll());
        // The empty list is the shortest valid text: 14 characters, a line break and the 15 of the
        // closing tag make 30. Testing the size first also keeps the subtraction from wrapping
        // round.
        whole = whole && text.size() >= 30 && text.compare(text.size() - 15, 15, L"</twigtemplate>") == 0;
        ++reads;
    }
    loading.join();
    QVERIFY(whole);
    QCOMPARE(store.GetFileVars(L"index.twig").size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(tst_TwigVars)
#include "tst_twigvars.moc"

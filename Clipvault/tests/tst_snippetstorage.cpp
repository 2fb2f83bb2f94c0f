// The snippet files and the "Snippets/Templates" page: the bytes written, texts that
// read back unchanged, the override rule, foreign and broken files, a failed save, the
// language-to-type table, and the page's groups, markers, create, remove, restore and
// apply.
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Clipvault/SMTemplatesKeeper.h"
#include "Clipvault/SnippetsTab.h"
#include "Lib/MessageBox.h"

#include <QDir>
#include <unistd.h>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

using TE::Clipvault::CSMTemplatesKeeper;
using TE::Clipvault::CSnippetsTab;
using TE::Clipvault::SnippetList;
using TE::Clipvault::SSnippet;

namespace {

// The application's two folders in a temporary directory.
class CSnippetApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
    // Both folders are worked out from m_sRoot on each call, so init can move the application to a
    // fresh directory by setting that one field. The trailing slash is part of the result.
    std::wstring GetUserDataPath() override { return (m_sRoot + QStringLiteral("/user/")).toStdWString(); }
    std::wstring GetAppPath() override { return (m_sRoot + QStringLiteral("/app/")).toStdWString(); }
    QString m_sRoot;
};

// The cast is unchecked. It holds because main makes a CSnippetApp the application object before
// any test runs.
CSnippetApp *App()
{
    return static_cast<CSnippetApp *>(qApp);
}

// The three parts are pasted in raw, so a caller passes them already escaped, as in
// Entry("a&quot;b", "PHP", "x"). The result is in the form the keeper is expected to write, ending
// with a line end.
QByteArray Entry(const char *name, const char *type, const char *text)
{
    return QByteArray("<snippet name=\"") + name + "\" type=\"" + type + "\">\n<![CDATA[" + text + "]]>\n</snippet>\n";
}

// No line end follows the closing tag, and an empty list gives "<root>\n</root>". Both matter
// because the tests compare whole files byte by byte.
QByteArray List(const QList<QByteArray> &entries)
{
    QByteArray out = "<root>\n";
    for (const QByteArray &entry : entries)
        out += entry;
    return out + "</root>";
}

bool Write(const QString &path, const QByteArray &bytes)
{
    // A new temporary directory has no subfolders yet, so the parents are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The marker for a file that cannot be opened keeps it distinct from an empty file, so a
// comparison with expected bytes fails visibly.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What xmllint says of a file; empty when it is well-formed.
QByteArray Lint(const QString &path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!lint.waitForFinished(60000))
        return "xmllint did not finish";
    if (lint.error() == QProcess::FailedToStart)
        return "xmllint (libxml2-utils) is missing";
    // The added "<exit>" keeps the result from being empty when xmllint fails without printing
    // anything, since empty means well-formed.
    return lint.exitCode() == 0 ? QByteArray() : lint.readAllStandardError() + "<exit>";
}

// The paths are functions rather than constants because the root changes before every test.
QString UserFile()
{
    return App()->m_sRoot + QStringLiteral("/user/Snippets/usersnippets.xml");
}
// This list is read while the user has no file of their own.
QString InitialFile()
{
    return App()->m_sRoot + QStringLiteral("/app/Data/Snippets/usersnippets.xml");
}
// Entries from this file come back marked as defaults, which Describe shows as "|d".
QString DefaultFile()
{
    return App()->m_sRoot + QStringLiteral("/app/Data/Snippets/defsnippets.xml");
}

// Turns each snippet into one line, name|type|text, so that QCOMPARE checks content and order
// together and prints a readable difference. A default of type Javascript becomes
// "for|Javascript|default js|d".
QStringList Describe(const SnippetList &list)
{
    QStringList out;
    for (const SSnippet &s : list)
        out << QString::fromStdWString(s.sName + L"|" + s.sType + L"|" + s.sText) + (s.bDefault ? "|d" : "");
    return out;
}

SSnippet Snippet(const QString &name, const QString &type, const QString &text, int isDefault = 0)
{
    // The struct takes the text before the type, while this helper takes the type first. Both are
    // strings, so the compiler would not notice them being swapped.
    return SSnippet{name.toStdWString(), text.toStdWString(), type.toStdWString(), isDefault};
}

// Looks at the direct children of the group and returns the first with that name, or null when the
// group or the name is absent.
QTreeWidgetItem *Child(QTreeWidget *tree, const QString &group, const QString &name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (top->text(0) != group)
            continue;
        for (int j = 0; j < top->childCount(); ++j) {
            if (top->child(j)->text(0) == name)
                return top->child(j);
        }
    }
    return nullptr;
}

// The page as the dialog shows it.
struct SPage
{
    // Tree and editor are looked up by object name after CreatePage, because they don't exist
    // before it. The keeper is passed by address and has to outlive the page, so tests declare it
    // first.
    explicit SPage(CSMTemplatesKeeper &keeper)
        : tab(new CSnippetsTab(&keeper))
    {
        widget.setLayout(new QVBoxLayout);
        std::vector<QWidget *> controls;
        tab->CreatePage(&widget, controls);
        widget.show();
        tree = widget.findChild<QTreeWidget *>(QStringLiteral("CSnippetTree"));
        edit = widget.findChild<QPlainTextEdit *>(QStringLiteral("CSnippetCodeEdit"));
    }
    // The body runs before the member widget is destroyed, so the tab is released while its
    // controls still exist.
    ~SPage() { tab->Release(); }
    // Searches all nested buttons for an exactly equal caption, case included, and gives null when
    // there is none.
    QPushButton *Button(const QString &text)
    {
        for (QPushButton *button : widget.findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QWidget widget;
    CSnippetsTab *tab;
    QTreeWidget *tree = nullptr;
    QPlainTextEdit *edit = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it; a slot that has
// a _data partner runs once per row, with init and cleanup around each row. Many tests save with
// one keeper and read with a second, fresh one, so that the file is checked and not the first
// keeper's memory.
class tst_SnippetStorage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Each message box the code raises during a test, kept as "title|text" in the order raised.
    QStringList m_messages;

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous directory and its files, so no test finds
        // snippets left by an earlier one.
        m_dir.reset(new QTemporaryDir);
        App()->m_sRoot = m_dir->path();
        m_messages.clear();
        // Message boxes are answered here with Ok and recorded, so a test can check what was said
        // without anyone at the screen.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_messages << title + QLatin1Char('|') + text;
            return int(QMessageBox::Ok);
        });
    }
    // The answerer holds this object, and in one test references to local variables, so it must
    // not outlast the test that set it.
    void cleanup() { TE::Base::SetMessageBoxAnswerer({}); }

    void writesTheFileByteExact()
    {
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // No Save call follows: SetSnippets itself has to write the file that is compared next.
        keeper.SetSnippets({Snippet(QStringLiteral("a\"b"), QStringLiteral("PHP"), QStringLiteral("x\ny"))});
        // The quote in the name becomes &quot;, the text stands in CDATA between two line ends of
        // the writer's own, and there is no XML declaration.
        QCOMPARE(Read(UserFile()),
                 QByteArray("<root>\n<snippet name=\"a&quot;b\" type=\"PHP\">\n<![CDATA[x\ny]]>\n</snippet>\n</root>"));
        CSMTemplatesKeeper again;
        again.Load(App());
        QCOMPARE(Describe(again.GetSnippets()), QStringList{QStringLiteral("a\"b|PHP|x\ny")});
    }

    void textsReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        // "]]>" would close the CDATA section early, so the writer has to split it; it stands here
        // both in the middle and at the very end.
        QTest::newRow("cdata end") << "a]]>b]]>";
        // Text that already looks like entities must come back as typed, neither decoded once too
        // often nor left with an extra level.
        QTest::newRow("entity text") << "&lt;p&gt; &amp;amp;";
        QTest::newRow("ampersand") << "a & b";
        // The emoji lies beyond U+FFFF and takes two QChar units, which have to stay together on
        // the way through the file.
        QTest::newRow("emoji") << QString::fromUtf8("smile \xF0\x9F\x98\x80 @x");
        // The writer puts a line end before and after the CDATA section, and these must not be
        // mixed up with the text's own.
        QTest::newRow("line ends around") << "\nx\n";
        // An empty text still makes an entry, whereas an empty name does not.
        QTest::newRow("empty") << "";
        QTest::newRow("markup quotes") << "<a href='@u'>\"@t\"</a>";
        // Characters XML cannot hold, each alone and all together.
        QTest::newRow("form feed") << "a\fb";
        QTest::newRow("escape") << "\x1b[1mbold\x1b[0m";
        QTest::newRow("u+0001") << QString(QChar(1));
        QTest::newRow("vertical tab") << "\v";
        // The zero is built from a QChar because a plain string literal would end at it.
        QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("z");
        QTest::newRow("u+fffe") << QString(QChar(0xFFFE));
        // An XML parser turns "\r\n" and a lone "\r" into "\n", so carriage returns survive only
        // when they are escaped.
        QTest::newRow("carriage returns") << "a\r\nb\rc";
        // 001B is the code of the escape character. Text that merely has the shape of such an
        // escape must not be turned into the character, and "_x0041" without its closing
        // underscore must stay as it is too.
        QTest::newRow("looks escaped") << "_x001B_ _x005F_ $a_x0041";
        // 0026 is the ampersand. If "_x0026_amp;" were decoded as an escape and then as an entity,
        // it would shrink to a single "&".
        QTest::newRow("looks escaped, entity") << "_x0026_amp; &#x1B;";
        QTest::newRow("all") << QStringLiteral("\f\x1b") + QChar(1) + QStringLiteral("\v") + QChar(0) + QChar(0xFFFE)
                + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("_x000C_]]>\r");
    }
    void textsReadBackUnchanged()
    {
        QFETCH(QString, text);
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // The name holds characters that are special in markup, so the attribute's escaping is
        // tested in every row along with the text.
        keeper.SetSnippets({Snippet(QStringLiteral("n<&>'"), QStringLiteral("All"), text)});
        CSMTemplatesKeeper again;
        again.Load(App());
        QCOMPARE(Describe(again.GetSnippets()), QStringList{QStringLiteral("n<&>'|All|") + text});
        // The file must start directly with its markup, without a UTF-8 byte order mark.
        QVERIFY(!Read(UserFile()).startsWith("\xEF\xBB\xBF"));
        QVERIFY(m_messages.isEmpty());
        // The keeper's own reader could accept what its writer got wrong, so an independent parser
        // judges the file as well.
        QVERIFY2(Lint(UserFile()).isEmpty(), Lint(UserFile()).constData());
    }

    void controlCharactersInNamesAndTypes()
    {
        // Mixes form feed, zero and escape with text that looks like an escape. The underscore
        // after \x1b ends the C++ hex escape, so the name really contains "_x0041_".
        const QString odd = QStringLiteral("n\f") + QChar(0) + QStringLiteral("\x1b_x0041_");
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // U+FFFF is not allowed in XML 1.0 either. The plain second snippet shows that an odd
        // entry leaves its neighbour readable.
        keeper.SetSnippets({Snippet(odd, QStringLiteral("All") + QChar(0xFFFF), QStringLiteral("t")),
                            Snippet(QStringLiteral("plain"), QStringLiteral("PHP"), QStringLiteral("p"))});
        QVERIFY2(Lint(UserFile()).isEmpty(), Lint(UserFile()).constData());
        CSMTemplatesKeeper again;
        again.Load(App());
        QCOMPARE(Describe(again.GetSnippets()),
                 (QStringList{odd + QStringLiteral("|All") + QChar(0xFFFF) + QStringLiteral("|t"), QStringLiteral("plain|PHP|p")}));
    }

    // A file written before the escaping existed reads as it did, and is written back
    // with the same bytes.
    void plainFilesKeepTheirBytes()
    {
        // XML leaves entities in CDATA alone, yet here "&amp;lt;" reads as "&lt;", so the keeper
        // undoes exactly one level itself. The split "]]]]><![CDATA[>" reads as "]]>", and "_x_"
        // has no digits and stays as it is.
        const QByteArray old = List({Entry("a&quot;b", "PHP", "x &amp;lt; y ]]]]><![CDATA[> _x_ \xF0\x9F\x98\x80"),
                                     Entry("t&#9;ab", "All", "\n\tline\n")});
        QVERIFY(Write(UserFile(), old));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        QCOMPARE(Describe(keeper.GetSnippets()),
                 (QStringList{QString::fromUtf8("a\"b|PHP|x &lt; y ]]> _x_ \xF0\x9F\x98\x80"), QStringLiteral("t\tab|All|\n\tline\n")}));
        // Saving without a change must give the same bytes, so reading and writing have to be
        // exact inverses for such files.
        keeper.Save();
        QCOMPARE(Read(UserFile()), old);
    }

    void namesKeepLineEndsAndTabs()
    {
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        keeper.SetSnippets({Snippet(QStringLiteral("a\nb\tc\r"), QStringLiteral("All"), QStringLiteral("t"))});
        // A parser turns a raw tab or line end in an attribute into a space. The names therefore
        // carry them as the references 10, 9 and 13.
        QVERIFY(Read(UserFile()).contains("name=\"a&#10;b&#9;c&#13;\""));
        CSMTemplatesKeeper again;
        again.Load(App());
        QCOMPARE(Describe(again.GetSnippets()), QStringList{QStringLiteral("a\nb\tc\r|All|t")});
    }

    void storageModeChangeSaves()
    {
        QVERIFY(Write(InitialFile(), List({Entry("i", "All", "first")})));
        CTERegistryManager registry(App()->m_sRoot + QStringLiteral("/app"));
        // The registry is set only around Load, so by the end of Load the keeper must have
        // connected itself to the registry's signal.
        App()->SetRegistry(&registry);
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // The registry is a local object, so the application must not keep a pointer to it after
        // the test.
        App()->SetRegistry(nullptr);
        QVERIFY(!QFile::exists(UserFile()));
        // No event loop runs before the comparison, so the signal has to lead to the save
        // directly. The initial entries then land in the user's file.
        registry.sigStorageModeChanged(1);
        QCOMPARE(Read(UserFile()), List({Entry("i", "All", "first")}));
    }

    void defaultAndNamelessAreNotWritten()
    {
        QVERIFY(Write(DefaultFile(), List({Entry("d", "PHP", "dd")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        SnippetList list = keeper.GetSnippets();
        QCOMPARE(Describe(list), QStringList{QStringLiteral("d|PHP|dd|d")});
        // The nameless snippet sits between the default and the user's one, to show that skipping
        // it does not stop the writing of what follows.
        list.push_back(Snippet(QString(), QStringLiteral("PHP"), QStringLiteral("nameless")));
        list.push_back(Snippet(QStringLiteral("u"), QStringLiteral("CSS"), QStringLiteral("uu")));
        keeper.SetSnippets(list);
        // The default is left out because of its flag and the nameless one because of its empty
        // name, so one entry of three remains.
        QCOMPARE(Read(UserFile()), List({Entry("u", "CSS", "uu")}));
    }

    void initialListUntilTheFirstSave()
    {
        QVERIFY(Write(InitialFile(), List({Entry("i", "All", "first")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        QCOMPARE(Describe(keeper.GetSnippets()), QStringList{QStringLiteral("i|All|first")});
        // Loading alone must not create the user's file.
        QVERIFY(!QFile::exists(UserFile()));
        keeper.Save();
        QCOMPARE(Read(UserFile()), List({Entry("i", "All", "first")}));
        // Saving writes to the user's folder; the list in the application's folder is read but not
        // changed.
        QCOMPARE(Read(InitialFile()), List({Entry("i", "All", "first")}));
    }

    void userSnippetHidesTheDefaultOfItsType()
    {
        // Two defaults share a name but differ in type, because name and type together decide what
        // a user's snippet hides.
        QVERIFY(Write(DefaultFile(), List({Entry("for", "PHP", "default php"), Entry("for", "Javascript", "default js")})));
        QVERIFY(Write(UserFile(), List({Entry("for", "PHP", "mine")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // The user's entry comes first, the PHP default is gone, and the Javascript default stays
        // although it has the same name.
        QCOMPARE(Describe(keeper.GetSnippets()),
                 (QStringList{QStringLiteral("for|PHP|mine"), QStringLiteral("for|Javascript|default js|d")}));
        QCOMPARE(QString::fromStdWString(keeper.FindSnippet(L"for", {L"PHP", L"SQL", L"All"}).sText), QStringLiteral("mine"));
        // When no snippet of the asked types has the name, an empty snippet comes back.
        QCOMPARE(QString::fromStdWString(keeper.FindSnippet(L"for", {L"CSS", L"All"}).sText), QString());
        // The result follows the order of the types asked for, not that of the stored list, where
        // PHP comes first.
        QCOMPARE(Describe(keeper.GetSnippetsOfTypes({L"Javascript", L"PHP"})),
                 (QStringList{QStringLiteral("for|Javascript|default js|d"), QStringLiteral("for|PHP|mine")}));
    }

    void badFilesGiveNoEntries_data()
    {
        // The columns are the file's bytes, the entries expected from them, and the reader's
        // message with its position. An empty message means that nothing is reported and no copy
        // is made.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("error");
        // A single entry that lacks an attribute is skipped, and the one after it is still read.
        QTest::newRow("element without type")
            << QByteArray("<root>\n<snippet name=\"a\">\n<![CDATA[A]]>\n</snippet>\n") + Entry("b", "PHP", "B") + "</root>"
            << QStringList{QStringLiteral("b|PHP|B")} << QString();
        QTest::newRow("element without name")
            << QByteArray("<root>\n<snippet type=\"PHP\">A</snippet>\n") + Entry("b", "SQL", "B") + "</root>"
            << QStringList{QStringLiteral("b|SQL|B")} << QString();
        QTest::newRow("not well-formed") << QByteArray("<root>\n") + Entry("b", "PHP", "B") + "<snippet" << QStringList()
                                         << "Premature end of document. (line 5, column 8)";
        QTest::newRow("foreign root") << QByteArray("<list>") + Entry("b", "PHP", "B") + "</list>" << QStringList()
                                      << "the root element is <list>, not <root> (line 1, column 6)";
        QTest::newRow("not xml") << QByteArray("\x01\x02 binary") << QStringList()
                                 << "Start tag expected. (line 1, column 1)";
        // A file of no bytes is reported as broken; it does not count as an empty list.
        QTest::newRow("empty") << QByteArray() << QStringList() << "Premature end of document. (line 1, column 0)";
        // What the writer of old versions made of a snippet holding a form feed.
        QTest::newRow("raw form feed") << List({Entry("a", "PHP", "A"), Entry("f", "PHP", "x\fy")}) << QStringList()
                                       << "Invalid XML character. (line 6, column 11)";
    }
    void badFilesGiveNoEntries()
    {
        QFETCH(QByteArray, user);
        QVERIFY(Write(UserFile(), user));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        QTEST(Describe(keeper.GetSnippets()), "read");
        // Load finds the problem but shows nothing; the message comes only with this call.
        keeper.ReportLoadProblem();
        QFETCH(QString, error);
        if (error.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QVERIFY(!QFile::exists(UserFile() + QStringLiteral(".broken")));
            return;
        }
        QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|") + UserFile() + QStringLiteral(" could not be read: ") + error
                                         + QStringLiteral("; it was kept as ") + UserFile() + QStringLiteral(".broken")});
        // The copy must hold the original bytes exactly, so that the user can still rescue
        // snippets by hand.
        QCOMPARE(Read(UserFile() + QStringLiteral(".broken")), user);
        // Told once; nothing of the user's to write, so the file stays as it is.
        keeper.ReportLoadProblem();
        QCOMPARE(m_messages.size(), 1);
        // The list is empty here, so neither this call nor Save may replace the damaged file.
        keeper.SetSnippets(keeper.GetSnippets());
        keeper.Save();
        QCOMPARE(Read(UserFile()), user);
        // Since the file was left alone, the next start meets the same problem and notices it
        // again.
        CSMTemplatesKeeper again;
        again.Load(App());
        QVERIFY(again.HasLoadProblem());
        QCOMPARE(Read(UserFile()), user);
    }

    void brokenUserFileIsKeptAside()
    {
        QVERIFY(Write(UserFile(), "<root><snippet name=\"x\""));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        // The copy is made during Load, before anything is reported or saved.
        QCOMPARE(Read(UserFile() + QStringLiteral(".broken")), QByteArray("<root><snippet name=\"x\""));
        QCOMPARE(Read(UserFile()), QByteArray("<root><snippet name=\"x\""));
        // A snippet of the user's takes its place; the damaged bytes stay beside it.
        keeper.SetSnippets({Snippet(QStringLiteral("n"), QStringLiteral("All"), QStringLiteral("t"))});
        QCOMPARE(Read(UserFile() + QStringLiteral(".broken")), QByteArray("<root><snippet name=\"x\""));
        QCOMPARE(Read(UserFile()), List({Entry("n", "All", "t")}));
        // Once a real snippet has been written, an empty list is saved like any other, unlike the
        // empty list right after a failed load.
        keeper.SetSnippets({});
        QCOMPARE(Read(UserFile()), List({}));
    }

    // A user file that cannot even be read (a folder in its place, so that root cannot
    // read it either) is left as it is and never written over.
    void unreadableUserFileIsLeftAlone()
    {
        // Makes a folder with the name of the snippet file itself, and the file put inside shows
        // later that it was not cleared.
        QVERIFY(QDir().mkpath(UserFile()));
        QVERIFY(Write(UserFile() + QStringLiteral("/inside"), "x"));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        keeper.ReportLoadProblem();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.at(0).startsWith(QStringLiteral("Warning|") + UserFile() + QStringLiteral(" could not be read: ")),
                 qPrintable(m_messages.at(0)));
        // The ending differs from that for a broken file, because no bytes could be read and so no
        // copy exists.
        QVERIFY2(m_messages.at(0).endsWith(QStringLiteral("; it was left as it is")), qPrintable(m_messages.at(0)));
        keeper.SetSnippets({Snippet(QStringLiteral("n"), QStringLiteral("All"), QStringLiteral("t"))});
        QCOMPARE(m_messages.size(), 2);
        // The second warning comes from the save, which must fail rather than remove what stands
        // in the way.
        QCOMPARE(m_messages.at(1), QStringLiteral("Warning|Cannot save snippets!!!\nCannot open file ") + UserFile());
        QVERIFY(QFileInfo(UserFile()).isDir());
        QCOMPARE(Read(UserFile() + QStringLiteral("/inside")), QByteArray("x"));
        QVERIFY(!QFile::exists(UserFile() + QStringLiteral(".broken")));
    }

    void failedSaveWarnsAndKeepsTheOldFile()
    {
        const QByteArray old = List({Entry("old", "PHP", "o")});
        QVERIFY(Write(UserFile(), old));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        const QString folder = QFileInfo(UserFile()).path();
        // The folder refuses new files, for root too.
        const bool root = ::geteuid() == 0;
        // Permission bits do not stop root, so root needs the immutable attribute instead, which
        // not every file system or container allows.
        if (root) {
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
                QSKIP("The folder cannot be made read-only here");
        } else {
            // The old file itself stays writable. The save is expected to fail because it needs to
            // create a new file in the folder before it can replace the old one.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        keeper.SetSnippets({Snippet(QStringLiteral("new"), QStringLiteral("PHP"), QStringLiteral("n"))});
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        else
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The folder was made writable again before these checks, because a failing QCOMPARE
        // returns at once and the temporary directory could then not be removed.
        QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|Cannot save snippets!!!\nCannot open file ") + UserFile()});
        QCOMPARE(Read(UserFile()), old);
        // The keeper holds on to the new list although it did not reach the disk.
        QCOMPARE(Describe(keeper.GetSnippets()), QStringList{QStringLiteral("new|PHP|n")});
    }

    void folderPathTakenByAFile()
    {
        // A file takes the name of the folder that the save needs, so the folder cannot be
        // created. The one message expected must leave that file unchanged.
        QVERIFY(Write(App()->m_sRoot + QStringLiteral("/user/Snippets"), "a file"));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        keeper.Save();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(Read(App()->m_sRoot + QStringLiteral("/user/Snippets")), QByteArray("a file"));
    }

    void typesForLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("types");
        // PHP also offers the SQL snippets. The order is part of the expected result, with "All"
        // last in every row.
        QTest::newRow("PHP") << "PHP" << QStringList{"PHP", "SQL", "All"};
        QTest::newRow("JS") << "JS" << QStringList{"Javascript", "All"};
        QTest::newRow("CSS") << "CSS" << QStringList{"CSS", "All"};
        QTest::newRow("HTML") << "HTML" << QStringList{"XML/HTML", "All"};
        QTest::newRow("XML") << "XML" << QStringList{"XML/HTML", "All"};
        QTest::newRow("SQL") << "SQL" << QStringList{"SQL", "All"};
        QTest::newRow("Python") << "Python" << QStringList{"All"};
        // Language names match by exact case, so "php" gets what an unknown language gets.
        QTest::newRow("lower case php") << "php" << QStringList{"All"};
        QTest::newRow("empty") << "" << QStringList{"All"};
    }
    void typesForLanguages()
    {
        QFETCH(QString, language);
        QStringList types;
        for (const std::wstring &type : CSMTemplatesKeeper::GetTypesForLanguage(language.toStdWString()))
            types << QString::fromStdWString(type);
        QTEST(types, "types");
    }

    // The page.

    void pageOpensOnPhpWithMarkersHighlighted()
    {
        // "Python" is not one of the page's groups; the snippet is there to show that an unlisted
        // type adds no group.
        QVERIFY(Write(DefaultFile(), List({Entry("for", "PHP", "for (@i; @@; x@)"), Entry("z", "Python", "hidden")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        SPage page(keeper);
        QVERIFY(page.tree && page.edit);
        QStringList groups;
        for (int i = 0; i < page.tree->topLevelItemCount(); ++i)
            groups << page.tree->topLevelItem(i)->text(0);
        QCOMPARE(groups, (QStringList{"PHP", "Javascript", "CSS", "XML/HTML", "SQL", "All"}));
        QCOMPARE(page.tree->currentItem()->text(0), QStringLiteral("PHP"));
        QVERIFY(page.tree->currentItem()->isExpanded());
        // A group has no text of its own, so the editor is empty until a snippet is selected.
        QCOMPARE(page.edit->toPlainText(), QString());

        page.tree->setCurrentItem(Child(page.tree, "PHP", "for"));
        QCOMPARE(page.edit->toPlainText(), QStringLiteral("for (@i; @@; x@)"));
        // Each character of a marker is bold dark red, "@@" as two markers.
        const QString text = page.edit->toPlainText();
        // Starts as one dot per character, and the highlighted ones are then copied over it. In
        // "for (@i; @@; x@)" these are positions 5, 6, 9, 10 and 14, so "@" takes the letter after
        // it but not ";" or ")".
        QString marked(text.size(), QLatin1Char('.'));
        // A syntax highlighter stores its formats in the block's layout, not in the document's own
        // character formats.
        for (const QTextLayout::FormatRange &range : page.edit->document()->firstBlock().layout()->formats()) {
            QCOMPARE(range.format.fontWeight(), 75);
            QCOMPARE(range.format.foreground().color().rgba(), 0xFF880000u);
            for (int i = range.start; i < range.start + range.length; ++i)
                marked[i] = text.at(i);
        }
        QCOMPARE(marked, QStringLiteral(".....@i..@@...@."));
    }

    void createNameTextApply()
    {
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        SPage page(keeper);
        page.tree->setCurrentItem(page.tree->topLevelItem(2));
        QCOMPARE(page.tree->currentItem()->text(0), QStringLiteral("CSS"));
        page.Button(QStringLiteral("Create"))->click();
        // Create must put the new item under the selected group and make it current, so that
        // renaming and typing apply to it.
        QTreeWidgetItem *item = page.tree->currentItem();
        QCOMPARE(item->parent(), page.tree->topLevelItem(2));
        item->setText(0, QStringLiteral("zz"));
        page.edit->setPlainText(QStringLiteral("a {\r\n\tcolor: @c;\r\n}"));
        // Apply straight away, as OK pressed from the keyboard does.
        page.tab->Apply();
        // CommitText was not called, so Apply has to fetch the pending text from the editor
        // itself. The carriage returns are gone because the editor keeps plain line ends.
        QCOMPARE(Read(UserFile()), List({Entry("zz", "CSS", "a {\n\tcolor: @c;\n}")}));
        QCOMPARE(Describe(keeper.GetSnippets()), QStringList{QStringLiteral("zz|CSS|a {\n\tcolor: @c;\n}")});
    }

    void removeAsksAndKeepsGroups()
    {
        QVERIFY(Write(UserFile(), List({Entry("a", "PHP", "A"), Entry("b", "PHP", "B")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        SPage page(keeper);
        QList<QString> asked;
        int answer = QMessageBox::Yes;
        // Replaces the answerer from init and reads the answer by reference, so each click can be
        // given a different reply. A button the box does not offer is answered with No.
        TE::Base::SetMessageBoxAnswerer([&](const QString &title, const QString &text, int buttons) {
            asked << title + QLatin1Char('|') + text;
            return buttons & answer ? answer : int(QMessageBox::No);
        });
        // The page opens with the PHP group selected. The question is asked and answered with Yes,
        // yet the group and its two snippets must stay.
        page.Button(QStringLiteral("Remove"))->click();
        QCOMPARE(asked, QList<QString>{QStringLiteral("Remove template|Do you want to remove this template?")});
        QCOMPARE(page.tree->topLevelItemCount(), 6);
        QCOMPARE(page.tree->topLevelItem(0)->childCount(), 2);

        page.tree->setCurrentItem(Child(page.tree, "PHP", "a"));
        answer = QMessageBox::No;
        page.Button(QStringLiteral("Remove"))->click();
        QCOMPARE(page.tree->topLevelItem(0)->childCount(), 2);
        answer = QMessageBox::Yes;
        page.Button(QStringLiteral("Remove"))->click();
        QCOMPARE(page.tree->topLevelItem(0)->childCount(), 1);
        // Removal changes the tree; the check of the file comes after Apply has written the
        // remaining list.
        page.tab->Apply();
        QCOMPARE(Read(UserFile()), List({Entry("b", "PHP", "B")}));
    }

    void changedDefaultIsWrittenAndRestored()
    {
        QVERIFY(Write(DefaultFile(), List({Entry("d", "SQL", "SELECT @x"), Entry("e", "SQL", "E")})));
        CSMTemplatesKeeper keeper;
        keeper.Load(App());
        SPage page(keeper);
        page.tree->setCurrentItem(Child(page.tree, "SQL", "d"));
        page.edit->setPlainText(QStringLiteral("SELECT 1"));
        // Leaving the editor commits the text.
        page.tab->CommitText();
        page.tab->Apply();
        // The edited default has become the user's own entry and is written, while the untouched
        // "e" stays out of the file.
        QCOMPARE(Read(UserFile()), List({Entry("d", "SQL", "SELECT 1")}));

        // Restoring brings the default text back, trimmed, and the user's entry stays.
        page.tab->RestoreDefaults();
        // The item is looked up again instead of keeping a pointer across the restore.
        page.tree->setCurrentItem(Child(page.tree, "SQL", "d"));
        QCOMPARE(page.edit->toPlainText(), QStringLiteral("SELECT @x"));
        page.tab->Apply();
        // The entry is still written after the restore, now holding the default's text.
        QCOMPARE(Read(UserFile()), List({Entry("d", "SQL", "SELECT @x")}));
    }
};

// Written out by hand because the application object must be a CSnippetApp, which App() relies on.
// It is created before the test object and outlives it.
int main(int argc, char **argv)
{
    CSnippetApp app(argc, argv);
    tst_SnippetStorage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_snippetstorage.moc"

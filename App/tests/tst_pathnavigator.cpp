// The path navigator: what a reference found in text opens, and where the caret goes;
// files that could run are never handed to the desktop without asking.

#include "App/App/PathNavigator.h"
#include "App/tests/ProbeRun.h"
#include "Interface/IDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

#include <sys/stat.h>

namespace {

// A file type as a language plug-in registers it: it claims names by extension.
class CExtensionType : public TE::SDK::IFileType
{
public:
    // The extensions are taken as given, with or without a leading dot; fileOfType() passes both
    // forms to see how the navigator reads them.
    explicit CExtensionType(std::vector<std::wstring> extensions)
        : m_extensions(std::move(extensions))
    {}
    ~CExtensionType() override = default;

    // Empty because fileOfType() keeps the object on the stack; deleting it here would destroy it
    // twice.
    void Release() override {}
    // This query and the next answer 0 for every document, so GetExtensions() is the only member
    // through which this type can claim a file.
    int IsDocumentOfType(TE::SDK::IDocument *) override { return 0; }
    int IsCompatibleDocument(TE::SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return L"Test"; }
    std::wstring GetFilter() override { return L"Test files (*.test)"; }
    std::vector<std::wstring> GetExtensions() override { return m_extensions; }
    TE::SDK::IFileType *CreateInstance(TE::SDK::IDocument *) override { return nullptr; }

private:
    std::vector<std::wstring> m_extensions;
};

// Writes the content first and then replaces the permissions as a whole, so the execute bit is set
// exactly when asked for. The result is false if either step fails, and the callers wrap it in
// QVERIFY.
bool makeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    if (!writeAll(path, content))
        return false;
    // Reading and writing for the owner is the base; group and others get nothing.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return QFile::setPermissions(path, permissions);
}

// One step of the program run. Steps with a name are rows of the navigation table;
// "{root}" in paths, the last document and the addresses stands for the sandbox folder.
struct SNavRow
{
    // An empty name marks a step that only prepares the next ones: it runs in its place, but gets
    // no table row and no stored result.
    QString name;
    // The step as the program receives it, except that initTestCase() first replaces the root mark
    // in its text values.
    QJsonObject step;
    // Expected return value of the step; 1 is the usual one, 0 stands for nothing opened.
    int result = 1;
    // An empty text is a real expectation, namely that no last document is handed out; leaving the
    // check out takes the dash.
    QString last;       // title of the last document; "-": not checked
    // The marker is -2 because -1 is already taken: navigate() reads a missing line as -1, and the
    // steps pass -1 for "no line given".
    int line = -2;      // caret after the step; -2: not checked
    // Compared together with the line, so it counts only in rows that set one.
    int column = -2;
    // Compared in every named row, so an empty list states that nothing reached the desktop.
    QStringList urls;   // handed to the desktop by this step
    // The program reports a running total; navigate() subtracts the total before the step to get
    // this number.
    int asked = 0;      // questions asked by this step
};

// The mark lets rows() be written without knowing the sandbox folder, which is found out in
// initTestCase().
const QString kRootMark = QStringLiteral("{root}");

} // namespace

// The navigation rows share one run of the program: initTestCase() plays all steps and files the
// results by row name, and navigate() merely compares them. The three other data-driven tests call
// static functions of CPathNavigator directly and do not use that run.
class tst_PathNavigator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void canRunAsProgram_data();
    void canRunAsProgram();
    void localPath_data();
    void localPath();
    void fileOfType_data();
    void fileOfType();

    void navigate_data();
    void navigate();
    void questionNamesTheFile();

private:
    // Built anew at each call from fixed values, so two calls give the same rows in the same
    // order; matching results by index depends on that.
    QList<SNavRow> rows() const;
    // Takes the text by value because replace() changes the string in place.
    QString rooted(QString text) const { return text.replace(kRootMark, m_root); }

    // Scratch folder for canRunAsProgram(); the program run has its own folder in m_box.
    QTemporaryDir m_dir;
    // What the root mark stands for, without dot segments or a trailing slash, since expected
    // paths are compared as text.
    QString m_root;
    std::unique_ptr<AppSandbox> m_box;
    // Kept after the run because questionNamesTheFile() reads its messages.
    SRun m_run;
    // Keyed by row name, so names have to be unique; a second row of the same name would replace
    // the result of the first.
    std::map<QString, QJsonObject> m_results;
    // Total of questions asked before the row's step, counting those of unnamed steps too.
    std::map<QString, int> m_askedBefore;
};

QList<SNavRow> tst_PathNavigator::rows() const
{
    const QString a = QStringLiteral("{root}/work/a.probe");
    // The defaults of -1 mean that no line and no column are given. Other negative lines are real
    // input: the row with -7 expects the first line.
    const auto nav = [](const QString &path, int line = -1, int column = -1) {
        return step(QStringLiteral("navigate"),
                    {{QStringLiteral("path"), path}, {QStringLiteral("line"), line}, {QStringLiteral("column"), column}});
    };
    // Works on its own copy of the step, so calls can be nested around nav() to add one key at a
    // time.
    const auto with = [](QJsonObject step, const QString &key, const QJsonValue &value) {
        step[key] = value;
        return step;
    };
    // Marks the text as an address instead of a path. The two rows with files that could run show
    // the difference: refused as an address they still expect 1, refused as a path 0.
    const auto address = [&](const QString &text) { return with(nav(text), QStringLiteral("address"), 1); };

    QList<SNavRow> list;
    // Documents of the registered type open in the IDE with the caret placed.
    // The first row keeps a.probe as "a" for the caret step further down.
    list << SNavRow{QStringLiteral("absolute path, line and column"),
                    with(nav(a, 2, 3), QStringLiteral("as"), QStringLiteral("a")), 1, a, 2, 3, {}, 0}
         << SNavRow{QStringLiteral("column -1 is the line start"), nav(a, 3, -1), 1, a, 3, 0, {}, 0}
         << SNavRow{QStringLiteral("anchor: caret at the quote before it"),
                    with(nav(a), QStringLiteral("anchor"), QStringLiteral("name")), 1, a, 4, 5, {}, 0}
         << SNavRow{QStringLiteral("anchor not found: caret stays"),
                    with(nav(a), QStringLiteral("anchor"), QStringLiteral("nowhere")), 1, a, 4, 5, {}, 0}
         << SNavRow{QStringLiteral("no line, no anchor: caret stays"), nav(a), 1, a, 4, 5, {}, 0}
         << SNavRow{QStringLiteral("column past the line end is clamped"), nav(a, 1, 99), 1, a, 1, 3, {}, 0}
         << SNavRow{QStringLiteral("line past the text is clamped to the last line"), nav(a, 10000, 2), 1, a, 6, 0, {}, 0}
         << SNavRow{QStringLiteral("negative line is clamped to the first"), nav(a, -7, 2), 1, a, 0, 2, {}, 0}
         << SNavRow{QStringLiteral("line 1 column 1 splits no surrogate pair"),
                    nav(QStringLiteral("{root}/work/b.probe"), 1, 1), 1, QStringLiteral("{root}/work/b.probe"), 1, 0, {}, 0}
         // Columns count UTF-16 units: the emoji before the quote is two.
         << SNavRow{QStringLiteral("anchor after a character outside the BMP"),
                    with(nav(QStringLiteral("{root}/work/b.probe")), QStringLiteral("anchor"), QStringLiteral("id")), 1,
                    QStringLiteral("{root}/work/b.probe"), 1, 2, {}, 0}
         // Flag 0: the document is returned, the caret does not move.
         << SNavRow{QString(), setCaret(QStringLiteral("a"), 5, 2), 1, QStringLiteral("-"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("flag 0 leaves the caret"), with(nav(a, 0, 0), QStringLiteral("flag"), 0), 1, a, 5, 2, {}, 0}
         << SNavRow{QStringLiteral("relative path against the working folder"),
                    with(nav(QStringLiteral("sub/c.probe"), 1), QStringLiteral("cwd"), QStringLiteral("{root}/work")),
                    1, QStringLiteral("{root}/work/sub/c.probe"), 1, 0, {}, 0}
         << SNavRow{QStringLiteral("dot segments and backslashes"),
                    nav(QStringLiteral("{root}/work/sub/..\\sub\\c.probe"), 2), 1, QStringLiteral("{root}/work/sub/c.probe"), 2, 0, {}, 0}
         << SNavRow{QStringLiteral("file: address with an escaped space"),
                    nav(QStringLiteral("file://{root}/work/with%20space.probe"), 1, 1), 1,
                    QStringLiteral("{root}/work/with space.probe"), 1, 1, {}, 0}
         << SNavRow{QStringLiteral("file: address of another host opens nothing"),
                    nav(QStringLiteral("file://elsewhere{root}/work/a.probe"), 1), 0, QStringLiteral("-"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("missing file of the type opens nothing"),
                    nav(QStringLiteral("{root}/work/gone.probe"), 1), 0, QStringLiteral("{root}/work/with space.probe"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("missing file of no type opens nothing"),
                    nav(QStringLiteral("{root}/work/gone.png")), 0, QStringLiteral("-"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("empty path opens nothing"), nav(QString()), 0, QStringLiteral("-"), -2, -2, {}, 0}
         // Only regular files are documents; a pipe would never finish reading.
         << SNavRow{QStringLiteral("folder named like the type"), nav(QStringLiteral("{root}/work/folder.probe")), 0,
                    QStringLiteral("{root}/work/with space.probe"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("named pipe of the type"), nav(QStringLiteral("{root}/work/pipe.probe")), 0,
                    QStringLiteral("{root}/work/with space.probe"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("named pipe of no type"), nav(QStringLiteral("{root}/work/pipe")), 0,
                    QStringLiteral("-"), -2, -2, {}, 0}
         // Everything else goes to the desktop.
         << SNavRow{QStringLiteral("web address"), address(QStringLiteral("https://example.com/a?b=c#d")), 1,
                    QStringLiteral("-"), -2, -2, {QStringLiteral("https://example.com/a?b=c#d")}, 0}
         << SNavRow{QStringLiteral("address that looks like a local path"), address(a), 1, QStringLiteral("-"), -2, -2, {a}, 0}
         << SNavRow{QStringLiteral("malformed address: nothing, still 1"), address(QStringLiteral("http://[::1")), 1,
                    QStringLiteral("-"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("file of no type goes to the desktop"), nav(QStringLiteral("{root}/work/picture.png")), 1,
                    QStringLiteral("-"), -2, -2, {QStringLiteral("file://{root}/work/picture.png")}, 0}
         << SNavRow{QStringLiteral("folder goes to the desktop"), nav(QStringLiteral("{root}/work/sub")), 1,
                    QStringLiteral("-"), -2, -2, {QStringLiteral("file://{root}/work/sub")}, 0}
         // Files that could run: asked first, default No. The first question is answered Yes.
         << SNavRow{QStringLiteral("script answered Yes goes to the desktop"), nav(QStringLiteral("{root}/work/tool.py")), 1,
                    QStringLiteral("-"), -2, -2, {QStringLiteral("file://{root}/work/tool.py")}, 1}
         // The large-file question is refused: the open gives no document to hand out.
         << SNavRow{QStringLiteral("refused open leaves no last document"), nav(QStringLiteral("{root}/work/big.probe"), 1), 0,
                    QString(), -2, -2, {}, 1}
         << SNavRow{QStringLiteral("executable answered No stays"), nav(QStringLiteral("{root}/work/run-me")), 0,
                    QStringLiteral("-"), -2, -2, {}, 1}
         << SNavRow{QStringLiteral("script without execute bit"), nav(QStringLiteral("{root}/work/script")), 0,
                    QStringLiteral("-"), -2, -2, {}, 1}
         << SNavRow{QStringLiteral("desktop launcher"), nav(QStringLiteral("{root}/work/app.desktop")), 0,
                    QStringLiteral("-"), -2, -2, {}, 1}
         << SNavRow{QStringLiteral("launcher as a file: address"), address(QStringLiteral("file://{root}/work/app.desktop")), 1,
                    QStringLiteral("-"), -2, -2, {}, 1}
         << SNavRow{QStringLiteral("executable as a bare address"), address(QStringLiteral("{root}/work/run-me")), 1,
                    QStringLiteral("-"), -2, -2, {}, 1}
         // A closed document is not handed out afterwards.
         << SNavRow{QStringLiteral("open before closing"),
                    with(nav(QStringLiteral("{root}/work/sub/c.probe"), 0), QStringLiteral("as"), QStringLiteral("c")), 1,
                    QStringLiteral("{root}/work/sub/c.probe"), 0, 0, {}, 0}
         << SNavRow{QString(), closeDocs({QStringLiteral("c")}), 1,
                    QStringLiteral("-"), -2, -2, {}, 0}
         << SNavRow{QStringLiteral("last document closed"), nav(QStringLiteral("{root}/work/gone.probe")), 0, QString(), -2, -2, {}, 0};
    // The closing rows belong together: c.probe is opened, closed under its short name, and then a
    // failed open must report an empty last document. Without the unnamed step between them the
    // last row would still see c.probe.
    return list;
}

// Prepares the files, runs the program once with every step and stores the results by name. A
// failure here stops the test before any row is looked at.
void tst_PathNavigator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_box = std::make_unique<AppSandbox>();
    QVERIFY(m_box->isValid());
    // The parent of the program's folder; cleanPath() resolves the two dots, which would otherwise
    // stay in every expected path.
    m_root = QDir::cleanPath(m_box->appDir() + QStringLiteral("/.."));
    const QString work = m_root + QStringLiteral("/work/");
    QVERIFY(makeFile(work + QStringLiteral("a.probe"), "zero\none\ntwo\nthree\nfour \"name\" here\nfive\n"));
    QVERIFY(makeFile(work + QStringLiteral("b.probe"), QStringLiteral("x\n\U0001F600\"id\" y\n").toUtf8()));
    QVERIFY(makeFile(work + QStringLiteral("sub/c.probe"), "c0\nc1\nc2\n"));
    QVERIFY(makeFile(work + QStringLiteral("with space.probe"), "s0\ns1\n"));
    // A folder whose name carries the registered extension, to show that the name alone does not
    // make a document.
    QVERIFY(QDir().mkpath(work + QStringLiteral("folder.probe")));
    // Neither of the registered type nor marked as a program, so it goes to the desktop without a
    // question.
    QVERIFY(makeFile(work + QStringLiteral("picture.png"), QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // It has no execute bit and no "#!" line, so the ending of the name is what remains as a
    // reason to ask.
    QVERIFY(makeFile(work + QStringLiteral("tool.py"), "print(1)\n"));
    // The content is plain text and the name has no ending; the execute bit alone must raise the
    // question.
    QVERIFY(makeFile(work + QStringLiteral("run-me"), "plain words\n", true));
    // The opposite case: no execute bit and no ending, but a first line that names an interpreter.
    QVERIFY(makeFile(work + QStringLiteral("script"), "#!/bin/sh\necho hi\n"));
    QVERIFY(makeFile(work + QStringLiteral("app.desktop"), "[Desktop Entry]\nType=Application\nExec=true\n"));
    // Large enough for the open itself to ask. The name is of the registered type, so this
    // question comes from opening the document in the program and not from the check for programs.
    QVERIFY(makeFile(work + QStringLiteral("big.probe"), QByteArray(2100000, 'b')));
    // mkfifo() takes a native byte path and returns 0 on success. The temporary byte array lives
    // until the call is over, so its pointer stays valid.
    QCOMPARE(::mkfifo(QFile::encodeName(work + QStringLiteral("pipe.probe")).constData(), 0600), 0);
    // The same pipe without an extension, which takes the way of files of no type.
    QCOMPARE(::mkfifo(QFile::encodeName(work + QStringLiteral("pipe")).constData(), 0600), 0);

    QJsonArray steps;
    // Unnamed rows are sent as well; leaving them out would shift the results against the rows.
    for (const SNavRow &row : rows()) {
        QJsonObject step = row.step;
        // keys() returns a separate list, so the step can be changed inside the loop.
        for (const QString &key : step.keys()) {
            // Numbers such as line and column pass unchanged, as do values that are arrays.
            if (step.value(key).isString())
                step[key] = rooted(step.value(key).toString());
        }
        steps << step;
    }
    // Registers one file type with the single extension "probe" for this run and names the address
    // schemes whose openings are to be recorded.
    const QJsonObject more{{QStringLiteral("fileTypes"), QJsonArray{QJsonArray{QStringLiteral("probe")}}},
                           {QStringLiteral("urlSchemes"),
                            QJsonArray{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QString()}}};
    // There is a single prepared answer, and the first question of the run uses it up. That has to
    // be the one for tool.py; a row that asks earlier would take the Yes, and both the tool.py row
    // and questionNamesTheFile() would fail.
    m_run = runSteps(*m_box, steps, {QStringLiteral("Yes")}, more);
    // On failure the last 2000 bytes of the program's error output become the message.
    QVERIFY2(m_run.ok, m_run.stderrText.right(2000).constData());

    const QJsonArray &results = m_run.results;
    // Results are matched to rows by index below, which holds only if every step gave exactly one.
    QCOMPARE(results.size(), steps.size());
    const QList<SNavRow> all = rows();
    int asked = 0;
    for (int i = 0; i < all.size(); ++i) {
        const QJsonObject result = results.at(i).toObject();
        // Unnamed steps store nothing, yet the total after the loop body's end still takes their
        // questions in.
        if (!all.at(i).name.isEmpty()) {
            m_results[all.at(i).name] = result;
            // At this point the variable holds the total after the previous step. For big.probe
            // that is 1, from tool.py; its own result reports 2, which makes one question.
            m_askedBefore[all.at(i).name] = asked;
        }
        // Assigned and not added, because the program reports the total so far.
        asked = result.value(QStringLiteral("asked")).toInt();
    }
}

// The positive rows carry one sign of a program each where possible, so a failing row points to
// the sign that was missed. The others show what must not be taken for a program.
void tst_PathNavigator::canRunAsProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("runs");
    // "file", "dir" and "fifo" choose what is created under the name; with another word nothing is
    // created.
    QTest::addColumn<QString>("kind");
    const QString file = QStringLiteral("file");
    QTest::newRow("execute bit on plain text") << "notes" << QByteArray("words\n") << true << true << file;
    // The name has no ending, so the answer must come from the first bytes of the content.
    QTest::newRow("shebang without execute bit") << "tool" << QByteArray("#!/usr/bin/env python3\n") << false << true << file;
    QTest::newRow("desktop launcher") << "start.desktop" << QByteArray("[Desktop Entry]\n") << false << true << file;
    QTest::newRow("shell script by name") << "build.sh" << QByteArray("echo\n") << false << true << file;
    // The ending is compared without regard to letter case.
    QTest::newRow("name in capitals") << "BUILD.SH" << QByteArray("echo\n") << false << true << file;
    // The literal is in two pieces because E is a hexadecimal digit and would be read as part of
    // the escape. The length of 7 covers both pieces.
    QTest::newRow("Linux program") << "prog" << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << false << true << file;
    // The length is given because the last byte is zero; without it the byte array would end after
    // three bytes.
    QTest::newRow("program of another system") << "setup.dat" << QByteArray("MZ\x90\x00", 4) << false << true << file;
    QTest::newRow("plain text") << "readme.txt" << QByteArray("hello\n") << false << false << file;
    QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false << false << file;
    QTest::newRow("page") << "index.html" << QByteArray("<html></html>\n") << false << false << file;
    // "sh" inside a name is no extension.
    QTest::newRow("extension only by prefix") << "notes.shx" << QByteArray("text\n") << false << false << file;
    // Folders carry the execute bit; they open in the file manager.
    QTest::newRow("folder") << "site.sh" << QByteArray() << false << false << "dir";
    // Looking into a pipe would wait for a writer forever.
    QTest::newRow("named pipe") << "fifo" << QByteArray() << false << false << "fifo";
    // The name ends like a script, but without a file there is nothing that could run.
    QTest::newRow("missing") << "gone.sh" << QByteArray() << false << false << "none";
}

// Creates the entry described by the row, asks the function directly and removes the entry again.
void tst_PathNavigator::canRunAsProgram()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, runs);
    QFETCH(QString, kind);
    const QString folder = m_dir.path() + QStringLiteral("/run/");
    const QString path = folder + name;
    // mkpath() also succeeds when the folder is already there, so every row can call it.
    QVERIFY(QDir().mkpath(folder));
    if (kind == QLatin1String("file"))
        QVERIFY(makeFile(path, content, executable));
    else if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // A failed comparison leaves the function at once and skips the removal below. The rows use
    // different names, so a leftover does not meet a later row, and the temporary folder takes it
    // along at the end.
    QCOMPARE(CPathNavigator::CanRunAsProgram(path), runs);
    // QFile::remove() does not remove folders, hence the two ways. For the missing file it just
    // returns false, which is ignored.
    if (kind == QLatin1String("dir"))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The expected value is an absolute path with plain slashes and no dot segments, or an empty text
// when the reference names nothing on this machine. The conversion is checked as text; no file is
// created for it.
void tst_PathNavigator::localPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute") << "/srv/site/a.php" << "/srv/site/a.php";
    QTest::newRow("dot segments") << "/srv/site/x/../a.php" << "/srv/site/a.php";
    QTest::newRow("backslashes") << "/srv\\site\\a.php" << "/srv/site/a.php";
    // A relative path is completed with the working folder of the test process, so the expected
    // value is put together when the table is built.
    QTest::newRow("relative") << "site/a.php" << QDir::currentPath() + QStringLiteral("/site/a.php");
    QTest::newRow("file address") << "file:///srv/site/a.php" << "/srv/site/a.php";
    // %20 becomes a space, and the two escaped bytes C3 A4 are the UTF-8 form of a single
    // character.
    QTest::newRow("file address, escapes decoded") << "file:///srv/my%20site/%C3%A4.php"
                                                  << QStringLiteral("/srv/my site/\u00e4.php");
    QTest::newRow("file address, one slash") << "file:/srv/a.php" << "/srv/a.php";
    QTest::newRow("file address, capital scheme") << "FILE:///srv/a.php" << "/srv/a.php";
    // localhost in the address means this machine and is dropped from the path.
    QTest::newRow("file address of localhost") << "file://localhost/srv/a.php" << "/srv/a.php";
    // Another host gives an empty path; cutting the host off would point to an unrelated local
    // file.
    QTest::newRow("file address of another host") << "file://server/share/a.php" << QString();
    // Empty input stays empty and is not completed to the working folder.
    QTest::newRow("empty") << QString() << QString();
}

void tst_PathNavigator::localPath()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    // A null and an empty QString compare equal, so rows that expect no path accept either.
    QCOMPARE(CPathNavigator::LocalPath(text), path);
}

// A claim depends on the end of the file name in the last path segment and ignores letter case.
// The rows also fix what counts as an extension at all.
void tst_PathNavigator::fileOfType_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("claimed");
    const QStringList php{QStringLiteral("php"), QStringLiteral("phtml")};
    QTest::newRow("first extension") << php << "/a/index.php" << true;
    QTest::newRow("second extension") << php << "/a/page.phtml" << true;
    QTest::newRow("letter case") << php << "/a/INDEX.PHP" << true;
    // The extension has to match up to the end of the name; "php" at the start of "php5" is not
    // enough.
    QTest::newRow("longer extension") << php << "/a/index.php5" << false;
    QTest::newRow("extension in a folder name") << php << "/a/b.php/readme" << false;
    // Nothing stands before the dot, so ".php" is a whole name and not an extension.
    QTest::newRow("hidden file named like the extension") << php << "/a/.php" << false;
    // The registered extension itself contains a dot, so comparing only the part after the last
    // dot, "php", would miss this file.
    QTest::newRow("two-part extension") << QStringList{QStringLiteral("blade.php")} << "/v/home.blade.php" << true;
    // A leading dot in the registered text is accepted, so ".css" and "css" mean the same.
    QTest::newRow("extension written with a dot") << QStringList{QStringLiteral(".css")} << "/s/site.css" << true;
    QTest::newRow("no extensions") << QStringList() << "/a/index.php" << false;
}

void tst_PathNavigator::fileOfType()
{
    QFETCH(QStringList, extensions);
    QFETCH(QString, path);
    QFETCH(bool, claimed);
    // The file type interface works with std::wstring, so the extensions are converted first.
    std::vector<std::wstring> wide;
    for (const QString &extension : extensions)
        wide.push_back(extension.toStdWString());
    CExtensionType type(wide);
    QCOMPARE(CPathNavigator::IsFileOfType(&type, path), claimed);
}

// Turns the named rows into test data. The program is not started here; its results are already in
// m_results, because initTestCase() runs before any test data is built.
void tst_PathNavigator::navigate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("asked");
    for (const SNavRow &row : rows()) {
        if (row.name.isEmpty())
            continue;
        QStringList urls;
        for (const QString &url : row.urls)
            urls << rooted(url);
        QTest::newRow(row.name.toUtf8().constData())
            << row.name << row.result << rooted(row.last) << row.line << row.column << urls << row.asked;
    }
}

// Compares one stored result with its row. A single row can be run alone, since initTestCase()
// still plays the whole sequence of steps before it.
void tst_PathNavigator::navigate()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, last);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QStringList, urls);
    QFETCH(int, asked);
    // Checked first because at() throws for a name that has no result.
    QVERIFY(m_results.count(name));
    const QJsonObject got = m_results.at(name);
    // A step that failed inside the program reports a text, which is shown here before the less
    // telling comparisons.
    QVERIFY2(!got.contains(QStringLiteral("error")), qPrintable(got.value(QStringLiteral("error")).toString()));
    QCOMPARE(got.value(QStringLiteral("result")).toInt(), result);
    if (last != QLatin1String("-"))
        QCOMPARE(got.value(QStringLiteral("last")).toString(), last);
    if (line != -2) {
        // A result without a caret position is read as -1, which differs from every line the rows
        // expect, so it cannot pass unnoticed.
        QCOMPARE(got.value(QStringLiteral("line")).toInt(-1), line);
        QCOMPARE(got.value(QStringLiteral("column")).toInt(-1), column);
    }
    QStringList handed;
    for (const QJsonValue &url : got.value(QStringLiteral("urls")).toArray())
        handed << url.toString();
    // Whole lists are compared, so an address too many, one missing or a different order all fail.
    QCOMPARE(handed, urls);
    // For the row with "script" the total goes from 3 to 4: tool.py, big.probe and run-me have
    // asked before it.
    QCOMPARE(got.value(QStringLiteral("asked")).toInt() - m_askedBefore.at(name), asked);
}

// Looks at the first message of the whole run. The rows before tool.py expect no questions, so
// this message belongs to tool.py; the text must show the full path and not just the file name.
void tst_PathNavigator::questionNamesTheFile()
{
    const QJsonArray &messages = m_run.messages;
    QVERIFY(!messages.isEmpty());
    const QJsonObject first = messages.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("Open File"));
    QCOMPARE(first.value(QStringLiteral("text")).toString(),
             QStringLiteral("The file ") + m_root
                 + QStringLiteral("/work/tool.py can run as a program.\nOpen it anyway?"));
}

QTEST_MAIN(tst_PathNavigator)
#include "tst_pathnavigator.moc"

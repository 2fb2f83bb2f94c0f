// The output window and the output bar: lines posted from many threads, kinds with
// their prefixes and colours, the shaping of a line, line queries, mouse handling and
// the Output context menu over a real commands storage.

#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/MainFrame/OutputBar.h"
#include "App/Menu/ContextMenu.h"
#include "App/tests/TestApp.h"
#include "Components/FindReplComponent/FindOutputMgr.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QVBoxLayout>
#include "App/tests/TestFrame.h"

#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

using TE::SDK::IOutputWnd;

namespace {

// Valid only while the application object is a CTestApp; the cast does not check it.
CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

// The main frame as the output bar sees it: output windows, its context-menu event.
class CFrameHost final : public CTestFrame
{
public:
    CFrameHost() { m_pWindow = nullptr; }
    // Each call makes a new window and this host keeps no pointer to it, so its lifetime is up to
    // the caller and to the panel it is put in.
    TE::SDK::IOutputWnd *CreateOutputWnd() override { return new COutputWindow(); }
};

// The main frame's docking bars stand outside this test: a bar is a plain panel that
// holds its content, and the manager records what it was asked for.
class CPanelBar final : public QWidget, public TE::SDK::IBar
{
public:
    // Adding the content to the layout makes it a child of the panel, so deleting the panel
    // deletes the output window too. Both lifetime tests below depend on this. The custom policy
    // turns a right click into a signal instead of a menu of the panel's own.
    explicit CPanelBar(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(content);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }
    // Raised in the destructor's body, before QWidget deletes the children, so listeners hear of
    // it while the content still exists.
    ~CPanelBar() override { sigDestroyed(this); }

    TE::SDK::IToolBar *GetToolBar(unsigned) override { return nullptr; }
    void Show() override {}
    void SetUserData(int) override {}
    int GetState() override { return 0; }
    void SetState(int) override {}
    // Deletes the panel directly; whoever owns it through a smart pointer has to give up that
    // ownership first.
    void Release() override { delete this; }
};

// Records the arguments of the latest CreateBar call for the tests to compare, and owns the panel
// it made. A second call would replace the first panel, and delete it together with its content.
class CPanelBars final : public TE::SDK::IDocBarManager
{
public:
    TE::SDK::IBar *CreateBar(const std::wstring &name, QWidget *content, unsigned type, int unused) override
    {
        m_sName = QString::fromStdWString(name);
        m_pContent = content;
        m_nType = type;
        m_nUnused = unused;
        m_pBar = std::make_unique<CPanelBar>(content);
        // The caller gets a plain pointer that is valid only as long as m_pBar holds the panel.
        return m_pBar.get();
    }
    int GetBarArea(QObject *) override { return 5; }
    void ShowBar(TE::SDK::IBar *, int, int) override {}
    void ShowPropertyBar() override {}
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }

    QString m_sName;
    QWidget *m_pContent = nullptr;
    unsigned m_nType = 0;
    int m_nUnused = 0;
    std::unique_ptr<CPanelBar> m_pBar;
};

// Out-of-range lines are passed on as they are; lineQueries relies on that to test the window's
// own handling.
QString LineText(IOutputWnd &window, int line)
{
    return QString::fromStdWString(window.GetLineText(line));
}

QStringList AllLines(IOutputWnd &window)
{
    QStringList lines;
    for (int i = 0; i < window.GetLineCount(); ++i)
        lines << LineText(window, i);
    return lines;
}

// The colours of every piece of text on a line.
QSet<QString> LineColours(const QPlainTextEdit &window, int line)
{
    // A set folds pieces of the same colour together, so a single entry means that prefix and text
    // are painted alike. An empty line gives an empty set.
    QSet<QString> colours;
    const QTextBlock block = window.document()->findBlockByNumber(line);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        colours << it.fragment().charFormat().foreground().color().name(QColor::HexArgb);
    return colours;
}

// Changes only the background that text is drawn on, which is what makes a window count as light
// or dark in kinds().
void SetBase(QWidget &widget, const QColor &base)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, base);
    widget.setPalette(palette);
}

// A point inside the text of a line, in viewport coordinates.
QPoint PointOnLine(QPlainTextEdit &window, int line, int column)
{
    // The window should be shown first, so that the text is laid out and the rectangle matches
    // what is on screen. The column has to lie within the line: moving right past its end would
    // carry the cursor into the next line.
    QTextCursor cursor(window.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    return window.cursorRect(cursor).center();
}

QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

void SetClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString SelectedText(const QPlainTextEdit &window)
{
    return window.textCursor().selectedText();
}

// textCursor() returns a copy, so the changed cursor must be set again to have an effect. The
// window's own current line is not touched by this, and several tests use that difference.
void ClearSelection(QPlainTextEdit &window)
{
    QTextCursor cursor = window.textCursor();
    cursor.clearSelection();
    window.setTextCursor(cursor);
}

// The lines have different texts, so a wrong line is noticed at once, and several words each, so a
// selected word can be told from a selected line.
const QStringList kFiveLines = {
    QStringLiteral("alpha one"),
    QStringLiteral("beta two words"),
    QStringLiteral("gamma three more words"),
    QStringLiteral("delta four"),
    QStringLiteral("epsilon five"),
};

// Kind -1 adds no prefix, so each line in the window equals its entry in the list.
void Fill(IOutputWnd &window, const QStringList &lines)
{
    for (const QString &line : lines)
        window.AddString(line.toStdWString(), -1);
}

} // namespace

class tst_output : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postedFromFourThreadsAllArriveInOrder();
    void kinds_data();
    void kinds();
    void shaping_data();
    void shaping();
    void emptyLinesKeepTheirPlace();
    void timedString();
    void outputDockingBar();
    void outputWindowGoesWithItsBar();
    void lineQueries();
    void copy();
    void doubleClickRaisesLineSignal_data();
    void doubleClickRaisesLineSignal();
    void otherDoubleClickSelectsNoLine();
    void selectLineAtCursor();
    void copyKeyBeatsApplicationShortcut();
    void contextMenuCommands();
    void commandsOutliveTheirManager();

private:
    // Shared by all the tests in this class; init() keeps them apart by using a new file name each
    // time.
    QTemporaryDir m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    // One frame serves every test, so a test that hands it a bar manager has to take the manager
    // away again.
    CFrameHost m_frame;
};

void tst_output::init()
{
    // Counts on through the whole run: settings1.ini, settings2.ini and so on. Each test function
    // and data row therefore starts with empty settings.
    static int round = 0;
    QVERIFY(m_dir.isValid());
    const QString ini = m_dir.filePath(QStringLiteral("settings%1.ini").arg(++round));
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(
        App(), L"Software\\Tessel\\TesselIDE\\", new QSettings(ini, QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    App()->m_pMainFrame = &m_frame;
}

// The application's pointers are cleared before the registry is destroyed, so they never point at
// a dead object.
void tst_output::cleanup()
{
    App()->m_pMainFrame = nullptr;
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
}

// ---------------------------------------------------------------------------------------
// Posting

void tst_output::postedFromFourThreadsAllArriveInOrder()
{
    // Each thread uses its own number as the kind, so the prefix of a line has to agree with the
    // thread named in its text. Lines of different threads may mix freely; only the order within
    // one thread is checked.
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 250;
    COutputWindow window;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The window is shared by reference, but t is copied, because the loop goes on changing it
        // while the thread runs.
        threads.emplace_back([&window, t] {
            for (int n = 0; n < kLinesEach; ++n) {
                const std::wstring text = QStringLiteral("T%1 %2").arg(t).arg(n).toStdWString();
                if (t % 2) {
                    // Odd threads go through a status object, which stays theirs.
                    CBaseOutputStatus status(text, t);
                    // The status object dies at the end of this pass of the loop, so the window
                    // must have taken what it needs by the time the call returns.
                    window.PostStatus(&status);
                } else {
                    window.PostString(text, t);
                }
            }
        });
    }
    // No events are handled on this thread while it joins. Posting must therefore not wait for the
    // user-interface thread, or the test would hang here.
    for (std::thread &thread : threads)
        thread.join();

    // Runs the event loop until all 4 * 250 = 1000 lines have arrived.
    QTRY_COMPARE(window.GetLineCount(), kThreads * kLinesEach);
    const QString prefixes[kThreads] = {QStringLiteral("Status: "),
                                        QStringLiteral("Error: "),
                                        QStringLiteral("Command: "),
                                        QStringLiteral("Response: ")};
    const QRegularExpression shape(QStringLiteral("^([A-Za-z]+: )T(\\d) (\\d+)$"));
    // Holds the next number due from each thread. After "T2 7", for example, the next line of
    // thread 2 has to be "T2 8"; a lost, doubled or swapped line breaks the count.
    std::vector<int> next(kThreads, 0);
    for (const QString &line : AllLines(window)) {
        const QRegularExpressionMatch match = shape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const int thread = match.captured(2).toInt();
        // The pattern accepts any digit, so the number is checked before it is used as an index.
        QVERIFY(thread < kThreads);
        QCOMPARE(match.captured(1), prefixes[thread]);
        QCOMPARE(match.captured(3).toInt(), next[thread]);
        ++next[thread];
    }
    QCOMPARE(next, std::vector<int>(kThreads, kLinesEach));
}

// ---------------------------------------------------------------------------------------
// Kinds, prefixes and colours

void tst_output::kinds_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("colour");

    // What a kind looks like: its prefix, and its colour on a light and on a dark background,
    // written as #AARRGGBB.
    struct SKind
    {
        int kind;
        const char *prefix;
        const char *light;
        const char *dark;
    };
    // Kinds 5, 7 and 8 share one prefix and colour. The values -1, -2 and 9 stand for kinds
    // without a prefix, which are painted like kind 0.
    const SKind kinds[] = {
        {0, "Status: ", "#ff000000", "#ffffffff"},
        {1, "Error: ", "#ffff0000", "#ffff0000"},
        {2, "Command: ", "#ff000080", "#ffffff00"},
        {3, "Response: ", "#ff008000", "#ff00ff00"},
        {4, "LogList: ", "#ff008080", "#ff00ffff"},
        {5, "TraceMsg: ", "#ff800080", "#ffff00ff"},
        {7, "TraceMsg: ", "#ff800080", "#ffff00ff"},
        {8, "TraceMsg: ", "#ff800080", "#ffff00ff"},
        {-1, "", "#ff000000", "#ffffffff"},
        {9, "", "#ff000000", "#ffffffff"},
        {-2, "", "#ff000000", "#ffffffff"},
    };
    // Eleven kinds on two backgrounds give 22 rows. The row "dark kind 2", for instance, expects
    // "Command: text" in #ffffff00.
    for (bool dark : {false, true}) {
        for (const SKind &k : kinds) {
            QTest::addRow("%s kind %d", dark ? "dark" : "light", k.kind)
                << dark << k.kind << QLatin1String(k.prefix) + QStringLiteral("text")
                << QString::fromLatin1(dark ? k.dark : k.light);
        }
    }
}

void tst_output::kinds()
{
    QFETCH(bool, dark);
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(QString, colour);

    COutputWindow window;
    // Set before any line is added, because the colour is chosen at the moment of adding.
    SetBase(window, dark ? QColor(30, 30, 30) : QColor(250, 250, 240));
    window.AddString(L"first", 0);
    window.PostString(L"text", kind);
    // The first line was added at once, the second was posted and arrives only through the event
    // loop, hence the wait for two.
    QTRY_COMPARE(window.GetLineCount(), 2);
    QCOMPARE(LineText(window, 1), line);
    QCOMPARE(LineColours(window, 1), QSet<QString>{colour});
    // The palette decides when a line is added: the earlier line keeps its colour.
    QCOMPARE(LineColours(window, 0), QSet<QString>{dark ? QStringLiteral("#ffffffff")
                                                        : QStringLiteral("#ff000000")});
}

// ---------------------------------------------------------------------------------------
// Shaping of a line

void tst_output::shaping_data()
{
    // Covers the limit of 500 characters, the trimming and the treatment of markup. The limit
    // applies to the trimmed text alone: the first row yields 7 characters of prefix and 500 of
    // text, 507 in all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");

    const QString digits = QStringLiteral("0123456789").repeated(60);
    QTest::newRow("600 characters keep the first 500")
        << digits << 1 << QStringLiteral("Error: ") + digits.left(500);
    QTest::newRow("exactly 500 are kept") << digits.left(500) << -1 << digits.left(500);
    QTest::newRow("501 lose the last") << digits.left(501) << -1 << digits.left(500);
    // The text is 506 characters long with its blanks. Trimmed first, it fits exactly; cut first,
    // it would lose its last three digits.
    QTest::newRow("cut after trimming")
        << QStringLiteral("   ") + digits.left(500) + QStringLiteral("   ") << 0
        << QStringLiteral("Status: ") + digits.left(500);
    // The cut never leaves half of a character outside the basic plane.
    QTest::newRow("surrogate pair at the cut")
        << digits.left(499) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("x") << -1
        << digits.left(499);
    // Here the pair takes positions 499 and 500, so it just fits and only "xyz" is dropped. In the
    // row above it would take 500 and 501, and so it goes as a whole, leaving 499 characters.
    QTest::newRow("surrogate pair before the cut")
        << digits.left(498) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("xyz") << -1
        << digits.left(498) + QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("blanks around are trimmed")
        << QStringLiteral(" \t  padded text \t ") << 3 << QStringLiteral("Response: padded text");
    QTest::newRow("markup shows as written")
        << QStringLiteral("<b>bold</b> & <i>it</i> &amp; &lt;x&gt;") << 2
        << QStringLiteral("Command: <b>bold</b> & <i>it</i> &amp; &lt;x&gt;");
    QTest::newRow("a line-break tag makes no second line")
        << QStringLiteral("one<br>two<p>three</p>") << -1
        << QStringLiteral("one<br>two<p>three</p>");
    // Only the ends are trimmed. AddTimedString's four blanks before "TIME" depend on this.
    QTest::newRow("inner blanks are kept")
        << QStringLiteral("Done    TIME - 14:05:09") << 0
        << QStringLiteral("Status: Done    TIME - 14:05:09");
}

void tst_output::shaping()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, line);

    COutputWindow window;
    window.PostString(text.toStdWString(), kind);
    // Waits for text rather than for a line count, because an empty document already counts as one
    // line.
    QTRY_VERIFY(!window.toPlainText().isEmpty());
    QCOMPARE(window.GetLineCount(), 1);
    QCOMPARE(LineText(window, 0), line);
    const QTextBlock block = window.document()->firstBlock();
    // Had the tags been read as HTML, "bold" and "it" would carry a bold or italic format even
    // where the visible text looked right.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        QCOMPARE(format.fontWeight(), int(QFont::Normal));
        QVERIFY(!format.fontItalic());
    }
}

void tst_output::emptyLinesKeepTheirPlace()
{
    COutputWindow window;
    window.AddString(L"", -1);
    window.AddString(L"   ", -1);
    window.AddString(L"third", 0);
    QCOMPARE(AllLines(window), (QStringList{QString(), QString(), QStringLiteral("Status: third")}));

    window.Clear();
    QCOMPARE(window.toPlainText(), QString());
    window.AddString(L"after", -1);
    QCOMPARE(AllLines(window), QStringList{QStringLiteral("after")});
}

void tst_output::timedString()
{
    COutputBar bar(App());
    auto *window = dynamic_cast<COutputWindow *>(bar.GetOutputWnd());
    QVERIFY(window);

    // The two times enclose the moment of the stamp, so it can be checked without knowing it
    // exactly.
    const QTime before = QTime::currentTime();
    bar.AddTimedString(QStringLiteral("Done"), 0);
    bar.PostString(L"next", 1);
    const QTime after = QTime::currentTime();
    // The second line, posted plainly, also shows that a timed line keeps its place before later
    // ones.
    QTRY_COMPARE(window->GetLineCount(), 2);

    const QRegularExpression shape(
        QStringLiteral("^Status: Done    TIME - (\\d\\d:\\d\\d:\\d\\d)$"));
    const QRegularExpressionMatch match = shape.match(LineText(*window, 0));
    QVERIFY2(match.hasMatch(), qPrintable(LineText(*window, 0)));
    const QTime stamp = QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss"));
    QVERIFY(stamp.isValid());
    if (before <= after) { // not across midnight
        // The stamp has whole seconds only, so the lower bound is cut down as well. With a start
        // at 14:05:09.700 and a stamp of 14:05:09, a comparison against the uncut time would fail.
        QVERIFY(stamp >= QTime(before.hour(), before.minute(), before.second()));
        QVERIFY(stamp <= after);
    }
    QCOMPARE(LineText(*window, 1), QStringLiteral("Error: next"));
}

// Checks what the output bar asks of the bar manager, then the first of two orders of destruction:
// the docking bar goes before the output bar.
void tst_output::outputDockingBar()
{
    CPanelBars bars;
    // The manager is a local object while the frame outlives the test, so the frame holds it just
    // for the constructor, which is where the docking bar is made.
    m_frame.m_pBars = &bars;
    auto bar = std::make_unique<COutputBar>(App());
    m_frame.m_pBars = nullptr;
    auto *window = dynamic_cast<COutputWindow *>(bar->GetOutputWnd());
    QVERIFY(window);
    QCOMPARE(bars.m_sName, QStringLiteral("Output"));
    QCOMPARE(bars.m_pContent, static_cast<QWidget *>(window));
    QCOMPARE(bars.m_nType, 1u);
    QCOMPARE(bars.m_nUnused, 9);
    QCOMPARE(bar->GetBar(), static_cast<TE::SDK::IBar *>(bars.m_pBar.get()));
    // The bar asks for the menu; the window offers none of its own.
    QCOMPARE(window->contextMenuPolicy(), Qt::NoContextMenu);
    // Exactly one listener: the output bar connected itself once to the panel's context-menu
    // signal.
    QCOMPARE(bars.m_pBar->sigContextMenu.num_slots(), size_t(1));

    // A released bar takes the window with it, and the output bar lets go of both.
    QPointer<QWidget> alive(window);
    // release() gives up ownership first, so that Release() deletes the panel once and the manager
    // does not delete it again.
    bars.m_pBar.release()->Release();
    QVERIFY(!alive);
    QVERIFY(!bar->GetBar());
    // The output bar must also come apart cleanly when its window and docking bar are already
    // gone.
    bar.reset();
}

// The reverse order: the output bar goes first. The window belongs to the panel by then and lives
// on until the panel is destroyed.
void tst_output::outputWindowGoesWithItsBar()
{
    CPanelBars bars;
    m_frame.m_pBars = &bars;
    auto bar = std::make_unique<COutputBar>(App());
    m_frame.m_pBars = nullptr;
    QPointer<QWidget> alive(dynamic_cast<QWidget *>(bar->GetOutputWnd()));
    QVERIFY(alive);
    bar.reset();
    QVERIFY(alive);
    // The output bar has to disconnect when it goes, or a later right click on the panel would
    // call into a dead object.
    QCOMPARE(bars.m_pBar->sigContextMenu.num_slots(), size_t(0));
    bars.m_pBar.reset();
    QVERIFY(!alive);
}

// ---------------------------------------------------------------------------------------
// Line queries and copying

void tst_output::lineQueries()
{
    COutputWindow window;
    Fill(window, kFiveLines);
    QCOMPARE(window.GetLineCount(), 5);
    QCOMPARE(LineText(window, 4), kFiveLines.at(4));
    // With five lines, 4 is the last valid index. Both 5 and -1 give an empty string rather than
    // an error.
    QCOMPARE(LineText(window, 5), QString());
    QCOMPARE(LineText(window, -1), QString());
    // A new window answers 0 although no line was chosen yet.
    QCOMPARE(window.GetCurrentLine(), 0);

    window.SelectLine(2);
    QCOMPARE(window.GetCurrentLine(), 2);
    QCOMPARE(SelectedText(window), kFiveLines.at(2));

    // A line that does not exist becomes current but selects nothing new.
    window.SelectLine(9);
    QCOMPARE(window.GetCurrentLine(), 9);
    QCOMPARE(SelectedText(window), kFiveLines.at(2));
}

void tst_output::copy()
{
    COutputWindow window;
    Fill(window, kFiveLines);

    SetClipboard(QStringLiteral("before"));
    // Nothing was selected or chosen yet, so the clipboard stays as it was, even though
    // GetCurrentLine() would answer 0.
    window.Copy();
    QCOMPARE(Clipboard(), QStringLiteral("before"));

    window.SelectLine(2);
    ClearSelection(window);
    window.Copy();
    QCOMPARE(Clipboard(), kFiveLines.at(2));

    // A selection wins over the current line.
    QTextCursor cursor(window.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    window.setTextCursor(cursor);
    window.Copy();
    QCOMPARE(Clipboard(), QStringLiteral("beta"));

    // A current line that no longer exists copies nothing new.
    window.SelectLine(4);
    window.Clear();
    window.AddString(L"only", -1);
    ClearSelection(window);
    SetClipboard(QStringLiteral("kept"));
    window.Copy();
    QCOMPARE(Clipboard(), QStringLiteral("kept"));
}

// ---------------------------------------------------------------------------------------
// Mouse

void tst_output::doubleClickRaisesLineSignal_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("first line, inside a word") << 0 << 2;
    QTest::newRow("middle line, between words") << 2 << 5;
    QTest::newRow("last line, near the end") << 4 << 10;
}

void tst_output::doubleClickRaisesLineSignal()
{
    QFETCH(int, line);
    QFETCH(int, column);

    COutputWindow window;
    window.resize(400, 300);
    Fill(window, kFiveLines);
    // Mouse positions are worked out from the text as laid out on screen, so the window is shown
    // and exposed first.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    std::vector<std::pair<IOutputWnd *, int>> raised;
    // The connection is scoped and declared after the list it fills, so it is cut before the list
    // goes away.
    boost::signals2::scoped_connection connection = window.sigLineDoubleClicked.connect(
        [&raised](IOutputWnd *source, int clicked) { raised.emplace_back(source, clicked); });

    // What a real double-click delivers: a click, then the double-click.
    const QPoint point = PointOnLine(window, line, column);
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(window.viewport(), Qt::LeftButton, {}, point);
    // One signal for the whole sequence, so the single click before the double-click must raise
    // none.
    QCOMPARE(raised.size(), size_t(1));
    QCOMPARE(raised.front().first, static_cast<IOutputWnd *>(&window));
    QCOMPARE(raised.front().second, line);
    // The whole line is selected, not the word under the mouse.
    QCOMPARE(SelectedText(window), kFiveLines.at(line));
    QCOMPARE(window.GetCurrentLine(), line);
}

// The same sequence with the right button must neither raise the signal nor change the current
// line.
void tst_output::otherDoubleClickSelectsNoLine()
{
    COutputWindow window;
    window.resize(400, 300);
    Fill(window, kFiveLines);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int raised = 0;
    boost::signals2::scoped_connection connection
        = window.sigLineDoubleClicked.connect([&raised](IOutputWnd *, int) { ++raised; });
    QTest::mouseClick(window.viewport(), Qt::RightButton, {}, PointOnLine(window, 3, 2));
    QTest::mouseDClick(window.viewport(), Qt::RightButton, {}, PointOnLine(window, 3, 2));
    QCOMPARE(raised, 0);
    QCOMPARE(window.GetCurrentLine(), 0);
}

// SelectLineAtCursor works from the point of the last right-button press, not from the text
// cursor, so that a context menu can act on the line it was opened over.
void tst_output::selectLineAtCursor()
{
    COutputWindow window;
    window.resize(400, 300);
    Fill(window, kFiveLines);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Before any right-button press there is nothing to select.
    window.SelectLineAtCursor();
    QCOMPARE(window.GetCurrentLine(), 0);
    QVERIFY(SelectedText(window).isEmpty());

    QTest::mousePress(window.viewport(), Qt::RightButton, {}, PointOnLine(window, 3, 4));
    QTest::mouseRelease(window.viewport(), Qt::RightButton, {}, PointOnLine(window, 3, 4));
    // A left click elsewhere does not move the remembered point.
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, PointOnLine(window, 1, 1));
    window.SelectLineAtCursor();
    QCOMPARE(window.GetCurrentLine(), 3);
    QCOMPARE(SelectedText(window), kFiveLines.at(3));
}

// A focused widget is offered a key before shortcuts are matched, and by accepting it gets the key
// press for itself. The output window must do so for Ctrl+C, or the action of its host would take
// the key.
void tst_output::copyKeyBeatsApplicationShortcut()
{
    QMainWindow host;
    auto *window = new COutputWindow();
    // The main window becomes the owner of the output window, which is why it is created without a
    // matching delete.
    host.setCentralWidget(window);
    int shortcutRuns = 0;
    QAction *action = new QAction(QStringLiteral("Copy"), &host);
    action->setShortcut(QKeySequence::Copy);
    action->setShortcutContext(Qt::ApplicationShortcut);
    host.addAction(action);
    connect(action, &QAction::triggered, [&shortcutRuns] { ++shortcutRuns; });

    Fill(*window, kFiveLines);
    host.show();
    host.activateWindow();
    // The shortcut could only fire in an active window and the key only reach a focused widget;
    // without both, a count of 0 would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    window->setFocus();
    QTRY_VERIFY(window->hasFocus());

    SetClipboard(QStringLiteral("before"));
    window->SelectLine(1);
    ClearSelection(*window);
    // With the selection cleared, the key must behave like Copy() and take the current line, 1.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(shortcutRuns, 0);
    QCOMPARE(Clipboard(), kFiveLines.at(1));

    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A still works as in any text editor. A cursor's selected text separates lines with
    // U+2029 where toPlainText() uses a line feed, so one is turned into the other before
    // comparing.
    QCOMPARE(SelectedText(*window), window->toPlainText().replace(QLatin1Char('\n'), QChar::ParagraphSeparator));
}

// ---------------------------------------------------------------------------------------
// The Output context menu

void tst_output::contextMenuCommands()
{
    // The manager uses the storage, so the storage is created first and destroyed last.
    CRegistryCommandsStorage storage(App());
    CContextMenuManager manager(&storage);
    COutputBar bar(App());
    auto *window = dynamic_cast<COutputWindow *>(bar.GetOutputWnd());
    QVERIFY(window);
    QVERIFY(!bar.GetContextMenu());
    // The menu does not exist until the frame raises this signal; the bar fills it through the
    // manager it is handed.
    m_frame.sigFillContextMenus(&manager);
    auto *menu = dynamic_cast<CContextMenu *>(bar.GetContextMenu());
    QVERIFY(menu);

    // The caller owns the built menu, and its actions are valid only as long as it lives.
    std::unique_ptr<QMenu> built(menu->BuildMenu());
    QStringList texts;
    for (const QAction *action : built->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Copy Selection"),
                          QStringLiteral("|"),
                          QStringLiteral("Copy"),
                          QStringLiteral("|"),
                          QStringLiteral("Clear All")}));
    QVERIFY(built->defaultAction());
    QCOMPARE(built->defaultAction()->text(), QStringLiteral("Copy"));
    // Separators count as actions too, so the three commands sit at 0, 2 and 4.
    QAction *copySelection = built->actions().at(0);
    QAction *copy = built->actions().at(2);
    QAction *clearAll = built->actions().at(4);

    // The bar's commands are registered under their own names.
    QStringList names;
    for (TE::SDK::ICommand *command : storage.GetCommands())
        names << QString::fromStdWString(command->GetName());
    QCOMPARE(names,
             (QStringList{QStringLiteral("COBFindOutputCopySelCmd"),
                          QStringLiteral("COBFindOutputCopyCmd"),
                          QStringLiteral("COBFindOutputClearAllCmd")}));

    Fill(*window, kFiveLines);

    // Copy Selection copies only a selection.
    window->SelectLine(3);
    ClearSelection(*window);
    SetClipboard(QStringLiteral("before"));
    copySelection->trigger();
    QCOMPARE(Clipboard(), QStringLiteral("before"));
    QTextCursor cursor(window->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    window->setTextCursor(cursor);
    copySelection->trigger();
    QCOMPARE(Clipboard(), QStringLiteral("gamma"));

    // Copy takes the current line when nothing is selected.
    ClearSelection(*window);
    copy->trigger();
    QCOMPARE(Clipboard(), kFiveLines.at(3));

    clearAll->trigger();
    // An empty document still counts one line, and the next string added fills it rather than
    // starting a second.
    QCOMPARE(window->GetLineCount(), 1);
    QCOMPARE(window->toPlainText(), QString());
    window->AddString(L"fresh", 1);
    QCOMPARE(AllLines(*window), QStringList{QStringLiteral("Error: fresh")});
}

// A command may still be held when its manager or its window is gone. Executing it then has to do
// nothing, so commands and managers must notice that their target has been destroyed.
void tst_output::commandsOutliveTheirManager()
{
    COutputWindow window;
    Fill(window, kFiveLines);
    auto manager = std::make_unique<CFindOutputMgr>();
    manager->Attach(App(), &window);
    std::unique_ptr<TE::SDK::ICommand> clear(new CFindOutputClearAllCmd(manager.get(), L"x"));

    manager.reset();
    clear->Execute(0);
    // Five lines still stand, so the clear command did not reach the window after its manager was
    // destroyed.
    QCOMPARE(window.GetLineCount(), 5);

    // A manager whose window is gone does nothing either.
    auto *gone = new COutputWindow();
    CFindOutputMgr other;
    other.Attach(App(), gone);
    // Release() destroys the window, and the manager must answer null from then on instead of
    // keeping the old pointer.
    gone->Release();
    QVERIFY(!other.GetOutputWnd());
    CFindOutputCopyCmd copy(&other, L"y");
    // There is no result to compare; the test passes if this returns without touching the
    // destroyed window.
    copy.Execute(0);
}

TESSEL_TEST_APP_MAIN(tst_output)

#include "tst_output.moc"

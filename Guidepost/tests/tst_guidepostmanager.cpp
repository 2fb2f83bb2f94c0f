// The help manager with recording handlers: the caret timer, the word handed to the
// handlers, the registry, the qualifier rule, loading, F1 with the Help Sources dialog
// and the Dynamic Help tree's clicks, with a recording URL handler in place of the
// desktop.

#include "App/MainFrame/Timers.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Guidepost/GuidepostCtrl.h"
#include "Guidepost/GuidepostManager.h"
#include "Guidepost/HelpLink.h"
#include "Guidepost/SelectHelpPagesDlg.h"
#include "Guidepost/WordAtCaret.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimerEvent>
#include <QtTest>

#include <atomic>

#include <boost/make_shared.hpp>

using namespace TE::DynHelp;
using TE::Base::CTextPoint;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The main frame's timers, as the real frame runs them.
class CTimerFrame final : public CTestFrame
{
public:
    CTimerFrame()
        : m_timers(this)
    {}
    TE::SDK::ITimerController *GetTimerController() override { return &m_timers; }
    int ticks = 0; // timer events delivered

protected:
    // The frame receives the timer events, so it must hand each id on, or the controller would not
    // learn that a timer has fired.
    void timerEvent(QTimerEvent *event) override
    {
        ++ticks;
        m_timers.OnTimerEvent(event->timerId());
    }

private:
    TE::SDK::CTimerController m_timers;
};

// Answers the topics it was given for its words and records what it is asked.
class CRecordingHandler final : public IGuidepostHandler
{
public:
    explicit CRecordingHandler(std::wstring className)
        : m_sClass(std::move(className))
    {}

    // Looked up by exact spelling, so the keys must be lower-case to match what the manager asks.
    // A word without an entry adds no topics.
    std::map<std::wstring, HelpTopics> answers; // by word
    std::vector<std::pair<std::wstring, std::wstring>> asked; // word, qualifier
    // Atomic because Reload runs on the manager's loading thread while the test reads the count on
    // its own.
    std::atomic<int> reloads{0};
    bool inLanguage = true;
    QString throwOnReload; // "sdk", "std", "int": what Reload throws
    bool throwOnTopics = false;
    int reloadMs = 0;

    void GetTopics(const std::wstring &word, HelpTopics &topics, const std::wstring &qualifier) override
    {
        // Recorded before the throw and the lookup, so failed and unanswered questions are counted
        // too.
        asked.emplace_back(word, qualifier);
        if (throwOnTopics)
            throw TE::Base::CWorkError("broken help", __LINE__, __FILE__);
        const auto it = answers.find(word);
        // Appends, so topics that other handlers have already put in the list stay.
        if (it != answers.end())
            topics.insert(topics.end(), it->second.begin(), it->second.end());
    }
    std::wstring GetHelpLink(const std::wstring &, const std::wstring &) override { return {}; }
    void Reload(TE::SDK::IApplication *) override
    {
        // The delay comes before the count: a test that sees the count raised knows that the whole
        // sleep is over.
        if (reloadMs)
            QThread::msleep(reloadMs);
        // Raised before any throw, so a failing Reload still counts as one attempt.
        ++reloads;
        if (throwOnReload == QLatin1String("sdk"))
            throw TE::Base::CWorkError("unreadable help file", __LINE__, __FILE__);
        if (throwOnReload == QLatin1String("std"))
            throw std::runtime_error("unreadable help file");
        // An int has no exception base class, so catching std::exception would miss it.
        if (throwOnReload == QLatin1String("int"))
            throw 7;
    }
    const THelpIndex &GetIndex() override { return m_index; }
    std::wstring GetTitleSuffix() override { return L" : R"; }
    bool FindSymbolAtCaret() override { return inLanguage; }
    std::wstring GetClassName() override { return m_sClass; }

private:
    std::wstring m_sClass;
    THelpIndex m_index;
};

// The manager with the caret's word given by the test.
class CTestManager final : public CGuidepostManager
{
public:
    explicit CTestManager(TE::SDK::IApplication *app)
        : CGuidepostManager(app, false)
    {}
    QString word;
    int reads = 0;

protected:
    // Stands in for reading the editor: the word is handed over as the test wrote it, the position
    // stays at its default, and the document argument is left untouched.
    SCaretWord ReadWordAtCaret(TE::SyntaxParser::GRDocumentPtr &) override
    {
        ++reads;
        SCaretWord found;
        found.word = word;
        return found;
    }
};

// Keeps additions and removals in one list, so a single comparison checks both which handlers were
// announced and in what order.
class CRecordingPanel final : public IHelpIndexPanel
{
public:
    QStringList log;
    void AddHandlerIndex(const GuidepostHandlerPtr &handler) override { log << "+" + Q(handler->GetClassName()); }
    void RemoveHandlerIndex(const GuidepostHandlerPtr &handler) override { log << "-" + Q(handler->GetClassName()); }
};

} // namespace

// Receives the links the program opens instead of the desktop.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    // Found by its name as a string in initTestCase, so renaming it would compile and fail only at
    // run time.
    void open(const QUrl &url) { opened << url.toString(); }
};

// Qt Test calls initTestCase once, then init and cleanup around each test function and each row of
// its data. The tree and the recorders live as long as this object, so init has to empty them; the
// frame is made anew each time.
class tst_guidepostmanager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void word_data();
    void word();
    void caretRestingGivesOneRefresh();
    void wordReachesHandlersLowerCased();
    void emptyWordKeepsTheBar();
    void unknownWordEmptiesBarAndF1DoesNothing();
    void qualifierRule();
    void activateAndPark();
    void sameClassNameMovesOnlyTheFirst();
    void failingHandlersDoNotStopOthers_data();
    void failingHandlersDoNotStopOthers();
    void parkedHandlersLoadWhenMadeActive_data();
    void parkedHandlersLoadWhenMadeActive();
    void noQueryBeforeLoadingFinished();
    void destroyWhileLoadingAndTimerRuns();
    void contextHelp_data();
    void contextHelp();
    void dialogDoubleClickOpensOnlyThatPage();
    void dialogSizeFollowsScale();
    void emptyLinkWarns();
    void treeClicks();
    void compiledHelpLinks();

private:
    CTestApp *App() { return dynamic_cast<CTestApp *>(TE::SDK::GetApplication()); }
    // Without a word the handler answers nothing but still records what it is asked. The word is
    // stored as given, not lower-cased.
    boost::shared_ptr<CRecordingHandler> Handler(const QString &name, const QString &word = {}, const HelpTopics &topics = {})
    {
        auto handler = boost::make_shared<CRecordingHandler>(name.toStdWString());
        if (!word.isEmpty())
            handler->answers[word.toStdWString()] = topics;
        return handler;
    }
    // The spy is connected before the loading starts, so the signal cannot slip by. A failed check
    // returns from this helper only; the calling test runs on, already marked as failed.
    void Load(CGuidepostManager &manager, IHelpIndexPanel *panel = nullptr)
    {
        QSignalSpy done(&manager, &CGuidepostManager::loadingFinished);
        manager.StartLoading(App(), panel, &m_tree);
        QVERIFY(done.wait(10000));
    }
    // The top-level rows under the root in display order; a missing root gives an empty list.
    QStringList TreeTitles() const
    {
        QStringList titles;
        QTreeWidgetItem *root = m_tree.GetRootItem();
        for (int i = 0; root && i < root->childCount(); ++i)
            titles << root->child(i)->text(0);
        return titles;
    }

    // Owned here, while the application holds a bare pointer to it between init and cleanup.
    std::unique_ptr<CTimerFrame> m_frame;
    CGuidepostCtrl m_tree;
    CUrlRecorder m_urls;
    // One entry for each message box, as "title: text".
    QStringList m_boxes;
    // Counted by the dialog answerers that tests install, not by the dialogs themselves.
    int m_dialogs = 0;
};

void tst_guidepostmanager::initTestCase()
{
    // Handlers are registered per scheme. "file" is needed as well as the web schemes, because
    // compiled help is opened as a local file.
    for (const char *scheme : {"https", "http", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_urls, "open");
}

void tst_guidepostmanager::init()
{
    m_frame = std::make_unique<CTimerFrame>();
    // Set before any manager exists, since the caret timer is reached through the main frame.
    App()->m_pMainFrame = m_frame.get();
    App()->m_fScale = 1.0f;
    // Removes the rows the previous test left in the shared tree.
    m_tree.ShowTopics({});
    m_urls.opened.clear();
    m_boxes.clear();
    m_dialogs = 0;
    // Answers OK at once, so a message box is noted instead of holding up the run.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}

// Some dialog answerers capture a test's local variables by reference, so they must be dropped
// before the next test. The application's pointer is cleared before the frame is destroyed, so it
// does not dangle.
void tst_guidepostmanager::cleanup()
{
    TE::Base::SetMessageBoxAnswerer({});
    TE::Base::SetDialogAnswerer({});
    App()->m_pMainFrame = nullptr;
    m_frame.reset();
}

void tst_guidepostmanager::word_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QPoint>("anchor"); // column, line
    QTest::addColumn<QPoint>("caret");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QPoint>("pos");

    const QStringList php{"<?php", "$a = array_merge($b, $c);", "x"};
    // "array_merge" covers columns 5 to 15, so a caret at 9 has word characters on both sides.
    QTest::newRow("inside array_merge") << php << QPoint(9, 1) << QPoint(9, 1) << false << "" << "array_merge" << QPoint(5, 1);
    QTest::newRow("at the word's start") << php << QPoint(5, 1) << QPoint(5, 1) << false << "" << "array_merge" << QPoint(5, 1);
    // Column 16 is the "(", so nothing is added to the right; the walk to the left still takes in
    // the whole word.
    QTest::newRow("just after the word") << php << QPoint(16, 1) << QPoint(16, 1) << false << "" << "array_merge" << QPoint(5, 1);
    // Between ")" and ";" the word is empty, yet the position is the caret's own, unlike the
    // virtual space row, which leaves it at (0, 0).
    QTest::newRow("between punctuation") << php << QPoint(24, 1) << QPoint(24, 1) << false << "" << "" << QPoint(24, 1);
    // Without "$" among the extra characters the result would be "a" at column 1.
    QTest::newRow("extra word characters") << php << QPoint(1, 1) << QPoint(1, 1) << false << "$" << "$a" << QPoint(0, 1);
    // Columns 2 to 8 are selected and 9 is the exclusive end. The blank survives because a
    // selection is not trimmed to word characters.
    QTest::newRow("selection Foo Bar") << QStringList{"x Foo Bar y"} << QPoint(2, 0) << QPoint(9, 0) << true << "" << "Foo Bar" << QPoint(0, 0);
    QTest::newRow("selection made backwards") << QStringList{"x Foo Bar y"} << QPoint(9, 0) << QPoint(2, 0) << true << "" << "Foo Bar" << QPoint(0, 0);
    QTest::newRow("selection over lines") << QStringList{"ab", "cd", "ef"} << QPoint(1, 0) << QPoint(1, 2) << true << "" << "b\ncd\ne" << QPoint(0, 0);
    QTest::newRow("empty selection is the caret") << php << QPoint(9, 1) << QPoint(9, 1) << true << "" << "array_merge" << QPoint(5, 1);
    // The line has 25 characters, so column 40 lies past its end.
    QTest::newRow("virtual space") << php << QPoint(40, 1) << QPoint(40, 1) << false << "" << "" << QPoint(0, 0);
    QTest::newRow("beyond the last line") << php << QPoint(0, 7) << QPoint(0, 7) << false << "" << "" << QPoint(0, 0);
    QTest::newRow("last character of the text") << php << QPoint(1, 2) << QPoint(1, 2) << false << "" << "x" << QPoint(0, 2);
    // The caret stands between "ö" and "ß"; the word runs from column 8 to the line's end, and the
    // blank after the dash stops the walk.
    QTest::newRow("letters of other scripts") << QStringList{"échec — Größe"} << QPoint(11, 0) << QPoint(11, 0) << false << "" << "Größe" << QPoint(8, 0);
}

void tst_guidepostmanager::word()
{
    QFETCH(QStringList, lines);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, caret);
    QFETCH(bool, selection);
    QFETCH(QString, extra);
    QFETCH(QString, word);
    QFETCH(QPoint, pos);
    const SCaretWord found = FindWordAtCaret([&lines](int line) { return lines.at(line); },
                                             lines.size(),
                                             CTextPoint(anchor.x(), anchor.y()),
                                             CTextPoint(caret.x(), caret.y()),
                                             selection,
                                             extra);
    QCOMPARE(found.word, word);
    QCOMPARE(QPoint(found.pos.x, found.pos.y), pos);
}

// Checks the debounce: moves that follow each other quickly keep putting the query off, and one
// query comes after the caret rests.
void tst_guidepostmanager::caretRestingGivesOneRefresh()
{
    CTestManager manager(App());
    auto handler = Handler("A", "strlen", {{L"strlen : R", L"https://example.org/strlen"}});
    manager.AddHandler(handler, true);
    Load(manager);
    manager.word = "strlen";
    for (int i = 0; i < 20; ++i) {
        manager.OnCaretMoved();
        QTest::qWait(100);
    }
    // Twenty moves, 100 ms apart, have taken about two seconds. A timer that was not restarted by
    // each move could have fired by now.
    QCOMPARE(handler->asked.size(), size_t(0));
    // With the last pass of the loop the caret has now rested for about 400 ms, which must still
    // be too short.
    QTest::qWait(300);
    QCOMPARE(handler->asked.size(), size_t(0));
    // The generous limit is for slow machines; the wait ends as soon as the query arrives.
    QTRY_COMPARE_WITH_TIMEOUT(handler->asked.size(), size_t(1), 5000);
    // Time for a second query to show up, as a repeating timer would cause.
    QTest::qWait(1200);
    QCOMPARE(handler->asked.size(), size_t(1));
    QCOMPARE(TreeTitles(), QStringList{"strlen : R"});
}

// Only the case changes on the way to the handlers; the blank inside a selected text is kept.
void tst_guidepostmanager::wordReachesHandlersLowerCased()
{
    CTestManager manager(App());
    auto handler = Handler("A");
    manager.AddHandler(handler, true);
    Load(manager);
    manager.word = "Foo Bar";
    manager.RefreshTopics();
    QCOMPARE(handler->asked.size(), size_t(1));
    QCOMPARE(Q(handler->asked.front().first), QStringLiteral("foo bar"));
    // Without the parser's qualifiers there is one, empty.
    QCOMPARE(Q(handler->asked.front().second), QString());
}

// An empty word leaves the last topics in place and asks nobody, whereas an unknown word, tested
// next, clears them.
void tst_guidepostmanager::emptyWordKeepsTheBar()
{
    CTestManager manager(App());
    auto handler = Handler("A", "strlen", {{L"strlen : R", L"https://example.org/strlen"}});
    manager.AddHandler(handler, true);
    Load(manager);
    manager.word = "strlen";
    manager.RefreshTopics();
    QCOMPARE(TreeTitles(), QStringList{"strlen : R"});
    manager.word.clear(); // a caret in virtual space
    manager.RefreshTopics();
    QCOMPARE(handler->asked.size(), size_t(1));
    QCOMPARE(TreeTitles(), QStringList{"strlen : R"});
}

void tst_guidepostmanager::unknownWordEmptiesBarAndF1DoesNothing()
{
    CTestManager manager(App());
    manager.AddHandler(Handler("A", "strlen", {{L"strlen : R", L"https://example.org/strlen"}}), true);
    Load(manager);
    manager.word = "strlen";
    manager.RefreshTopics();
    QCOMPARE(TreeTitles().size(), 1);
    manager.word = "nosuchword";
    manager.RefreshTopics();
    QCOMPARE(TreeTitles(), QStringList());
    // No dialog is expected, but if one came it would be counted and closed rather than left
    // waiting for a user.
    TE::Base::SetDialogAnswerer([this](QDialog &dialog) {
        ++m_dialogs;
        dialog.reject();
    });
    manager.ShowContextHelp();
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_urls.opened, QStringList());
    QCOMPARE(m_boxes, QStringList());
}

// Two handlers answer the same word, one with a class-qualified title and one with a bare title.
// Only the qualified topic is expected in the tree, shown without its leading "::" and with its
// link unchanged.
void tst_guidepostmanager::qualifierRule()
{
    CTestManager manager(App());
    manager.AddHandler(Handler("A", "bar", {{L"::Foo::bar : PHP", L"https://example.org/foo-bar"}}), true);
    manager.AddHandler(Handler("B", "bar", {{L"bar : JS", L"https://example.org/bar"}}), true);
    Load(manager);
    manager.word = "bar";
    manager.RefreshTopics();
    QCOMPARE(TreeTitles(), QStringList{"Foo::bar : PHP"});
    QCOMPARE(Q(m_tree.GetTopics().front().second), QStringLiteral("https://example.org/foo-bar"));
}

// RemoveHandler moves a parked handler to the active list and RemoveHandler2 moves an active one
// to the parked list. Each returns false when the list it takes from has no handler of that name.
void tst_guidepostmanager::activateAndPark()
{
    CTestManager manager(App());
    CRecordingPanel panel;
    manager.AddHandler(Handler("A"), true);
    manager.AddHandler(Handler("P"), false);
    manager.AddHandler(Handler("Q"), false);
    // Before loading has finished only the lists change.
    QVERIFY(manager.RemoveHandler2(L"A"));
    Load(manager, &panel);
    // The only active handler was parked before loading, so there was none to announce to the
    // panel.
    QCOMPARE(panel.log, QStringList());
    QVERIFY(manager.RemoveHandler(L"A"));
    QVERIFY(manager.RemoveHandler(L"P"));
    QVERIFY(manager.RemoveHandler2(L"P"));
    QVERIFY(!manager.RemoveHandler2(L"P"));
    QVERIFY(!manager.RemoveHandler(L"nobody"));
    // The two failed calls leave no trace in the log.
    QCOMPARE(panel.log, (QStringList{"+A", "+P", "-P"}));
    QStringList parked;
    for (const auto &handler : manager.GetParkedHandlers())
        parked << Q(handler->GetClassName());
    // A parked handler goes to the end of the list: "Q" was there already when "P" came back.
    QCOMPARE(parked, (QStringList{"Q", "P"}));
    QCOMPARE(manager.GetActiveHandlers().size(), size_t(1));
}

// The name is matched in the order of registration, so of two equal names the earlier one moves
// and the later stays active. Nothing needs loading for this.
void tst_guidepostmanager::sameClassNameMovesOnlyTheFirst()
{
    CTestManager manager(App());
    auto first = Handler("Twin");
    auto second = Handler("Twin");
    manager.AddHandler(first, true);
    manager.AddHandler(second, true);
    QVERIFY(manager.RemoveHandler2(L"Twin"));
    QCOMPARE(manager.GetParkedHandlers().size(), size_t(1));
    QVERIFY(manager.GetParkedHandlers().front() == first);
    QVERIFY(manager.GetActiveHandlers().front() == second);
}

void tst_guidepostmanager::failingHandlersDoNotStopOthers_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::newRow("the library's exception") << QStringLiteral("sdk");
    QTest::newRow("a standard exception") << QStringLiteral("std");
    QTest::newRow("a plain value") << QStringLiteral("int");
}

// The broken handler is registered first, so an exception that escaped the manager would keep the
// good one from being loaded or asked.
void tst_guidepostmanager::failingHandlersDoNotStopOthers()
{
    CTestManager manager(App());
    auto broken = Handler("Broken", "bar", {{L"bar : X", L"https://example.org/x"}});
    QFETCH(QString, thrown);
    broken->throwOnReload = thrown;
    broken->throwOnTopics = true;
    auto good = Handler("Good", "bar", {{L"bar : R", L"https://example.org/bar"}});
    auto parked = Handler("Parked");
    manager.AddHandler(broken, true);
    manager.AddHandler(good, true);
    manager.AddHandler(parked, false);
    Load(manager);
    QCOMPARE(broken->reloads.load(), 1);
    QCOMPARE(good->reloads.load(), 1);
    // Parked handlers are left out of the loading.
    QCOMPARE(parked->reloads.load(), 0);
    manager.word = "bar";
    manager.RefreshTopics();
    // "bar : X" cannot appear, because the broken handler throws before it looks up its answer.
    QCOMPARE(TreeTitles(), QStringList{"bar : R"});
}

void tst_guidepostmanager::parkedHandlersLoadWhenMadeActive_data()
{
    QTest::addColumn<bool>("whileLoading");
    QTest::newRow("after the loading") << false;
    QTest::newRow("while the others load") << true;
}

// Covers both moments at which a parked handler can be made active. In either case it must be read
// exactly once and take its place after the handlers that were active before it.
void tst_guidepostmanager::parkedHandlersLoadWhenMadeActive()
{
    QFETCH(bool, whileLoading);
    CTestManager manager(App());
    auto slow = Handler("Slow", "bar", {{L"bar : R", L"https://example.org/bar"}});
    // Long enough that the loading cannot end before the parked one is made active, even
    // on a loaded machine.
    slow->reloadMs = whileLoading ? 2000 : 0;
    auto parked = Handler("Parked", "bar", {{L"bar : P", L"https://example.org/p"}});
    auto other = Handler("Other", "bar", {{L"bar : O", L"https://example.org/o"}});
    manager.AddHandler(slow, true);
    manager.AddHandler(parked, false);
    manager.AddHandler(other, false);
    CRecordingPanel panel;
    QSignalSpy done(&manager, &CGuidepostManager::loadingFinished);
    manager.StartLoading(App(), &panel, &m_tree);
    if (!whileLoading)
        QVERIFY(done.wait(10000));
    QCOMPARE(parked->reloads.load(), 0);
    QVERIFY(manager.RemoveHandler(L"Parked"));
    // After loading, the handler must have been read by the time RemoveHandler returns, as no wait
    // follows. During loading it is taken up by the running load, so loadingFinished has to cover
    // it too.
    if (whileLoading) {
        QCOMPARE(parked->reloads.load(), 0);
        QVERIFY(done.wait(10000));
    }
    // Loaded once, before it answers or is listed; the one still parked is not read.
    QCOMPARE(parked->reloads.load(), 1);
    QCOMPARE(other->reloads.load(), 0);
    QCOMPARE(panel.log, (QStringList{"+Slow", "+Parked"}));
    manager.word = "bar";
    manager.RefreshTopics();
    // Topics follow the order in which the handlers became active, not the order of registration
    // alone.
    QCOMPARE(TreeTitles(), (QStringList{"bar : R", "bar : P"}));
    // Parked and made active again, it is not read again.
    QVERIFY(manager.RemoveHandler2(L"Parked"));
    QVERIFY(manager.RemoveHandler(L"Parked"));
    QCOMPARE(parked->reloads.load(), 1);
}

// While the handler sleeps in Reload, neither a refresh nor F1 may query it, since its data is
// still being read on another thread.
void tst_guidepostmanager::noQueryBeforeLoadingFinished()
{
    CTestManager manager(App());
    auto slow = Handler("Slow", "bar", {{L"bar : R", L"https://example.org/bar"}});
    slow->reloadMs = 400;
    manager.AddHandler(slow, true);
    QSignalSpy done(&manager, &CGuidepostManager::loadingFinished);
    manager.StartLoading(App(), nullptr, &m_tree);
    manager.word = "bar";
    manager.RefreshTopics();
    manager.ShowContextHelp();
    QCOMPARE(slow->asked.size(), size_t(0));
    QVERIFY(TreeTitles().isEmpty());
    // The word the caret stopped on while loading is answered as loading ends.
    QVERIFY(done.wait(10000));
    // One query, although two requests were made during the loading. It has been answered by the
    // time the wait returns, with no further pause.
    QCOMPARE(slow->asked.size(), size_t(1));
    QCOMPARE(TreeTitles(), QStringList{"bar : R"});
}

// The manager is destroyed with its thread busy and its caret timer pending. The handler and the
// frame both outlive it, so late work would be seen here.
void tst_guidepostmanager::destroyWhileLoadingAndTimerRuns()
{
    auto slow = Handler("Slow", "bar", {{L"bar : R", L"https://example.org/bar"}});
    slow->reloadMs = 300;
    {
        CTestManager manager(App());
        manager.AddHandler(slow, true);
        manager.StartLoading(App(), nullptr, &m_tree);
        manager.word = "bar";
        manager.OnCaretMoved();
    }
    // The thread had finished its work when the manager went; no timer is left to fire.
    QCOMPARE(slow->reloads.load(), 1);
    QTest::qWait(800);
    QCOMPARE(m_frame->ticks, 0);
    QCOMPARE(slow->asked.size(), size_t(0));
}

void tst_guidepostmanager::contextHelp_data()
{
    QTest::addColumn<int>("topicCount");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("none") << 0 << 0 << QStringList();
    QTest::newRow("one, without a dialog") << 1 << 0 << QStringList{"https://example.org/p0"};
    QTest::newRow("three, OK opens the first") << 3 << 1 << QStringList{"https://example.org/p0"};
}

// F1 reads the caret's word by itself: no refresh is made first. One topic opens directly, while
// several go through the dialog, whose preselected first row OK opens.
void tst_guidepostmanager::contextHelp()
{
    QFETCH(int, topicCount);
    QFETCH(int, dialogs);
    QFETCH(QStringList, opened);
    HelpTopics topics;
    for (int i = 0; i < topicCount; ++i)
        topics.emplace_back(QStringLiteral("t%1 : R").arg(i).toStdWString(), QStringLiteral("https://example.org/p%1").arg(i).toStdWString());
    CTestManager manager(App());
    manager.AddHandler(Handler("A", "word", topics), true);
    Load(manager);
    manager.word = "word";
    QStringList rows;
    int current = -1;
    QString title;
    // Runs while the dialog is up and copies out what it shows, because the dialog may be gone
    // once ShowContextHelp returns.
    TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
        ++m_dialogs;
        title = dialog.windowTitle();
        auto *list = dialog.findChild<QListWidget *>();
        for (int i = 0; list && i < list->count(); ++i)
            rows << list->item(i)->text();
        current = list ? list->currentRow() : -1;
        dialog.accept();
    });
    manager.ShowContextHelp();
    QCOMPARE(m_dialogs, dialogs);
    QCOMPARE(m_urls.opened, opened);
    // The fixed rows t0 to t2 fit the three-topic case, the only one here with a dialog.
    if (dialogs) {
        QCOMPARE(title, QStringLiteral("Resolving sources ambiguity"));
        QCOMPARE(rows, (QStringList{"t0 : R", "t1 : R", "t2 : R"}));
        QCOMPARE(current, 0);
    }
}

void tst_guidepostmanager::dialogDoubleClickOpensOnlyThatPage()
{
    const HelpTopics topics{{L"a : R", L"https://example.org/a"}, {L"b : R", L"https://example.org/b"}, {L"c : R", L"https://example.org/c"}};
    int result = -1;
    TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>();
        QVERIFY(list);
        const QRect second = list->visualItemRect(list->item(1));
        // The second click of a double click, as the mouse delivers it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        // Read inside the answerer, so it shows that the double click itself accepted the dialog.
        result = dialog.result();
    });
    CSelectHelpPagesDlg dialog(nullptr, topics, 1.0f);
    dialog.Run();
    // Exactly one page: accepting the dialog must not open the chosen page a second time, nor the
    // first row's.
    QCOMPARE(m_urls.opened, QStringList{"https://example.org/b"});
    QCOMPARE(result, int(QDialog::Accepted));
}

// The base size of 400 by 200 is multiplied by the scale: 1.5 gives 600 by 300. The size is set in
// the constructor, so the dialogs need not run.
void tst_guidepostmanager::dialogSizeFollowsScale()
{
    const HelpTopics topics{{L"a : R", L"https://example.org/a"}, {L"b : R", L"https://example.org/b"}};
    CSelectHelpPagesDlg dialog(nullptr, topics, 1.5f);
    QCOMPARE(dialog.size(), QSize(600, 300));
    CSelectHelpPagesDlg plain(nullptr, topics, 1.0f);
    QCOMPARE(plain.size(), QSize(400, 200));
}

// A topic without a link ends in a warning, and no empty address reaches the URL handler.
void tst_guidepostmanager::emptyLinkWarns()
{
    CSelectHelpPagesDlg dialog(nullptr, {{L"a : R", L""}}, 1.0f);
    dialog.Run();
    QCOMPARE(m_boxes, QStringList{"Warning: Cannot get help link"});
    QCOMPARE(m_urls.opened, QStringList());
}

void tst_guidepostmanager::treeClicks()
{
    CGuidepostCtrl tree;
    tree.resize(300, 300);
    tree.show();
    // Item rectangles are used to aim the clicks, so the widget must be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.ShowTopics({{L"a : R", L"https://example.org/a"}, {L"b : R", L""}});
    QTreeWidgetItem *root = tree.GetRootItem();
    QCOMPARE(root->text(0), QStringLiteral("Help"));
    QCOMPARE(root->childCount(), 2);
    QVERIFY(root->isExpanded());
    const auto click = [&tree](QTreeWidgetItem *item, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(tree.viewport(), button, Qt::NoModifier, tree.visualItemRect(item).center());
    };
    // Only the left button opens a page.
    click(root->child(0), Qt::RightButton);
    QCOMPARE(m_urls.opened, QStringList());
    click(root->child(0));
    QCOMPARE(m_urls.opened, QStringList{"https://example.org/a"});
    click(root->child(1));
    QCOMPARE(m_boxes, QStringList{"warning: Cannot get help link"});
    // The root has no link of its own; a click on its text folds it and the next one unfolds it.
    click(root);
    QVERIFY(!root->isExpanded());
    click(root);
    QVERIFY(root->isExpanded());
    tree.ShowTopics({});
    // Showing no topics drops the children but keeps the root item, whose pointer is still used
    // here.
    QCOMPARE(root->childCount(), 0);
}

void tst_guidepostmanager::compiledHelpLinks()
{
    QTemporaryDir dir;
    const QString chm = dir.filePath(QStringLiteral("php_manual_en.chm"));
    QFile file(chm);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The part after "::" names a page inside the archive and is dropped: the archive itself is
    // opened as a local file. It has to exist, though an empty file is enough.
    OpenHelpUrl(QStringLiteral("mk:@MSITStore:") + chm + QStringLiteral("::/res/function.strlen.html"));
    QCOMPARE(m_urls.opened, QStringList{QUrl::fromLocalFile(chm).toString()});
    m_urls.opened.clear();
    // A path to no file, and then no path at all, must both open nothing.
    OpenHelpUrl(QStringLiteral("mk:@MSITStore:") + dir.filePath(QStringLiteral("missing.chm")) + QStringLiteral("::/res/x.html"));
    OpenHelpUrl(QStringLiteral("mk:@MSITStore:::/res/x.html"));
    QCOMPARE(m_urls.opened, QStringList());
}

// The moc file included below holds the meta-objects of the Q_OBJECT classes defined in this
// source file, which Qt needs to find their slots.
TESSEL_TEST_APP_MAIN(tst_guidepostmanager)
#include "tst_guidepostmanager.moc"

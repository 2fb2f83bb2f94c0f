// Region handler passes of open documents as the editor drives them: the change notice
// a pass carries (followed by a handler that keeps its regions by the notices alone,
// against a fresh parse after random editing), the handler query of each kind of parsed
// document, and handlers that throw, are removed during a pass or outlive their closed
// document.

#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Interface/IACManager.h"
#include "Outside/Editor/EditCommands.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/WebLanguages.h"
#include "ParserDocsFixture.h"
#include "ParserTestText.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMainWindow>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

// The directory is made on the first call and kept until the program ends, so main, which sets the
// trace variable, and NewTraceLines, which reads the file, get the same path.
QString TracePath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("trace.log"));
}

// The trace lines written since the last call.
QStringList NewTraceLines()
{
    // Counts the non-empty lines handed out so far. The whole file is read again on each call and
    // only what lies past this count is returned, so a call whose result is dropped serves to
    // forget earlier lines before a step that is to be measured. A file that does not open counts
    // as having no lines.
    static int seen = 0;
    QFile file(TracePath());
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList fresh = lines.mid(seen);
    seen = lines.size();
    return fresh;
}

// There is always at least one line: empty text gives one empty line, and "a\n" gives "a" and an
// empty one. JoinLines turns the result back into exactly the same text, which lets the tests
// compare followed text with a buffer's as a whole.
std::vector<std::wstring> SplitLines(const std::wstring &text)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// Line feeds go between lines only, so the last line gets none unless an empty line follows it.
std::wstring JoinLines(const std::vector<std::wstring> &lines)
{
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += L'\n';
        text += lines[i];
    }
    return text;
}

// The column may equal the line's length, the place behind its last character. Negative values are
// ruled out before the casts, which would turn them into huge sizes.
bool Inside(const std::vector<std::wstring> &lines, const CTextPoint &p)
{
    return p.y >= 0 && size_t(p.y) < lines.size() && p.x >= 0 && size_t(p.x) <= lines[size_t(p.y)].size();
}

// The text from..to of the lines, line feeds included; "?" when either is outside them.
std::wstring TextBetween(const std::vector<std::wstring> &lines, const CTextPoint &from, const CTextPoint &to)
{
    // Must come before the substr calls below, which throw when a start column lies past the
    // line's end.
    if (!Inside(lines, from) || !Inside(lines, to) || to < from)
        return L"?";
    if (from.y == to.y)
        return lines[size_t(from.y)].substr(size_t(from.x), size_t(to.x - from.x));
    // The rest of the first line, the lines between whole, then the start of the last one. With
    // lines "ab" and "cd", (1,0) to (1,1) gives "b", a line feed and "c".
    std::wstring text = lines[size_t(from.y)].substr(size_t(from.x)) + L'\n';
    for (int y = from.y + 1; y < to.y; ++y)
        text += lines[size_t(y)] + L'\n';
    return text + lines[size_t(to.y)].substr(0, size_t(to.x));
}

QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
}

// Regions are compared as these strings, so a failed comparison prints positions and kind names. A
// region without a kind gets "-" in place of the name.
QString Describe(const CTextPoint &start, const CTextPoint &end, const ISynRegion *kind)
{
    return Point(start) + QLatin1Char('-') + Point(end) + QLatin1Char(' ')
           + (kind ? QString::fromStdWString(kind->GetFullName()) : QStringLiteral("-"));
}

// The regions of a fresh whole-document parse, in the order a pass hands them out.
QStringList FreshRegions(const std::wstring &text)
{
    // A driver of its own, so nothing left over from earlier edits can influence the result that
    // incremental passes are measured against.
    CParseDriver fresh;
    InstallWebLanguages(fresh);
    fresh.SetText(text);
    std::vector<SRegion> regions = fresh.GetOrderedRegions([](const ISynRegion *) { return true; }, false);
    // Only the start decides, and the sort is stable: regions that start at the same point keep
    // the order the driver gave them. The lists are compared element by element, so this order
    // matters as much as the content.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    QStringList out;
    for (const SRegion &region : regions)
        out << Describe(region.m_ptStart, region.m_ptEnd, region.m_pKind);
    return out;
}

// A handler that rebuilds only on whole-document passes and otherwise keeps its regions
// and its copy of the text by the notices alone, as the plug-ins' parsers do.
class CNoticeFollower final : public IStateRegionHandler, public TE::SDK::IComponent1<IGRDocument>
{
public:
    // One region as last handed out, moved since then by the notices. The text is what it covered
    // at that time; as long as no edit touched it, the moved positions must still enclose the same
    // text.
    struct SKept
    {
        CTextPoint start;
        CTextPoint end;
        ISynRegion *kind = nullptr;
        std::wstring text;
        // An edit fell inside it: its text is no longer what it was.
        bool touched = false;
    };

    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader) override
    {
        // A copy, kept so that a test can look at the notice after the pass is over.
        last = change;
        // The kind is clamped to 0..2 so that an unexpected value cannot index outside the three
        // counters.
        ++kinds[std::min(std::max(change.m_nKind, 0), 2)];
        if (change.m_nKind == SDocChange::Insertion) {
            // Returning false declines the regions of this pass, so the kept ones have to stay and
            // be moved instead of being cleared.
            Insert(change);
            return false;
        }
        if (change.m_nKind == SDocChange::Deletion) {
            Delete(change);
            return false;
        }
        // The text has to be split before any region arrives, since OnRegion cuts each region's
        // text out of these lines.
        lines = SplitLines(reader->GetWholeText());
        kept.clear();
        return true;
    }
    void End() override {}
    // Counts passes in which Begin returned false too; noticeOfEachEdit waits on this counter
    // after single insertions and deletions.
    void Complete() override { ++passes; }
    int OnRegion(const SRegion &region) override
    {
        kept.push_back({region.m_ptStart, region.m_ptEnd, region.m_pKind,
                        TextBetween(lines, region.m_ptStart, region.m_ptEnd), false});
        return 0;
    }
    std::wstring GetName() override { return L"CNoticeFollower"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }
    // Adding the follower as a component is enough to make it a region handler as well. The parser
    // is given a plain pointer; passKindsOfTheDriver, which has no document, registers with the
    // driver directly.
    void InitComponent(IGRDocument *document) override { document->GetParser()->AddRegionHandler(this); }
    std::wstring GetComponentName() override { return L"CNoticeFollower"; }

    // In the order the regions were handed out, which is the order FreshRegions produces.
    QStringList Regions() const
    {
        QStringList out;
        for (const SKept &region : kept)
            out << Describe(region.start, region.end, region.kind);
        return out;
    }

    SDocChange last;
    int kinds[3] = {0, 0, 0};
    int passes = 0;
    std::vector<std::wstring> lines;
    std::vector<SKept> kept;
    // The first notice that did not fit the text as followed.
    QString error;

private:
    void Fail(const QString &what, const SDocChange &change)
    {
        // Only the first mismatch is kept: once the followed text is off, later notices fail
        // merely as a consequence.
        if (error.isEmpty())
            error = what + QStringLiteral(": kind %1 %2..%3").arg(change.m_nKind).arg(Point(change.m_ptFirst), Point(change.m_ptSecond));
    }
    // Applies the insertion first to the lines and then to the kept regions. A notice that does
    // not fit is recorded and leaves both as they were. The first position is meant in the text
    // before the edit, the second in the text after it.
    void Insert(const SDocChange &change)
    {
        const CTextPoint &first = change.m_ptFirst;
        if (!Inside(lines, first) || change.m_sText.empty())
            return Fail(QStringLiteral("insertion outside the text or of nothing"), change);
        std::vector<std::wstring> inserted = SplitLines(change.m_sText);
        const CTextPoint end(int(inserted.size() == 1 ? first.x + inserted[0].size() : inserted.back().size()),
                             first.y + int(inserted.size()) - 1);
        if (!(end == change.m_ptSecond))
            Fail(QStringLiteral("inserted text does not end at the second position"), change);
        std::wstring &line = lines[size_t(first.y)];
        // What stood behind the insertion point is saved before the line is cut, and goes behind
        // the last inserted piece at the end.
        const std::wstring tail = line.substr(size_t(first.x));
        line.erase(size_t(first.x));
        line += inserted[0];
        // Inserting may move the vector's storage, after which the reference to the first line is
        // no longer valid; the saved tail is therefore added through a fresh index. For a single
        // piece this loop does nothing and the tail returns to the line it came from.
        for (size_t i = 1; i < inserted.size(); ++i)
            lines.insert(lines.begin() + first.y + int(i), inserted[i]);
        lines[size_t(end.y)] += tail;
        // Maps an old position to its new one. For "b\n" inserted at (2,1), which ends at (0,2),
        // the position (5,1) becomes (3,2), and (4,3) becomes (4,4), since lower lines shift by
        // whole lines only. A position exactly at the insertion point moves to the end of the new
        // text.
        auto move = [&](CTextPoint &p) {
            if (p < first)
                return;
            if (p.y == first.y)
                p = CTextPoint(p.x - first.x + end.x, end.y);
            else
                p.y += end.y - first.y;
        };
        for (SKept &region : kept) {
            // Judged on the old positions, before anything moves. Both comparisons are strict:
            // text inserted right at a region's start or end leaves the region's own text as it
            // was.
            region.touched = region.touched || (region.start < first && first < region.end);
            // A region that ends where the text goes in does not take it.
            const bool endMoves = first < region.end || !(region.start < first);
            // Whether the end moves had to be settled before this line, because it compares the
            // old start with the insertion point. An empty region lying exactly at that point
            // moves both ends; otherwise its start would pass its end.
            move(region.start);
            if (endMoves)
                move(region.end);
        }
    }
    // The counterpart of Insert: both positions are meant in the text before the edit, and a
    // deletion of nothing counts as a notice that does not fit.
    void Delete(const SDocChange &change)
    {
        const CTextPoint &first = change.m_ptFirst;
        const CTextPoint &second = change.m_ptSecond;
        if (!Inside(lines, first) || !Inside(lines, second) || !(first < second))
            return Fail(QStringLiteral("deletion outside the text or of nothing"), change);
        // Joins what precedes the deletion with what follows it. This also holds within a single
        // line, because the right side is built in full before the assignment; the erase below
        // then covers an empty range.
        lines[size_t(first.y)] = lines[size_t(first.y)].substr(0, size_t(first.x))
                                 + lines[size_t(second.y)].substr(size_t(second.x));
        lines.erase(lines.begin() + first.y + 1, lines.begin() + second.y + 1);
        // Positions inside the deleted range collapse onto its start, those before it stay, and
        // those from its end on shift. Deleting (2,1) to (3,2) takes (5,2) to (4,1) and (5,4) to
        // (5,3).
        auto move = [&](CTextPoint &p) {
            if (p < second) {
                if (first < p)
                    p = first;
                return;
            }
            if (p.y == second.y)
                p = CTextPoint(p.x - second.x + first.x, first.y);
            else
                p.y -= second.y - first.y;
        };
        for (SKept &region : kept) {
            // Any overlap with the deleted range counts, again on the old positions. A region that
            // merely borders on the range keeps its text and stays unmarked.
            region.touched = region.touched || (region.start < second && first < region.end);
            move(region.start);
            move(region.end);
        }
    }
};

// A notice follower attached as plug-ins attach their handlers: one whole pass at the end.
boost::shared_ptr<CNoticeFollower> Follow(IGRDocument &parsed)
{
    auto follower = boost::make_shared<CNoticeFollower>();
    // Handlers added between these calls are served by the pass at EndUpdate, so the follower
    // already holds the text and the regions when it is returned.
    parsed.BeginUpdate();
    parsed.AddComponent(follower);
    parsed.EndUpdate();
    return follower;
}

// What a handler of the pass tests was asked, kept apart from the handler, which may be
// gone.
struct SCalls
{
    int begin = 0;
    int regions = 0;
    int end = 0;
    int complete = 0;

    // Begin/regions/End/Complete, the form in which the data rows give their expected calls, such
    // as "1/3/0/0" for a handler that dropped out at its third region.
    QString Text() const { return QStringLiteral("%1/%2/%3/%4").arg(begin).arg(regions).arg(end).arg(complete); }
};

// What is wrong with a whole pass in which one handler (odd) was cut short: the others'
// calls are whole, its own (N: every region) as given, and the notice follower holds the
// regions of a fresh parse of the text. Empty when nothing is.
QString CheckPass(const std::map<QString, SCalls> &seen, const QString &odd, QString oddCalls,
                  const CNoticeFollower &follower, const std::wstring &text)
{
    // The follower takes every region of a whole pass and is not the handler being cut short, so
    // its number of regions stands for N.
    const int regions = int(follower.kept.size());
    // With only a handful of regions, a handler stopped at its third one could hardly be told from
    // one that was served in full.
    if (regions <= 50)
        return QStringLiteral("too few regions");
    // With 80 regions, for example, "1/N/1/0" becomes "1/80/1/0", while each other handler has to
    // show "1/80/1/1".
    oddCalls.replace(QLatin1Char('N'), QString::number(regions));
    for (const auto &entry : seen) {
        const QString expected = entry.first == odd ? oddCalls : QStringLiteral("1/%1/1/1").arg(regions);
        if (entry.second.Text() != expected)
            return QStringLiteral("%1 was called %2, not %3").arg(entry.first, entry.second.Text(), expected);
    }
    if (follower.Regions() != FreshRegions(text))
        return QStringLiteral("the regions handed out are not those of a fresh parse");
    return QString();
}

// A handler that records its calls and runs an action at one of them.
class CStepHandler final : public IStateRegionHandler, public TE::SDK::IComponent1<IGRDocument>
{
public:
    using Action = std::function<void()>;

    // The counts are held by reference and must stay in place while passes run. The tests pass
    // elements of a std::map, whose addresses do not change when further names are added or when a
    // count is reset by assignment.
    CStepHandler(const std::wstring &name, SCalls &calls)
        : m_sName(name)
        , m_calls(calls)
    {}

    // The action runs at the step's call (for OnRegion: the third).
    void At(const QString &step, Action action)
    {
        // One step and one action per handler; a second call replaces both. The action is not used
        // up when it runs, so it runs again in each later pass that reaches the step.
        m_step = step;
        m_action = std::move(action);
    }

    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override
    {
        // In every method the counting comes before the action, which may throw or destroy the
        // handler. The call in which that happens is therefore included: a handler that throws in
        // Begin shows "1/0/0/0".
        ++m_calls.begin;
        m_nRegion = 0;
        Step(QStringLiteral("Begin"));
        // Regions are wanted in every pass, after a single insertion as well, unlike the notice
        // follower.
        return true;
    }
    void End() override
    {
        ++m_calls.end;
        Step(QStringLiteral("End"));
    }
    void Complete() override
    {
        ++m_calls.complete;
        Step(QStringLiteral("Complete"));
    }
    int OnRegion(const SRegion &) override
    {
        ++m_calls.regions;
        // Counted per pass, whereas the shared count runs on over several passes until a test
        // resets it. In a pass of fewer than three regions the action would not run.
        if (++m_nRegion == 3)
            Step(QStringLiteral("OnRegion"));
        return 0;
    }
    std::wstring GetName() override { return m_sName; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }
    void InitComponent(IGRDocument *document) override { document->GetParser()->AddRegionHandler(this); }
    std::wstring GetComponentName() override { return m_sName; }

private:
    void Step(const QString &step)
    {
        if (step == m_step && m_action) {
            // The action may end this object: nothing of it is touched afterwards.
            Action action = m_action;
            // The local copy is what runs: the member would be destroyed together with the
            // handler, and the captured values with it, while the call is still using them.
            action();
        }
    }

    std::wstring m_sName;
    SCalls &m_calls;
    QString m_step;
    Action m_action;
    // Regions of this pass.
    int m_nRegion = 0;
};

// A completion handler that offers nothing.
class CQuietHandler final : public IACHandler
{
public:
    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const ACItemPtr &) override { return false; }
    bool FillItems(int, int) override { return false; }
    void GetItemsForChar(ACItems &, const CTextPoint &, wchar_t) override {}
    void GetItems(ACItems &, int, int) override {}
    void GetItemsFor(ACItems &, int, int, const ACItemPtr &) override {}
    std::wstring GetName() override { return L"CQuietHandler"; }
};

// Stands in for a menu entry or button: a command's Update reports to it, and the test reads back
// what was reported.
class CCommandState final : public TE::SDK::ICommandUI
{
public:
    void Enable(int enable) override { enabled = enable; }
    void SetCheck(int) override {}
    void SetRadio(int) override {}

    // Stays -1 when Update does not call Enable at all, which keeps that case apart from disabled
    // (0) and enabled (1).
    int enabled = -1;
};

// Nests markup, PHP with comments and strings that contain variables, and a script, so that a pass
// has well over the 50 regions CheckPass asks for. The first line holds only a tag; the tests
// insert at (0,1), right after the first line feed.
const QString kPage = QStringLiteral("<html>\n<body class=\"main\">\n<?php\n"
                                     "// list the items\n"
                                     "function show($items, $title = 'none') {\n"
                                     "    foreach ($items as $key => $value) {\n"
                                     "        echo \"<li>$key: {$value}</li>\"; /* one */\n"
                                     "    }\n"
                                     "    return array('a' => 1, \"b\" => 2);\n"
                                     "}\n"
                                     "$x = show(array(1, 2), 'T');\n"
                                     "?>\n"
                                     "<p>text <b>bold</b></p>\n"
                                     "<script>var a = [1, 'two'];</script>\n"
                                     "</body>\n</html>\n");

} // namespace

// The fixture opens files and holds the open documents in m_open, while the views are held here. A
// test usually opens a file, attaches handlers to its parsed document, edits through the buffer or
// by key presses in a view, and then reads what the handlers recorded. Views have to go before the
// documents they show.
class tst_RegionPasses : public QObject, public CParserDocsFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void handlerQuery();
    void completeWhereHandlersAre();
    void passKindsOfTheDriver();
    void noticeOfEachEdit_data();
    void noticeOfEachEdit();
    void noticesFollowRandomEditing();
    void typingRepaintsTheTypedLinesOnly_data();
    void typingRepaintsTheTypedLinesOnly();
    void throwingHandlerIsSkipped_data();
    void throwingHandlerIsSkipped();
    void handlerRemovedDuringPass_data();
    void handlerRemovedDuringPass();
    void closedWithPassDue();

private:
    // Null when the manager knows no parsed document for this one or it is of another class. The
    // shared pointer lets a test keep the parsed document after the editor's document is closed.
    boost::shared_ptr<CGRDocument> Parsed(CTesselDoc *document)
    {
        return boost::dynamic_pointer_cast<CGRDocument>(Manager()->FindDocument(document));
    }
    IGRDocManager *Manager() { return m_pParser->GetDocManager(); }
    // A file opened with a notice follower on its parsed document and a view of it;
    // edit is null when any of it failed.
    struct SFollowed
    {
        CTesselDoc *document = nullptr;
        boost::shared_ptr<CGRDocument> parsed;
        boost::shared_ptr<CNoticeFollower> follower;
        // Owned by m_views, so it is valid until the views are cleared.
        TE::Editor::IViewEdit *edit = nullptr;
    };
    SFollowed OpenFollowed(const QString &name, const QString &text);
    // A view of the document in a shown window, with the keyboard focus.
    TE::Editor::IViewEdit *View(CTesselDoc *document);

    // Members are destroyed in reverse order, so the edit is released while the window and the
    // widget it was created on still exist.
    struct SView
    {
        QMainWindow window;
        CTestWnd *wnd = nullptr;
        // The edit is given back through Release and not deleted; the plain function pointer as
        // deleter is what makes the explicit initial value necessary.
        std::unique_ptr<TE::Editor::IViewEdit, void (*)(TE::Editor::IViewEdit *)> edit{
            nullptr, [](TE::Editor::IViewEdit *edit) { edit->Release(); }};
    };
    // Each view is allocated on its own because a window can be neither copied nor moved when the
    // vector grows.
    std::vector<std::unique_ptr<SView>> m_views;
};

void tst_RegionPasses::initTestCase()
{
    StartDocs();
    // Drops what starting up has written, so the first test counts only its own lines.
    NewTraceLines();
}

void tst_RegionPasses::cleanupTestCase()
{
    m_views.clear();
    StopDocs();
}

void tst_RegionPasses::cleanup()
{
    // Runs after each test function and each data row, also after a failed one, so tests need not
    // close anything themselves. The views go first because their edits refer to the documents.
    m_views.clear();
    m_open.clear();
    // Objects given to deleteLater wait for an event loop; they are deleted here so that none of
    // them reaches into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NewTraceLines();
}

TE::Editor::IViewEdit *tst_RegionPasses::View(CTesselDoc *document)
{
    auto view = std::make_unique<SView>();
    // The window takes ownership as soon as this becomes its central widget, so it is not deleted
    // separately.
    view->wnd = new CTestWnd;
    view->window.setCentralWidget(view->wnd);
    view->window.resize(800, 600);
    view->edit.reset(document->GetBuffer()->CreateViewEdit(view->wnd, nullptr));
    // As the program's view tells its edit.
    view->edit->SetDocument(document);
    view->window.show();
    QApplication::setActiveWindow(&view->window);
    // Simulated keys and the completion command both depend on the edit having the focus. If the
    // window does not become active, the local view is destroyed on return and the caller gets
    // null to check.
    if (!QTest::qWaitForWindowActive(&view->window))
        return nullptr;
    QWidget *widget = view->edit->GetEditWidget();
    widget->setFocus();
    if (!QTest::qWaitFor([widget]() { return widget->hasFocus(); }))
        return nullptr;
    // Stored only after everything has succeeded; the caller gets a plain pointer to an edit that
    // m_views owns.
    m_views.push_back(std::move(view));
    return m_views.back()->edit.get();
}

tst_RegionPasses::SFollowed tst_RegionPasses::OpenFollowed(const QString &name, const QString &text)
{
    SFollowed opened;
    // Each step needs the one before it. After a failure the later fields stay null, so callers
    // only have to check the edit.
    opened.document = Open(name, text);
    opened.parsed = opened.document ? Parsed(opened.document) : nullptr;
    if (!opened.parsed)
        return opened;
    opened.follower = Follow(*opened.parsed);
    opened.edit = View(opened.document);
    return opened;
}

// --- Handler query ------------------------------------------------------------------------

void tst_RegionPasses::handlerQuery()
{
    // Asked as the plug-ins ask it: when they hear of a new document, before adding any
    // handler to it.
    QStringList asked;
    // Disconnects at the end of the test, which it must because the slot writes to a local list.
    // Five names are expected in that list: the four editor documents and the project file. The
    // temporary document and the private copies are thus expected not to be announced.
    boost::signals2::scoped_connection connection
        = Manager()->sigDocumentCreated.connect([&](const GRDocumentPtr &document) {
              asked << QFileInfo(QString::fromStdWString(document->GetPathName())).fileName()
                           + (document->HasHandlers() ? QStringLiteral(" yes") : QStringLiteral(" no"));
          });
    QStringList answers;
    // Tells a missing document apart from one that answers no, so a row that failed to produce a
    // document shows up as "none" in the comparison.
    auto answer = [&](const QString &row, const GRDocumentPtr &document) {
        answers << row + (!document ? QStringLiteral(" none") : document->HasHandlers() ? QStringLiteral(" yes") : QStringLiteral(" no"));
    };

    const QString php = QStringLiteral("<?php\nfunction f() { return 1; }\n");
    CTesselDoc *code = Open(QStringLiteral("code.php"), php);
    CTesselDoc *page = Open(QStringLiteral("page.html"), QStringLiteral("<p>x</p>"));
    CTesselDoc *style = Open(QStringLiteral("style.css"), QStringLiteral("a { color: red; }"));
    CTesselDoc *script = Open(QStringLiteral("app.js"), QStringLiteral("var a = 1;"));
    QVERIFY(code && page && style && script);
    answer(QStringLiteral("editor document php"), Parsed(code));
    answer(QStringLiteral("editor document html"), Parsed(page));
    answer(QStringLiteral("editor document css"), Parsed(style));
    answer(QStringLiteral("editor document js"), Parsed(script));

    const std::wstring path = m_dir.filePath(QStringLiteral("code.php")).toStdWString();
    answer(QStringLiteral("temporary document"),
           Manager()->ParseText(boost::make_shared<CSimpleReader>(L"<r a=\"1\"/>"), L"XML"));
    // The code analyzer's copy of an open document, and the worker thread's copy of a
    // project file.
    answer(QStringLiteral("private copy from a reader"),
           Manager()->CreateDocument(boost::make_shared<CSimpleReader>(php.toStdWString()), path, L"PHPGRDocFactory"));
    // The same path asked for in two ways: without a second argument the answer is that of a
    // private copy, no; with 0 it is that of the document open in the editor, yes.
    answer(QStringLiteral("private copy by path"), Manager()->OpenDocument(path));
    answer(QStringLiteral("open document by path"), Manager()->OpenDocument(path, 0));
    auto *manager = dynamic_cast<CGRDocManager *>(Manager());
    QVERIFY(manager);
    // The text is handed over directly, under a path that no editor document in this test has.
    GRDocumentPtr projectFile = manager->PassProjectFile(m_dir.filePath(QStringLiteral("closed.php")).toStdWString(), php.toStdWString());
    answer(QStringLiteral("project file"), projectFile);

    // Closed, a parsed document still held elsewhere takes no more handlers.
    GRDocumentPtr held = Parsed(code);
    // Closes code.php, which was opened first. The shared pointer has to be taken before this
    // line, since the lookup goes by the editor document.
    m_open.erase(m_open.begin());
    answer(QStringLiteral("closed document"), held);

    // The extra parentheses keep the commas of the list from being read by the macro as separators
    // of its own arguments.
    QCOMPARE(answers, (QStringList{"editor document php yes", "editor document html yes", "editor document css yes",
                                   "editor document js yes", "temporary document no", "private copy from a reader no",
                                   "private copy by path no", "open document by path yes", "project file no",
                                   "closed document no"}));
    QCOMPARE(asked, (QStringList{"code.php yes", "page.html yes", "style.css yes", "app.js yes", "closed.php no"}));
}

void tst_RegionPasses::completeWhereHandlersAre()
{
    // Every open document answers the handler query; the completion command is there
    // where the parser completes the language itself or handlers were added.
    const auto &commands = TE::Editor::EditCommands();
    // Entries without a text are passed over, so the command tested is one that has a text of its
    // own.
    const auto info = std::find_if(commands.begin(), commands.end(), [](const TE::Editor::SEditCommandInfo &command) {
        return command.text && command.action == TE::Editor::EEditAction::Complete;
    });
    // The iterator is dereferenced on the next line, which would be undefined at the end of the
    // list.
    QVERIFY(info != commands.end());
    TE::Editor::CFocusEditCmd complete(*info);
    // A new state object for each question, so an answer cannot be left over from the one before.
    auto state = [&]() {
        CCommandState ui;
        complete.Update(&ui);
        return ui.enabled;
    };
    CTesselDoc *data = Open(QStringLiteral("data.json"), QStringLiteral("{\"a\": 1}"));
    CTesselDoc *code = Open(QStringLiteral("code.php"), QStringLiteral("<?php\n$a = 1;\n"));
    QVERIFY(data && code);
    QVERIFY(Parsed(data) && Parsed(data)->HasHandlers());
    QVERIFY(View(data));
    // The JSON document has just answered yes to the handler query, yet the command is disabled:
    // the query alone does not decide it.
    QCOMPARE(state(), 0);
    auto *manager = dynamic_cast<IACManager *>(Parsed(data)->GetComponent(L"IACManager").get());
    QVERIFY(manager);
    manager->AddHandler(boost::make_shared<CQuietHandler>());
    QCOMPARE(state(), 1);
    // Opening this view moves the focus to the PHP document, and with it what the command refers
    // to. Nothing is added there, and the command is still expected to be enabled.
    TE::Editor::IViewEdit *edit = View(code);
    QVERIFY(edit);
    edit->GetPositioning()->GetCaret()->SetDocSelection(CTextPoint(2, 1), CTextPoint(2, 1));
    QCOMPARE(state(), 1);
}

// --- Change notices -----------------------------------------------------------------------

void tst_RegionPasses::passKindsOfTheDriver()
{
    // Without document or editor: Replace makes its pass at once, while ReplaceText only collects
    // until RunEditsPass. The steps build on one another, so each position refers to the text the
    // previous steps left.
    CParseDriver driver;
    InstallWebLanguages(driver);
    CNoticeFollower first;
    driver.AddRegionHandler(&first);
    driver.SetText(L"<?php\n$a = 1;\n");
    auto notice = [](const CNoticeFollower &follower) {
        const SDocChange &last = follower.last;
        return QStringLiteral("%1 %2 %3 %4")
            .arg(last.m_nKind)
            .arg(Point(last.m_ptFirst), Point(last.m_ptSecond), QString::fromStdWString(last.m_sText));
    };
    // A notice for the whole document carries no positions and no text, only its kind.
    QCOMPARE(notice(first), QStringLiteral("2 (0,0) (0,0) "));
    // Turns "$a = 1;" into "$ab" and " = 1;". The text ends with a line feed, so the second
    // position is the start of the next line.
    driver.Replace(CTextPoint(2, 1), CTextPoint(2, 1), L"b\n");
    QCOMPARE(notice(first), QStringLiteral("0 (2,1) (0,2) b\n"));
    driver.Replace(CTextPoint(0, 2), CTextPoint(2, 2), std::wstring());
    QCOMPARE(notice(first), QStringLiteral("1 (0,2) (2,2) "));
    // A replacement is neither.
    driver.Replace(CTextPoint(1, 1), CTextPoint(2, 1), L"x");
    QCOMPARE(notice(first), QStringLiteral("2 (0,0) (0,0) "));
    // Edits collected for one pass: only one of them is told.
    driver.ReplaceText(CTextPoint(0, 1), CTextPoint(0, 1), L"q");
    driver.RunEditsPass();
    QCOMPARE(notice(first), QStringLiteral("0 (0,1) (1,1) q"));
    driver.ReplaceText(CTextPoint(0, 1), CTextPoint(0, 1), L"q");
    // Takes out exactly what the line before put in. The text ends up unchanged, but two edits
    // went into the pass, so the notice is still for the whole document.
    driver.ReplaceText(CTextPoint(0, 1), CTextPoint(1, 1), std::wstring());
    driver.RunEditsPass();
    QCOMPARE(notice(first), QStringLiteral("2 (0,0) (0,0) "));
    // A handler registered since the last pass gets the whole document first.
    CNoticeFollower second;
    driver.AddRegionHandler(&second);
    driver.Replace(CTextPoint(0, 1), CTextPoint(0, 1), L"r");
    // In one and the same pass the two handlers get different notices: the older one the single
    // insertion, the new one the whole document. From the next pass on both get the insertion.
    QCOMPARE(notice(first), QStringLiteral("0 (0,1) (1,1) r"));
    QCOMPARE(notice(second), QStringLiteral("2 (0,0) (0,0) "));
    driver.Replace(CTextPoint(0, 1), CTextPoint(0, 1), L"s");
    QCOMPARE(notice(second), QStringLiteral("0 (0,1) (1,1) s"));
    QCOMPARE(first.error, QString());
    QCOMPARE(second.error, QString());
    // Whole-document and single-edit notices were mixed along the way; both copies must still have
    // arrived at the driver's text.
    QCOMPARE(QString::fromStdWString(JoinLines(first.lines)), QString::fromStdWString(driver.GetText()));
    QCOMPARE(QString::fromStdWString(JoinLines(second.lines)), QString::fromStdWString(driver.GetText()));
}

void tst_RegionPasses::noticeOfEachEdit_data()
{
    QTest::addColumn<QStringList>("steps");
    // "kind first second text" of the pass after the steps.
    QTest::addColumn<QString>("notice");
    // Steps: "@x,y" puts the caret there, "@x,y-x,y" selects, "<Key>" presses a key,
    // "=text" puts text on the clipboard, anything else is typed.
    QTest::newRow("one character typed") << QStringList{"@4,1", "Z"} << QStringLiteral("0 (4,1) (5,1) Z");
    // Backspace takes the character before the caret, so the range starts one column to its left;
    // with Delete, in the next row, it starts at the caret.
    QTest::newRow("backspace") << QStringList{"@4,1", "<Backspace>"} << QStringLiteral("1 (3,1) (4,1) ");
    QTest::newRow("delete") << QStringList{"@0,2", "<Delete>"} << QStringLiteral("1 (0,2) (1,2) ");
    QTest::newRow("selection deleted over lines")
        << QStringList{"@2,1-3,2", "<Delete>"} << QStringLiteral("1 (2,1) (3,2) ");
    QTest::newRow("paste of lines") << QStringList{"=ab\ncd", "@1,0", "<Paste>"} << QStringLiteral("0 (1,0) (2,1) ab\ncd");
    // A deletion and an insertion in one: no single notice can express both, so the whole document
    // is told.
    QTest::newRow("paste over a selection")
        << QStringList{"=new", "@0,1-4,1", "<Paste>"} << QStringLiteral("2 (0,0) (0,0) ");
    // Two adjoining insertions are not merged into one notice; two edits in a pass make it a
    // whole-document one.
    QTest::newRow("two characters before the pass") << QStringList{"@4,1", "ZY"} << QStringLiteral("2 (0,0) (0,0) ");
    // The pass in between settles the typing, so the undo is the only edit of the pass that is
    // looked at.
    QTest::newRow("typing undone") << QStringList{"@4,1", "Z", "<Pass>", "<Undo>"} << QStringLiteral("1 (4,1) (5,1) ");
    // The inserted text is what lay between (2,1) and (3,2): the function line from its third
    // character on, and "$a " of the line below.
    QTest::newRow("deletion undone")
        << QStringList{"@2,1-3,2", "<Delete>", "<Pass>", "<Undo>"} << QStringLiteral("0 (2,1) (3,2) nction f() { return 1; }\n$a ");
    QTest::newRow("paste over a selection undone")
        << QStringList{"=new", "@0,1-4,1", "<Paste>", "<Pass>", "<Undo>"} << QStringLiteral("2 (0,0) (0,0) ");
}

void tst_RegionPasses::noticeOfEachEdit()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, notice);
    CTesselDoc *document = Open(QStringLiteral("notice.php"), QStringLiteral("<?php\nfunction f() { return 1; }\n$a = 2;\n"));
    QVERIFY(document);
    auto parsed = Parsed(document);
    QVERIFY(parsed);
    auto follower = Follow(*parsed);
    QCOMPARE(follower->last.m_nKind, int(SDocChange::WholeDocument));
    TE::Editor::IViewEdit *edit = View(document);
    QVERIFY(edit);
    QWidget *widget = edit->GetEditWidget();
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('@'))) {
            // Without a dash the first and the last part are the same, which makes an empty
            // selection, that is, a plain caret.
            const QStringList ends = step.mid(1).split(QLatin1Char('-'));
            auto point = [](const QString &text) {
                const QStringList xy = text.split(QLatin1Char(','));
                return CTextPoint(xy[0].toInt(), xy[1].toInt());
            };
            const CTextPoint anchor = point(ends.first());
            edit->GetPositioning()->GetCaret()->SetDocSelection(anchor, point(ends.last()));
        } else if (step.startsWith(QLatin1Char('='))) {
            QApplication::clipboard()->setText(step.mid(1));
        } else if (step == QLatin1String("<Backspace>")) {
            QTest::keyClick(widget, Qt::Key_Backspace);
        } else if (step == QLatin1String("<Delete>")) {
            QTest::keyClick(widget, Qt::Key_Delete);
        } else if (step == QLatin1String("<Paste>")) {
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        } else if (step == QLatin1String("<Undo>")) {
            QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
        } else if (step == QLatin1String("<Pass>")) {
            // Runs the pass now instead of after the pause, so the edits before it and those after
            // it fall into separate passes.
            parsed->Refresh(false);
        } else {
            QTest::keyClicks(widget, step);
        }
    }
    // Read after the last step, so that passes asked for among the steps are already counted and
    // exactly one more is waited for.
    const int passes = follower->passes;
    // The pass follows the pause after the edits.
    QTRY_COMPARE(follower->passes, passes + 1);
    const SDocChange &last = follower->last;
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(last.m_nKind)
                 .arg(Point(last.m_ptFirst), Point(last.m_ptSecond), QString::fromStdWString(last.m_sText)),
             notice);
    QCOMPARE(follower->error, QString());
    // The right notice is not enough: applying it must also have brought the follower's copy to
    // the text in the buffer.
    QCOMPARE(QString::fromStdWString(JoinLines(follower->lines)),
             QString::fromStdWString(document->GetBuffer()->GetWholeText(L"\n")));
}

void tst_RegionPasses::noticesFollowRandomEditing()
{
    const SFollowed opened = OpenFollowed(QStringLiteral("random.php"), kPage);
    QVERIFY(opened.edit);
    CTesselDoc *document = opened.document;
    const auto &parsed = opened.parsed;
    const auto &follower = opened.follower;
    TE::Editor::IViewEdit *edit = opened.edit;
    QWidget *widget = edit->GetEditWidget();
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();

    // The fixed seed repeats the same editing in each run, so a failure can be reproduced. The
    // generator is used directly because the standard fixes its sequence, but not that of its
    // distributions.
    std::mt19937 random(61);
    // Gives 0 to n-1, and 0 for an empty range, where the remainder would divide by zero.
    auto below = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
    auto somewhere = [&]() {
        // The extra one makes the end of the line, behind its last character, a possible place
        // too; an empty line gives column 0.
        const int line = below(buffer->GetLinesCount());
        return CTextPoint(below(buffer->GetLineLength(line) + 1), line);
    };
    // Pieces that open and close what the languages nest.
    const QStringList typed = {"x", " ", "$v", "'", "\"", "(", ")", "{", "}", "/*", "*/", "//", "?>", "<?php ",
                               "<b>", "</b>", "<!--", "-->", "=>", ";", "1", "array("};
    const QStringList pasted = {"a", "\n", "$b = 'q';\n", "<?php echo 1; ?>", "/* c */\n", "\"s\n t\"", "<i>\n</i>",
                                "function g() {\n}\n", "}"};
    QString log;
    int checked = 0;
    // Returns the first thing found wrong, or an empty string. The order goes from cause to
    // consequence: a notice that did not fit, then the text, then the regions, whose positions
    // mean nothing if the text is already off.
    auto check = [&]() {
        ++checked;
        const std::wstring text = buffer->GetWholeText(L"\n");
        if (!follower->error.isEmpty())
            return follower->error;
        if (JoinLines(follower->lines) != text)
            return QStringLiteral("the text as followed differs");
        const std::vector<std::wstring> lines = SplitLines(text);
        for (const CNoticeFollower::SKept &region : follower->kept) {
            // Regions an edit fell into are left out, since their text has rightly changed.
            if (!region.touched && TextBetween(lines, region.start, region.end) != region.text)
                return QStringLiteral("region %1 moved wrong").arg(Describe(region.start, region.end, region.kind));
        }
        // Only a rebuild can be compared with a fresh parse. After a single typed quote the
        // follower has merely moved its old regions, while a new parse may well divide the text
        // differently.
        if (follower->last.m_nKind == SDocChange::WholeDocument && follower->Regions() != FreshRegions(text))
            return QStringLiteral("rebuilt regions differ from a fresh parse");
        return QString();
    };
    for (int step = 0; step < 500; ++step) {
        const int what = below(100);
        if (what < 40) {
            const CTextPoint at = somewhere();
            caret->SetDocSelection(at, at);
            // A piece of one character gives a notice of its own, whereas "array(" is several
            // edits and leads to a whole-document pass.
            const QString piece = typed[below(typed.size())];
            log += QStringLiteral("type %1 at %2; ").arg(piece, Point(caret->GetDocCaret()));
            QTest::keyClicks(widget, piece);
        } else if (what < 55) {
            const CTextPoint at = somewhere();
            caret->SetDocSelection(at, at);
            const bool back = below(2) == 0;
            log += QStringLiteral("%1 at %2; ").arg(back ? "backspace" : "delete", Point(at));
            QTest::keyClick(widget, back ? Qt::Key_Backspace : Qt::Key_Delete);
        } else if (what < 62) {
            // The second position may lie before the first, so selections made backwards are tried
            // as well; if the two coincide, Delete takes a single character.
            const CTextPoint anchor = somewhere();
            const CTextPoint to = somewhere();
            caret->SetDocSelection(anchor, to);
            log += QStringLiteral("delete %1-%2; ").arg(Point(anchor), Point(to));
            QTest::keyClick(widget, Qt::Key_Delete);
        } else if (what < 82) {
            const QString piece = pasted[below(pasted.size())];
            QApplication::clipboard()->setText(piece);
            const CTextPoint anchor = somewhere();
            // One time in three nothing is selected, which makes a plain insertion; the other
            // pastes mostly replace text and so lead to rebuilds.
            const CTextPoint to = below(3) == 0 ? anchor : somewhere();
            caret->SetDocSelection(anchor, to);
            log += QStringLiteral("paste over %1-%2; ").arg(Point(anchor), Point(to));
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        } else {
            log += QStringLiteral("undo; ");
            QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
        }
        // Mostly a pass after each edit; some edits wait for the next one, and some
        // passes come after the pause, as they do while typing.
        const int pass = below(10);
        if (pass < 7) {
            parsed->Refresh(false);
        } else if (pass == 7) {
            // Lets the event loop run until the delayed pass has been made, in place of asking for
            // it.
            QTRY_VERIFY(!parsed->IsPassDue());
        } else {
            // No check here: the edits are still waiting, so the follower is rightly behind the
            // buffer. The next pass then covers several edits at once.
            continue;
        }
        const QString failed = check();
        QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(" after step %1: ").arg(step) + log.right(600)));
    }
    // The last steps may have left edits without a pass.
    parsed->Refresh(false);
    QVERIFY2(check().isEmpty(), qPrintable(check()));
    // Every kind of pass came often.
    QVERIFY2(follower->kinds[0] > 50 && follower->kinds[1] > 30 && follower->kinds[2] > 50,
             qPrintable(QStringLiteral("%1 %2 %3").arg(follower->kinds[0]).arg(follower->kinds[1]).arg(follower->kinds[2])));
    // About 8 of 10 steps end in a check, some 400 of the 500, so the bound leaves room for chance
    // but catches a loop that hardly ever checks.
    QVERIFY(checked > 300);
    // And the last rebuild equals a fresh parse too.
    parsed->Parse(1);
    QCOMPARE(follower->Regions(), FreshRegions(buffer->GetWholeText(L"\n")));
}

void tst_RegionPasses::typingRepaintsTheTypedLinesOnly_data()
{
    QTest::addColumn<QString>("keys");
    // The follower takes part in a pass over more than one edit only.
    QTest::addColumn<bool>("rebuilt");
    // A single key is told as an insertion, which the follower handles without a rebuild; two keys
    // in one pass make a whole-document notice and so one rebuild.
    QTest::newRow("one key") << QStringLiteral("x") << false;
    QTest::newRow("two keys") << QStringLiteral("xy") << true;
}

// With a handler beside the colouriser that rebuilds from the whole document, typing
// paints again only the typed lines: a colour put on a far line stays.
void tst_RegionPasses::typingRepaintsTheTypedLinesOnly()
{
    QFETCH(QString, keys);
    QFETCH(bool, rebuilt);
    const SFollowed opened = OpenFollowed(QStringLiteral("typing.php"), ParserTest::AssignmentLines(2000));
    QVERIFY(opened.edit);
    const auto &parsed = opened.parsed;
    const auto &follower = opened.follower;
    TE::Editor::IViewEdit *edit = opened.edit;
    TE::Editor::IEditorBuffer *buffer = opened.document->GetBuffer();
    // Anything still due from opening has to be over first, or a late pass could paint over the
    // markers set below.
    QTRY_VERIFY(!parsed->IsPassDue());
    // The colour the typed line has before the test interferes. It must be a real colour, since
    // the line is later expected to get it back.
    const std::uint32_t painted = buffer->GetCharData(2, 1500).m_nColor;
    QVERIFY(painted != TE::Editor::kNoColor);
    // A colour no region has, on the line typed on and on a far one.
    constexpr std::uint32_t kMarker = 0x123456;
    buffer->GetColouring()->SetColors(0, 10, 5, 10, kMarker, TE::Editor::kNoColor, 0);
    buffer->GetColouring()->SetColors(0, 1500, 5, 1500, kMarker, TE::Editor::kNoColor, 0);
    // Attaching the follower has already caused a rebuild, so only the difference from here on is
    // compared.
    const int rebuilds = follower->kinds[SDocChange::WholeDocument];
    edit->GetPositioning()->GetCaret()->SetDocSelection(CTextPoint(2, 1500), CTextPoint(2, 1500));
    QTest::keyClicks(edit->GetEditWidget(), keys);
    QTRY_VERIFY(!parsed->IsPassDue());
    QCOMPARE(QString::fromStdWString(buffer->GetRangeText(CTextPoint(0, 1500), CTextPoint(6 + keys.size(), 1500), L"\n")),
             QStringLiteral("$v") + keys + QStringLiteral("1499"));
    QCOMPARE(buffer->GetCharData(0, 10).m_nColor, kMarker);
    // On the typed line the marker must be gone from the first five columns, which shows that the
    // line was painted.
    for (int column = 0; column < 5; ++column)
        QVERIFY2(buffer->GetCharData(column, 1500).m_nColor != kMarker, qPrintable(QString::number(column)));
    // Column 2 now holds the first typed character. It continues the variable's name, so it takes
    // the colour read there at the start.
    QCOMPARE(buffer->GetCharData(2, 1500).m_nColor, painted);
    QCOMPARE(follower->kinds[SDocChange::WholeDocument] - rebuilds, rebuilt ? 1 : 0);
    // What the follower holds is the document's, rebuilt whole or moved by the notice.
    QCOMPARE(follower->error, QString());
    QCOMPARE(QString::fromStdWString(JoinLines(follower->lines)), QString::fromStdWString(buffer->GetWholeText(L"\n")));
    if (rebuilt)
        QCOMPARE(follower->Regions(), FreshRegions(buffer->GetWholeText(L"\n")));
}

// --- Bad handlers -------------------------------------------------------------------------

void tst_RegionPasses::throwingHandlerIsSkipped_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("error");
    // The thrower's calls (Begin/regions/End/Complete) in a pass over N regions.
    QTest::addColumn<QString>("calls");
    QTest::newRow("Begin") << "Begin" << "runtime" << "1/0/0/0";
    QTest::newRow("OnRegion, bad sweak pointer") << "OnRegion" << "sweak" << "1/3/0/0";
    // A thrown int derives from no exception class, so a handler catching only std::exception
    // would let it through.
    QTest::newRow("OnRegion, no exception class") << "OnRegion" << "int" << "1/3/0/0";
    // All regions came and End was entered, but after the failure Complete is not called any more.
    QTest::newRow("End") << "End" << "sweak" << "1/N/1/0";
    QTest::newRow("Complete") << "Complete" << "runtime" << "1/N/1/1";
}

void tst_RegionPasses::throwingHandlerIsSkipped()
{
    QFETCH(QString, step);
    QFETCH(QString, error);
    QFETCH(QString, calls);
    CTesselDoc *document = Open(QStringLiteral("throws.php"), kPage);
    QVERIFY(document);
    auto parsed = Parsed(document);
    QVERIFY(parsed);
    std::map<QString, SCalls> seen;
    auto first = boost::make_shared<CStepHandler>(L"CFirstHandler", seen["first"]);
    auto thrower = boost::make_shared<CStepHandler>(L"CThrowingHandler", seen["thrower"]);
    auto last = boost::make_shared<CStepHandler>(L"CLastHandler", seen["last"]);
    auto follower = boost::make_shared<CNoticeFollower>();
    thrower->At(step, [error]() {
        if (error == QLatin1String("sweak"))
            throw TE::Base::CCriticalError("Bad sweak pointer", __LINE__, __FILE__);
        if (error == QLatin1String("int"))
            throw 7;
        throw std::runtime_error("gone wrong");
    });
    parsed->BeginUpdate();
    for (const auto &handler : std::vector<boost::shared_ptr<TE::SDK::IComponent1<IGRDocument>>>{first, thrower, last, follower})
        parsed->AddComponent(handler);
    // Clears whatever adding the handlers may have counted, so that only the pass made by
    // EndUpdate is compared. Assigning keeps the elements in place, to which the handlers hold
    // references.
    for (auto &entry : seen)
        entry.second = SCalls();
    NewTraceLines();
    parsed->EndUpdate();
    const QString failed = CheckPass(seen, QStringLiteral("thrower"), calls, *follower, document->GetBuffer()->GetWholeText(L"\n"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QStringList trace = NewTraceLines();
    // One line for the whole pass: the handler is dropped at its first failure and is not asked
    // for the remaining regions.
    QCOMPARE(trace.size(), 1);
    QVERIFY2(trace[0].contains(QStringLiteral("CThrowingHandler")) && trace[0].contains(step), qPrintable(trace[0]));
    if (error == QLatin1String("sweak"))
        QVERIFY2(trace[0].contains(QStringLiteral("Bad sweak pointer")), qPrintable(trace[0]));

    // The next pass asks it again; it fails again, once.
    document->GetBuffer()->InsertText(CTextPoint(0, 1), L" ");
    parsed->Refresh(false);
    // The counts were not reset after the first pass, hence 2. The last handler completing twice
    // shows that those behind the thrower are served to the end.
    QCOMPARE(seen["first"].begin, 2);
    QCOMPARE(seen["thrower"].begin, 2);
    QCOMPARE(seen["last"].complete, 2);
    trace = NewTraceLines();
    QCOMPARE(trace.size(), 1);
    QVERIFY(trace[0].contains(QStringLiteral("CThrowingHandler")));
}

void tst_RegionPasses::handlerRemovedDuringPass_data()
{
    QTest::addColumn<QString>("remover");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("step");
    // As a component (the document lets it go) or only as a region handler.
    QTest::addColumn<bool>("component");
    // The removed handler's calls in the pass (N: every region).
    QTest::addColumn<QString>("calls");
    // Nine cases, each in both forms, which makes 18 rows.
    for (bool component : {true, false}) {
        const char *how = component ? "component" : "handler";
        auto row = [&](const char *remover, const char *removed, const char *step, const char *calls) {
            QTest::addRow("%s removes %s in %s, as %s", remover, removed, step, how)
                << remover << removed << step << component << calls;
        };
        // A handler that removes itself still has the current call counted and gets none after it.
        row("b", "b", "Begin", "1/0/0/0");
        row("b", "b", "OnRegion", "1/3/0/0");
        row("b", "b", "End", "1/N/1/0");
        row("b", "b", "Complete", "1/N/1/1");
        // Handlers are called in the order a, b, c. When a removes c in its own Begin, c has not
        // been asked yet and shows no call at all.
        row("a", "c", "Begin", "0/0/0/0");
        // Each region goes to all handlers before the next one follows: at the third region of a,
        // c has received only two.
        row("a", "c", "OnRegion", "1/2/0/0");
        row("a", "c", "End", "1/N/0/0");
        // The other way round, a has already had the third region when c gets it, so it shows
        // three.
        row("c", "a", "OnRegion", "1/3/0/0");
        row("c", "a", "Complete", "1/N/1/1");
    }
}

void tst_RegionPasses::handlerRemovedDuringPass()
{
    QFETCH(QString, remover);
    QFETCH(QString, removed);
    QFETCH(QString, step);
    QFETCH(bool, component);
    QFETCH(QString, calls);
    CTesselDoc *document = Open(QStringLiteral("removed.php"), kPage);
    QVERIFY(document);
    auto parsed = Parsed(document);
    QVERIFY(parsed);
    std::map<QString, SCalls> seen;
    std::map<QString, boost::shared_ptr<CStepHandler>> handlers;
    // The order in which they are added below decides the order of the calls, on which the
    // expected counts rest.
    for (const QString &name : QStringList{"a", "b", "c"})
        handlers[name] = boost::make_shared<CStepHandler>(L"CHandler_" + name.toStdWString(), seen[name]);
    auto follower = boost::make_shared<CNoticeFollower>();
    parsed->BeginUpdate();
    for (const QString &name : QStringList{"a", "b", "c"})
        parsed->AddComponent(handlers[name]);
    parsed->AddComponent(follower);
    // Captured as a plain pointer: the document holds the handler and the handler its action, so a
    // shared pointer in there would keep the document alive through itself.
    IGRDocument *host = parsed.get();
    const std::wstring gone = L"CHandler_" + removed.toStdWString();
    IStateRegionHandler *goneHandler = handlers[removed].get();
    if (component) {
        // Only the document holds it from here on: removing the component ends it.
        handlers[remover]->At(step, [host, gone]() { host->RemoveComponent(gone); });
        handlers.clear();
    } else {
        // Only the registration ends here. The object lives on as a component and in the map, so
        // its calls must stop because the parser no longer knows it, not because it is gone.
        handlers[remover]->At(step, [host, goneHandler]() { host->GetParser()->RemoveRegionHandler(goneHandler); });
    }
    for (auto &entry : seen)
        entry.second = SCalls();
    NewTraceLines();
    parsed->EndUpdate();
    const QString failed = CheckPass(seen, removed, calls, *follower, document->GetBuffer()->GetWholeText(L"\n"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QStringList trace = NewTraceLines();
    // The removal during the pass is expected to leave exactly one line, naming the removed
    // handler.
    QCOMPARE(trace.size(), 1);
    QVERIFY2(trace[0].contains(QString::fromStdWString(gone)), qPrintable(trace[0]));

    // The next pass goes on without it.
    for (auto &entry : seen)
        entry.second = SCalls();
    document->GetBuffer()->InsertText(CTextPoint(0, 1), L" ");
    parsed->Refresh(false);
    QCOMPARE(seen[removed].Text(), QStringLiteral("0/0/0/0"));
    // Picks a handler that is still registered: the remover if it removed another one, otherwise a
    // neighbour of the one that removed itself.
    const QString other = remover != removed ? remover : removed == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a");
    QCOMPARE(seen[other].begin, 1);
    // A remover that removed another handler runs its action again in this pass. Removing what is
    // already gone must not leave a line.
    QCOMPARE(NewTraceLines(), QStringList());
}

void tst_RegionPasses::closedWithPassDue()
{
    CTesselDoc *document = Open(QStringLiteral("closing.php"), kPage);
    QVERIFY(document);
    auto parsed = Parsed(document);
    QVERIFY(parsed);
    auto follower = Follow(*parsed);
    // Read after attaching, whose own pass is already counted.
    const int passes = follower->passes;
    TE::Editor::IViewEdit *edit = View(document);
    QVERIFY(edit);
    edit->GetPositioning()->GetCaret()->SetDocSelection(CTextPoint(0, 1), CTextPoint(0, 1));
    QTest::keyClicks(edit->GetEditWidget(), "zz");
    // Makes sure the case is really the one meant: without a pass still waiting, closing would
    // have nothing to cancel.
    QVERIFY(parsed->IsPassDue());
    NewTraceLines();

    // Closed before the pause is over.
    m_views.clear();
    m_open.clear();
    QVERIFY(!parsed->HasEditor());
    QVERIFY(!parsed->IsPassDue());
    const QStringList trace = NewTraceLines();
    // Closing with a pass due is expected to be traced once, with the file's name.
    QCOMPARE(trace.size(), 1);
    QVERIFY2(trace[0].contains(QStringLiteral("closing.php")), qPrintable(trace[0]));
    // Well past the pause: no pass reached the closed document's handlers.
    QTest::qWait(3 * CGRDocument::kPassDelayMs);
    // The wait was three times the delay, enough for a pass still scheduled to have run and been
    // counted.
    QCOMPARE(follower->passes, passes);
    // The typed text is kept; a pass asked for later sees it.
    const QString typed = QString(kPage).insert(kPage.indexOf(QLatin1Char('\n')) + 1, QStringLiteral("zz"));
    // The parsed document is still held by the test and its reader gives the text with "zz" at the
    // start of the second line, although the editor's document is closed.
    QCOMPARE(QString::fromStdWString(parsed->GetReader()->GetWholeText()), typed);
    parsed->Parse(1);
    // The follower is still registered after closing: only the delayed pass was dropped, and one
    // asked for explicitly reaches it.
    QCOMPARE(follower->passes, passes + 1);
    QCOMPARE(QString::fromStdWString(JoinLines(follower->lines)), typed);
    QCOMPARE(follower->Regions(), FreshRegions(typed.toStdWString()));
}

int main(int argc, char **argv)
{
    // Set before the application object is created, so that whatever reads the variable from then
    // on finds the path NewTraceLines reads. This is why main is written out here.
    qputenv("TESSEL_TRACE_FILE", TracePath().toUtf8());
    CParserTestApp app(argc, argv);
    tst_RegionPasses test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regionpasses.moc"

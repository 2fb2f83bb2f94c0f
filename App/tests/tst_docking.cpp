// Docking bars: the central area with its frames, groups, side strips and guide marks,
// driven at function level inside a test application, and the docking-bar manager in the
// real program (probe plug-in steps, restarts).

#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/DocBarHelp.h"
#include "App/MainFrame/DocBarLayout.h"
#include "App/MainFrame/DocBarSplitter.h"
#include "App/MainFrame/DocTabBar.h"
#include "App/MainFrame/FloatingDocBar.h"
#include "App/MainFrame/FloatingTabWidget.h"
#include "App/MainFrame/FloatingTabWidgetTabBar.h"
#include "App/MainFrame/GuidMarkWidget.h"
#include "App/MainFrame/StretchLine.h"
#include "App/tests/AppSandbox.h"
#include "App/tests/TestApp.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

// Settings group of the saved layout: "Total" holds the number of frames, "DocBar0" and up hold
// one text per frame, and "Active" holds the titles of the current tabs joined by ';'.
const char kGroup[] = "DocBars";

// The cast is unchecked, so it holds only while the application made by this test's main is a
// CTestApp.
CTestApp *testApp()
{
    return static_cast<CTestApp *>(QCoreApplication::instance());
}

// Objects given to deleteLater are not destroyed by processEvents when it is called straight from
// a test function, so the DeferredDelete events are sent by hand. The second call handles what the
// deletions themselves post.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A main window stand-in: a shown top-level holding the central area, small enough to
// lie inside the offscreen screen.
class CHost
{
public:
    CHost()
        : m_pWindow(std::make_unique<QWidget>())
    {
        // Without margins the central area fills the window, so its size is the 700 x 500 set
        // below. Several tests work out positions and half sizes from it.
        auto *layout = new QVBoxLayout(m_pWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_pDocs = new QLabel(QStringLiteral("documents"));
        // The frames saved in the settings are restored while the host is built, so a test that
        // wants a certain layout has to write it before this.
        m_pCentral = new CCentralArea(m_pDocs, nullptr);
        layout->addWidget(m_pCentral);
        m_pWindow->setGeometry(20, 20, 700, 500);
        m_pWindow->show();
        m_pWindow->activateWindow();
        // Keyboard focus is given only in an active window, and several tests check hasFocus.
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    }
    // Destroying the window destroys the central area, which saves the layout.
    ~CHost()
    {
        // The window goes first, then the objects its end leaves for later deletion, so that a new
        // host or readLayout finds a finished state.
        m_pWindow.reset();
        processDeferredDeletes();
    }

    CCentralArea *central() const { return m_pCentral; }
    QWidget *docs() const { return m_pDocs; }

    // A bar as CreateBar hands it over: object name untranslated, title translated.
    QWidget *addBar(const QString &name, int area)
    {
        // The name also serves as the title, so tests can look for the same text in saved layouts,
        // which use names, and on tabs, which use titles.
        auto *bar = new QLabel(name);
        bar->setObjectName(name);
        bar->setWindowTitle(name);
        m_bars[name] = bar;
        // The area counts for a bar without a saved place; a bar found in the restored layout goes
        // back to its old group.
        m_pCentral->AddBar(bar, area, false);
        return bar;
    }
    // at() throws for a name that was never added, so a typing error in a test ends it at once.
    QWidget *bar(const QString &name) const { return m_bars.at(name); }
    CTEFloatingDocBar *groupOf(const QString &name) const { return m_pCentral->FindGroup(bar(name)); }
    // Gives null for a bar that is in no group. The frame is looked up on each call because
    // floating or docking the group changes it.
    CDocBar *frameOf(const QString &name) const
    {
        CTEFloatingDocBar *group = groupOf(name);
        return group ? group->GetDocBar() : nullptr;
    }

private:
    // The only owning member. The central area becomes the window's child through the layout, so
    // the raw pointers below are never deleted here.
    std::unique_ptr<QWidget> m_pWindow;
    QWidget *m_pDocs = nullptr;
    CCentralArea *m_pCentral = nullptr;
    std::map<QString, QWidget *> m_bars;
};

// A bar's own widget that handles Ctrl+C, Ctrl+V and Ctrl+X itself, without claiming the
// keys before the application's shortcuts see them.
class CKeyCatcher : public QWidget
{
public:
    CKeyCatcher() { setFocusPolicy(Qt::StrongFocus); }
    // Keys received, in order of arrival. One taken away by a shortcut is missing from the list.
    QList<int> m_keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Holding Ctrl is itself a key press that arrives here with the Control modifier, so
        // Key_Control has to be left out.
        if (event->modifiers() == Qt::ControlModifier && event->key() != Qt::Key_Control)
            m_keys << event->key();
    }
};

// Tears a group out into a floating frame at the global point and ends the drag there.
CDocBar *floatGroup(CTEFloatingDocBar *group, int x, int y)
{
    // StartFloating begins a drag in which the mouse may be grabbed. Unless the grab is released,
    // later mouse events of the test would go to the grabber.
    group->StartFloating(x, y);
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Asked for after the move, so this is the new floating frame and not the one the group came
    // from.
    return group->GetDocBar();
}

// Marks are given in the coordinates of the widget that shows them, the central area or a group,
// while docMove takes a point on the screen. The owner must therefore be the widget the mark came
// from.
QPoint globalCentre(QWidget *owner, const QRect &mark)
{
    return owner->mapToGlobal(mark.center());
}

// An unknown code gives a default-made entry and no error, so callers have to check something of
// the result, such as the selection it leads to.
SGuideEntry entryOf(const std::vector<SGuideEntry> &entries, int code)
{
    for (const SGuideEntry &entry : entries) {
        if (entry.code == code)
            return entry;
    }
    return {};
}

// Drags the frame over the group's guide mark with the code and releases it there.
void dropOnGroupMark(CCentralArea *central, CDocBar *frame, CTEFloatingDocBar *target, int code)
{
    // The order matters: the group gets its marks only when the cursor is over it, so their places
    // can be read after the first docMove and not before. The second docMove selects the mark, and
    // endDocMove docks the frame.
    central->startDocMove(frame);
    const QPoint inside = target->mapToGlobal(target->rect().center());
    central->docMove(inside);
    QVERIFY(target->GetGuideMarks());
    const SGuideEntry mark = entryOf(target->GetGuideMarks()->GetEntries(), code);
    central->docMove(globalCentre(target, mark.mark));
    // Checked before the release, so that a missed mark is told apart from a wrong docking.
    QCOMPARE(target->GetGuideSelection().code, code);
    central->endDocMove(frame);
    // The dragged frame may be destroyed in here once its groups have moved out. A caller that
    // looks at it later needs a QPointer.
    processDeferredDeletes();
}

// Puts a layout into the settings as if an earlier run had saved it. It has to be called before
// the CHost that should restore it is made.
void writeLayout(const QStringList &frames, const QString &active = QString())
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // Clears the whole group first, so no "DocBar" entry of a longer layout stays behind.
    settings.remove(QLatin1String(kGroup));
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Total"), frames.size());
    for (int i = 0; i < frames.size(); ++i)
        settings.setValue(QStringLiteral("DocBar%1").arg(i), frames[i]);
    // A null text leaves "Active" out altogether, while an empty but not null one would be written
    // as an empty value.
    if (!active.isNull())
        settings.setValue(QStringLiteral("Active"), active);
}

// What the settings hold of a layout, as plain copies that stay valid after the file is written
// again.
struct SSavedLayout
{
    // The raw text of each frame, in saved order. canonical() removes the differences that do not
    // matter.
    QStringList frames;
    // A set, because only which tabs are current is compared, not the order of their titles.
    QSet<QString> active;
};

// The settings may be the test application's own or the configuration file of a sandboxed program.
SSavedLayout readLayout(QSettings &settings)
{
    SSavedLayout saved;
    settings.beginGroup(QLatin1String(kGroup));
    // Without a saved layout the count is 0 and both members stay empty.
    const int total = settings.value(QStringLiteral("Total"), 0).toInt();
    for (int i = 0; i < total; ++i)
        saved.frames << settings.value(QStringLiteral("DocBar%1").arg(i)).toString();
    // "Ghost;Known" gives two titles. Empty parts are skipped, so an empty value or a closing ';'
    // adds none.
    for (const QString &title :
         settings.value(QStringLiteral("Active")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        saved.active.insert(title);
    // Leaves the caller's settings at the level where they were, so a second read works the same.
    settings.endGroup();
    return saved;
}

// Reads what a CHost saved on its destruction, so the host has to be gone by then.
SSavedLayout readLayout()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    return readLayout(settings);
}

// A frame's saved layout with ids, record order and order within a splitter set aside:
// the splitter tree, each group's pinned flag and bars with their shown flags, the area,
// the floating flag and, for a floating frame, its place on the screen.
QString canonicalFrame(const QString &text)
{
    // A text that cannot be parsed gets a fixed word and no early failure, so the comparison of
    // the two layouts shows it.
    SDocBarLayout layout;
    if (!SDocBarLayout::Parse(text, &layout))
        return QStringLiteral("<damaged>");
    // Builds the text of a splitter from its children, calling itself for nested ones, which is
    // why it is a std::function captured by reference. A root of orientation 2 holding one group,
    // pinned 1, with the shown bar Left gives S2[G1{Left,1}].
    std::function<QString(qint32, int)> node = [&](qint32 id, int depth) {
        QStringList children;
        // Two splitter records that name each other as parent would otherwise recurse without end.
        if (depth > 16)
            return QStringLiteral("<loop>");
        for (const SDocBarLayoutSplitter &splitter : layout.splitters) {
            // A record that names itself as its parent is passed over; it would lead straight back
            // to this call.
            if (splitter.parentId == id && splitter.id != id)
                children << node(splitter.id, depth + 1);
        }
        // The groups standing directly in this splitter. A group whose splitter id cannot be
        // reached from the root does not appear in the result.
        for (const SDocBarLayoutGroup &group : layout.groups) {
            if (group.splitterId != id)
                continue;
            QStringList bars;
            for (const auto &bar : group.bars)
                bars << bar.first + (bar.second ? QStringLiteral(",1") : QStringLiteral(",0"));
            // Sorted here, and again for the children below, so that equal sets give equal text
            // whatever the order of the records.
            bars.sort();
            children << QStringLiteral("G%1{%2}").arg(group.pinned).arg(bars.join(QLatin1Char(' ')));
        }
        children.sort();
        int orientation = 0;
        // The orientation stays 0 when no record has this id, which sets a missing splitter apart
        // in the text.
        for (const SDocBarLayoutSplitter &splitter : layout.splitters) {
            if (splitter.id == id)
                orientation = splitter.orientation;
        }
        return QStringLiteral("S%1[%2]").arg(orientation).arg(children.join(QLatin1Char(' ')));
    };
    QString frame = QStringLiteral("area %1 floating %2 ").arg(layout.area).arg(layout.floating);
    // A docked frame gets its size from the splitters around it, so its saved rectangle may differ
    // between runs. A floating one has to keep its place.
    if (layout.floating)
        frame += QStringLiteral("at %1,%2 %3x%4 ")
                     .arg(layout.rect.x())
                     .arg(layout.rect.y())
                     .arg(layout.rect.width())
                     .arg(layout.rect.height());
    // The root splitter has the id 0, and the walk starts there.
    return frame + node(0, 0);
}

// Frames are sorted too, as a restart may write them in another order. Equal frames are not
// merged, so a lost duplicate still counts as a difference.
QStringList canonical(const SSavedLayout &saved)
{
    QStringList frames;
    for (const QString &text : saved.frames)
        frames << canonicalFrame(text);
    frames.sort();
    return frames;
}

// What a central area shows of its frames: per frame (by its area and floating flag),
// each splitter and shown group in the order the splitters hold them, groups by their
// tabs in order, each with its size.
struct SShownPart
{
    // Orientations from the root down to the part, and for a group its tab titles, such as
    // "S2/S1/G[Bottom]". The numbers are the values of Qt::Orientation, 1 for horizontal and 2 for
    // vertical.
    QString path;
    // Compared with a few pixels of slack by sameShownLayout, unlike the path, which has to match
    // exactly.
    QSize size;
};
using SShownLayout = std::map<QString, std::vector<SShownPart>>;

// Walks the splitter in the order of its children and adds a nested splitter before its contents.
// Both layouts are walked the same way, so parts with the same index belong together.
void describeSplitter(QSplitter *splitter, const QString &prefix, std::vector<SShownPart> &parts)
{
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget *child = splitter->widget(i);
        // Nested splitters and groups are the two kinds of children that are described; anything
        // else is passed over.
        if (auto *nested = qobject_cast<CCDocBarSplitter *>(child)) {
            const QString path = prefix + QStringLiteral("/S%1").arg(int(nested->orientation()));
            parts.push_back({path, nested->size()});
            describeSplitter(nested, path, parts);
        } else if (auto *group = qobject_cast<CTEFloatingDocBar *>(child)) {
            // A group whose bars are all hidden shows nothing.
            if (group->isHidden())
                continue;
            // Only the tabs on show are listed, so a hidden bar of a visible group does not
            // appear.
            QStringList tabs;
            for (int tab = 0; tab < group->GetTabWidget()->count(); ++tab)
                tabs << group->GetTabWidget()->tabText(tab).trimmed();
            parts.push_back({prefix + QStringLiteral("/G[") + tabs.join(QLatin1Char(',')) + QLatin1Char(']'), group->size()});
        }
    }
}

SShownLayout shownLayout(CCentralArea *central)
{
    SShownLayout shown;
    for (CDocBar *frame : central->GetDocBars()) {
        CCDocBarSplitter *root = nullptr;
        // findChildren also returns nested splitters. The root is the one whose parent is not
        // itself a splitter of this kind.
        for (CCDocBarSplitter *splitter : frame->findChildren<CCDocBarSplitter *>()) {
            if (!qobject_cast<CCDocBarSplitter *>(splitter->parentWidget()))
                root = splitter;
        }
        std::vector<SShownPart> parts;
        // A frame without a splitter is still entered, with an empty list of parts.
        if (root)
            describeSplitter(root, QStringLiteral("S%1").arg(int(root->orientation())), parts);
        QStringList groups;
        for (const SShownPart &part : parts)
            groups << part.path;
        // The paths go into the key, so frames with the same key show the same groups in the same
        // order, and only their sizes remain to be compared.
        shown[QStringLiteral("area %1 floating %2 %3").arg(frame->GetArea()).arg(frame->IsFloating()).arg(groups.join(QLatin1Char(' ')))] = parts;
    }
    return shown;
}

// Same frames, same order of splitters and groups, sizes within a few pixels.
bool sameShownLayout(const SShownLayout &restored, const SShownLayout &saved, QString *why)
{
    // std::map keeps its keys sorted, so the two lists can be compared directly whatever the order
    // of the frames.
    QStringList restoredFrames;
    QStringList savedFrames;
    for (const auto &frame : restored)
        restoredFrames << frame.first;
    for (const auto &frame : saved)
        savedFrames << frame.first;
    // This comes first because the size comparison below relies on both maps having the same keys.
    if (restoredFrames != savedFrames) {
        *why = QStringLiteral("frames differ:\n") + restoredFrames.join(QLatin1Char('\n')) + QStringLiteral("\n--\n")
               + savedFrames.join(QLatin1Char('\n'));
        return false;
    }
    // Splitters share out whole pixels and may round differently when restored: 200 against 204
    // passes, 200 against 205 does not.
    constexpr int kSlack = 4;
    for (const auto &frame : saved) {
        // at() finds the frame, since the keys were just found equal.
        const std::vector<SShownPart> &parts = restored.at(frame.first);
        for (size_t i = 0; i < parts.size(); ++i) {
            const QSize a = parts[i].size;
            const QSize b = frame.second[i].size;
            // The sizes differ when either direction is off by more than the slack; why then names
            // the part and both sizes.
            if (std::abs(a.width() - b.width()) > kSlack
                || std::abs(a.height() - b.height()) > kSlack) {
                *why = QStringLiteral("%1: %2x%3 restored, %4x%5 saved")
                           .arg(parts[i].path)
                           .arg(a.width())
                           .arg(a.height())
                           .arg(b.width())
                           .arg(b.height());
                return false;
            }
        }
    }
    return true;
}

// The probe plug-in creates these six bars and then plays the steps. Alpha and Beta share a type,
// as do Gamma and Delta, so each pair starts in a common group, which the tests on tabs and
// releases use.
QString barsScript(const QJsonArray &steps)
{
    const QJsonArray bars = {
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Alpha")}, {QStringLiteral("type"), 0}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Beta")}, {QStringLiteral("type"), 0}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Gamma")}, {QStringLiteral("type"), 1}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Delta")}, {QStringLiteral("type"), 1}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Epsilon")}, {QStringLiteral("type"), 2}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Zeta")}, {QStringLiteral("type"), 3}},
    };
    // Compact JSON, because the script travels to the program in an environment variable.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("bars"), bars}, {QStringLiteral("steps"), steps}})
            .toJson(QJsonDocument::Compact));
}

// Runs the program with the probe's docking script and returns the probe's "dock" report.
QJsonObject runDocking(AppSandbox &box, const QString &script, AppSandbox::Run *out = nullptr)
{
    // The variable is given to this one run, so nothing of the script stays in the test's own
    // environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_PROBE_DOCK"), script);
    const AppSandbox::Run run = box.run({}, env);
    // A bad end is only printed here. Tests that depend on the exit code ask for the run through
    // out and check it themselves.
    if (!run.finished || run.exitCode != 0)
        qWarning() << "exit" << run.exitCode << run.stderrText << run.trace;
    if (out)
        *out = run;
    // Without a report this is an empty object, and the lookups below then give empty values.
    return run.probe.value(QStringLiteral("dock")).toObject();
}

// A bar the program does not know gives an empty object, in which each flag reads as false.
QJsonObject barReport(const QJsonObject &dock, const QString &name)
{
    return dock.value(QStringLiteral("bars")).toObject().value(name).toObject();
}

// A bar's report holds the index of its frame in the "frames" array. The index is valid within one
// report only, as another run may list its frames in another order.
QJsonObject frameReport(const QJsonObject &dock, const QString &bar)
{
    // The default of -1 keeps a bar without a frame from being taken for one in frame 0.
    const int index = barReport(dock, bar).value(QStringLiteral("frame")).toInt(-1);
    return index < 0 ? QJsonObject() : dock.value(QStringLiteral("frames")).toArray().at(index).toObject();
}

} // namespace

// Tests the docking bars at two levels. The first group builds a CHost inside the test application
// and calls the central area, groups and strips directly, feeding mouse and key events where
// needed. The tests named "program" start the real program through runDocking and judge it by the
// probe's report and the configuration file it leaves.
class tst_Docking : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, and for a test with data
    // around each row, so rows do not inherit a layout from one another.
    void init();
    void cleanup();

    // Function level, in a test application.
    void layoutRoundTrip();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // for each row and gets its values by QFETCH.
    void damagedFrameIsDroppedAlone_data();
    void damagedFrameIsDroppedAlone();
    void floatingFrameOffScreenComesBack_data();
    void floatingFrameOffScreenComesBack();
    void unknownBarsWaitAndFadeOut();
    void secondBarOfAreaBecomesTab();
    void redockGoesToFirstDockedFrame();
    void guideMarksFollowScale_data();
    void guideMarksFollowScale();
    void centreMarkMergesTabs();
    void sideMarkDocksAfterTarget();
    void releaseOverNoMarkStaysFloating();
    void tearOffOneOfSeveralTabs();
    void collapsedGroupSlidesOutAndEscapeHides_data();
    void collapsedGroupSlidesOutAndEscapeHides();
    void hoveringStripTabSlidesOut();
    void resizeLineWidensPopup();
    void closingLastTabHidesGroupAndFrame();
    void removingGroupFoldsSplitter();
    void fullScreenTwiceThenOnce();
    void clipboardKeysStayInBar();
    void helpPages_data();
    void helpPages();

    // The real program.
    void programLayoutSurvivesRestart();
    void programToggleRedocks();
    void programReleasedBarsLeaveTheirGroups();
    void programBarLimit();
    void programBarNames_data();
    void programBarNames();

private:
    // Kept in the object because one run of the program serves the whole table of programBarNames.
    AppSandbox::Run m_namesRun;
    // Set by the first row, so the following rows read m_namesRun and start nothing.
    bool m_bNamesRan = false;
};

// The scale has to be put back because guideMarksFollowScale leaves its last value behind. The
// saved layout goes because each CHost writes one on its way out, which the next one would
// restore.
void tst_Docking::init()
{
    testApp()->m_fScale = 1.0f;
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    settings.remove(QLatin1String(kGroup));
}

void tst_Docking::cleanup()
{
    processDeferredDeletes();
}

// Arranges one of each kind of thing a layout can hold, closes the host, and restores it in a
// second one. The result is checked three ways: by the state of the widgets, by what they show and
// how large, and by what the second host saves in turn.
void tst_Docking::layoutRoundTrip()
{
    SSavedLayout first;
    QSize leftSize;
    SShownLayout shownFirst;
    {
        // The host lives in a block of its own, because the layout is written when it is destroyed
        // and is read right after the block.
        CHost host;
        CCentralArea *central = host.central();
        // Areas 5, 6, 7 and 8 are the left, right, top and bottom edges. The two bars for 5 and
        // the two for 8 start as tabs of one group.
        host.addBar(QStringLiteral("Left1"), 5);
        host.addBar(QStringLiteral("Left2"), 5);
        host.addBar(QStringLiteral("Bottom"), 8);
        host.addBar(QStringLiteral("Right"), 6);
        host.addBar(QStringLiteral("Top"), 7);
        host.addBar(QStringLiteral("Inner"), 0);
        host.addBar(QStringLiteral("Beside"), 8);
        // Tabbed groups: the second bar of an area joins the first one's group.
        QCOMPARE(host.groupOf(QStringLiteral("Left2")), host.groupOf(QStringLiteral("Left1")));

        // A nested splitter: "Beside" torn out and docked to the right of "Bottom".
        CTEFloatingDocBar *bottom = host.groupOf(QStringLiteral("Bottom"));
        // TearOffCurrent takes whichever tab is current, so the wanted one has to be chosen first.
        bottom->GetTabWidget()->setCurrentWidget(host.bar(QStringLiteral("Beside")));
        static_cast<CFloatingTabWidgetTabBar *>(bottom->GetTabWidget()->tabBar())->TearOffCurrent(QPoint(200, 200));
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        CDocBar *torn = host.frameOf(QStringLiteral("Beside"));
        // The tear-off must have produced a floating frame before it can be dropped on a mark.
        QVERIFY(torn && torn->IsFloating());
        // Code 1 is the mark to the right of the group's centre. It puts both groups side by side
        // in a horizontal splitter.
        dropOnGroupMark(central, torn, bottom, 1);
        QCOMPARE(host.frameOf(QStringLiteral("Beside")), host.frameOf(QStringLiteral("Bottom")));

        // A floating frame, a collapsed group, a hidden bar and a chosen current tab.
        CDocBar *floating = floatGroup(host.groupOf(QStringLiteral("Right")), 300, 200);
        QVERIFY(floating->IsFloating());
        // Collapses the group to the strip at the top edge.
        host.groupOf(QStringLiteral("Top"))->ForcePinned(false);
        // Hidden and shown again, Left2 has to end up shown. Selecting Left1 afterwards makes the
        // current tab differ from the bar shown last.
        central->HideBar(host.bar(QStringLiteral("Left2")));
        central->ShowBar(host.bar(QStringLiteral("Left2")));
        host.groupOf(QStringLiteral("Left1"))->SelectTabByTitle(QStringLiteral("Left1"));
        // The last bar of its group is hidden, so its frame has to be saved although it shows
        // nothing.
        central->HideBar(host.bar(QStringLiteral("Inner")));
        // Groups side by side at sizes of the user's choosing.
        auto *nested = qobject_cast<QSplitter *>(host.groupOf(QStringLiteral("Beside"))->parentWidget());
        QVERIFY(nested);
        // The second size is the remainder and not a third worked out separately, so both add up
        // to the total in spite of integer division: 500 gives 333 and 167.
        const int total = nested->sizes().value(0) + nested->sizes().value(1);
        nested->setSizes({total * 2 / 3, total - total * 2 / 3});
        // Gives pending layout work time to finish before the sizes are recorded.
        QTest::qWait(10);
        leftSize = host.frameOf(QStringLiteral("Left1"))->size();
        shownFirst = shownLayout(central);
    }
    first = readLayout();
    // Seven bars end up in five frames: the left pair, Bottom with Beside, the floating Right,
    // Top, and Inner.
    QCOMPARE(first.frames.size(), 5);
    // Bottom and Beside both appear since they are now separate groups. Top is collapsed and Inner
    // hidden, so neither is named.
    QCOMPARE(first.active,
             QSet<QString>(
                 {QStringLiteral("Left1"), QStringLiteral("Bottom"), QStringLiteral("Beside"), QStringLiteral("Right")}));

    SSavedLayout second;
    {
        CHost host;
        CCentralArea *central = host.central();
        // The same bars with the same areas as before. Without the saved layout this would give
        // the plain arrangement and not the edited one.
        for (const auto &bar : std::vector<std::pair<const char *, int>>{
                 {"Left1", 5}, {"Left2", 5}, {"Bottom", 8}, {"Right", 6}, {"Top", 7}, {"Inner", 0}, {"Beside", 8}})
            host.addBar(QLatin1String(bar.first), bar.second);
        // Called after the last bar has come, since a title can be selected only once its tab
        // exists.
        central->ApplyActiveTabs();
        QTest::qWait(10);

        // What the restored widgets show, not only what they write back.
        CTEFloatingDocBar *top = host.groupOf(QStringLiteral("Top"));
        // The collapsed group has to be unpinned, out of sight and on its strip all at once; each
        // of these could be restored without the others.
        QVERIFY(!top->IsPinned());
        QVERIFY(top->isHidden());
        QVERIFY(central->GetSideTabBar(7)->ContainsGroup(top));
        QVERIFY(!central->GetSideTabBar(7)->isHidden());
        CDocBar *floating = host.frameOf(QStringLiteral("Right"));
        QVERIFY(floating->IsFloating());
        // The flag alone is not enough: the frame also has to be a window of its own.
        QVERIFY(floating->isWindow());
        QVERIFY(floating->isVisible());
        // Inner was hidden when the first host closed and has to stay so, although AddBar has just
        // handed it over again.
        QVERIFY(!central->IsBarVisible(host.bar(QStringLiteral("Inner"))));
        QVERIFY(central->IsBarVisible(host.bar(QStringLiteral("Left2"))));
        QCOMPARE(host.groupOf(QStringLiteral("Left1"))->GetCurrentTitle(), QStringLiteral("Left1"));
        // Beside and Bottom have to share the same nested splitter again, with its direction kept.
        auto *nested = qobject_cast<CCDocBarSplitter *>(host.groupOf(QStringLiteral("Beside"))->parentWidget());
        QVERIFY(nested);
        QCOMPARE(nested->orientation(), Qt::Horizontal);
        QCOMPARE(nested, host.groupOf(QStringLiteral("Bottom"))->parentWidget());
        // The frame at the left keeps its exact size; the slack applies to the comparison of parts
        // below.
        QCOMPARE(host.frameOf(QStringLiteral("Left1"))->size(), leftSize);
        QString why;
        QVERIFY2(sameShownLayout(shownLayout(central), shownFirst, &why), qPrintable(why));
    }
    second = readLayout();
    // Saving the restored layout has to give the same content, or it would drift a little with
    // each restart.
    QCOMPARE(canonical(second), canonical(first));
    QCOMPARE(second.active, first.active);
}

void tst_Docking::damagedFrameIsDroppedAlone_data()
{
    // The sound form has three parts divided by '*': a header of six fields, the group records and
    // the splitter records. The rows break it in different places, and most keep the bar's name,
    // so a half-read frame would show.
    QTest::addColumn<QString>("damaged");
    QTest::newRow("two parts") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid,1;:");
    QTest::newRow("four parts") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid,1;:*0:2:-1;*x");
    QTest::newRow("header of five fields") << QStringLiteral("0;0;200;300;6;*0;0;200;300;1;Mid,1;:*0:2:-1;");
    QTest::newRow("header of seven fields") << QStringLiteral("0;0;200;300;6;0;1;*0;0;200;300;1;Mid,1;:*0:2:-1;");
    QTest::newRow("empty group part") << QStringLiteral("0;0;200;300;6;0;**0:2:-1;");
    QTest::newRow("group record of four fields") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;:*0:2:-1;");
    QTest::newRow("bar without shown flag") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid;:*0:2:-1;");
    QTest::newRow("bar entry of three parts") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid,1,0;:*0:2:-1;");
    QTest::newRow("splitter record of two parts") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid,1;:*0:2;");
    QTest::newRow("empty splitter part") << QStringLiteral("0;0;200;300;6;0;*0;0;200;300;1;Mid,1;:*");
    // A docked frame needs an edge to dock at.
    QTest::newRow("docked at no area") << QStringLiteral("0;0;200;300;4;0;*0;0;200;300;1;Mid,1;:*0:2:-1;");
    // Text without a separator, and below it a value with nothing in it, must be dropped like the
    // subtler damage.
    QTest::newRow("not a layout") << QStringLiteral("garbage");
    QTest::newRow("empty value") << QString();
}

void tst_Docking::damagedFrameIsDroppedAlone()
{
    QFETCH(QString, damaged);
    // The damaged frame stands between two sound ones, which shows that reading goes on after it
    // and does not stop there.
    writeLayout({QStringLiteral("0;0;150;300;5;0;*0;0;150;300;1;Left,1;:*0:2:-1;"),
                 damaged,
                 QStringLiteral("0;0;600;120;8;0;*0;0;600;120;1;Bottom,1;:*0:2:-1;")});
    CHost host;
    CCentralArea *central = host.central();
    // Taken before a bar is added: frames are restored first and wait for their bars. The copy
    // keeps the two restored frames apart from the one made later for Mid.
    const std::vector<CDocBar *> restored = central->GetDocBars();
    QCOMPARE(int(restored.size()), 2);

    host.addBar(QStringLiteral("Left"), 5);
    host.addBar(QStringLiteral("Mid"), 6);
    host.addBar(QStringLiteral("Bottom"), 8);
    // The sound frames keep their saved order, with the gap closed up.
    QCOMPARE(host.frameOf(QStringLiteral("Left")), restored[0]);
    QCOMPARE(host.frameOf(QStringLiteral("Bottom")), restored[1]);
    // The damaged frame's bar goes where a bar without a saved place goes.
    CDocBar *mid = host.frameOf(QStringLiteral("Mid"));
    // A third frame has to have been made for Mid; one of the restored two would mean that part of
    // the damaged text was used.
    QVERIFY(mid && mid != restored[0] && mid != restored[1]);
    QCOMPARE(mid->GetArea(), 6);
    QVERIFY(!mid->IsFloating());
    QVERIFY(central->IsBarVisible(host.bar(QStringLiteral("Mid"))));
}

void tst_Docking::floatingFrameOffScreenComesBack_data()
{
    // The rows cover both directions off the screen, a frame that is partly visible, and one that
    // cannot fit unless it is made smaller.
    QTest::addColumn<QRect>("saved");
    QTest::newRow("far right and down") << QRect(5000, 4000, 300, 200);
    QTest::newRow("far left and up") << QRect(-3000, -2000, 300, 200);
    QTest::newRow("hanging over the edge") << QRect(700, 500, 300, 200);
    QTest::newRow("larger than the screen") << QRect(0, 0, 5000, 5000);
}

void tst_Docking::floatingFrameOffScreenComesBack()
{
    QFETCH(QRect, saved);
    // The first four fields are the rectangle, followed by area 6 and a floating flag of 1.
    writeLayout({QStringLiteral("%1;%2;%3;%4;6;1;*0;0;300;200;1;Far,1;:*0:2:-1;")
                     .arg(saved.x())
                     .arg(saved.y())
                     .arg(saved.width())
                     .arg(saved.height())});
    CHost host;
    QCOMPARE(int(host.central()->GetDocBars().size()), 1);
    host.addBar(QStringLiteral("Far"), 6);
    CDocBar *frame = host.frameOf(QStringLiteral("Far"));
    // The bar joins the restored frame, so the geometry checked below comes from the saved one.
    QCOMPARE(frame, host.central()->GetDocBars().front());
    QVERIFY(frame->IsFloating());
    QVERIFY(frame->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole frame has to lie inside the usable screen. For the oversized row, moving it is not
    // enough.
    QVERIFY2(screen.contains(frame->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(frame->x())
                            .arg(frame->y())
                            .arg(frame->width())
                            .arg(frame->height())));
}

void tst_Docking::unknownBarsWaitAndFadeOut()
{
    // Ghost and Ghost2 stand for bars whose plug-in is not there this time. One has a frame to
    // itself, the other shares a group with a known bar.
    writeLayout({QStringLiteral("0;0;150;300;5;0;*0;0;150;300;1;Ghost,1;:*0:2:-1;"),
                 QStringLiteral("0;0;600;120;8;0;*0;0;600;120;1;Known,1;Ghost2,0;:*0:2:-1;")},
                QStringLiteral("Ghost;Known"));
    {
        CHost host;
        QCOMPARE(int(host.central()->GetDocBars().size()), 2);
        host.addBar(QStringLiteral("Known"), 8);
        host.central()->ApplyActiveTabs();
        // Frames keep their saved order, so the front one is the frame that waits for Ghost.
        CDocBar *ghostFrame = host.central()->GetDocBars().front();
        QVERIFY(ghostFrame->GetGroups().empty());
        // A frame without a bar must not take up an empty place in the window.
        QVERIFY(ghostFrame->isHidden());
        QCOMPARE(host.frameOf(QStringLiteral("Known")), host.central()->GetDocBars().back());
        // Ghost2 is not counted among the bars of the group while its widget is missing.
        QCOMPARE(host.groupOf(QStringLiteral("Known"))->GetBars().size(), size_t(1));
    }
    // The frame whose bars never came is written without groups and is gone the time after.
    const SSavedLayout saved = readLayout();
    // Both frames are still written, the waiting one without groups.
    QCOMPARE(saved.frames.size(), 2);
    CHost host;
    // A frame saved without groups is not restored, so an unknown bar's place lasts for one
    // further start and then goes.
    QCOMPARE(int(host.central()->GetDocBars().size()), 1);
}

void tst_Docking::secondBarOfAreaBecomesTab()
{
    CHost host;
    host.addBar(QStringLiteral("One"), 8);
    host.addBar(QStringLiteral("Two"), 8);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("One"));
    // The same group object, not merely the same frame: the second bar becomes a tab beside the
    // first.
    QCOMPARE(host.groupOf(QStringLiteral("Two")), group);
    QCOMPARE(group->GetTabTitles(), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    CDocBar *frame = group->GetDocBar();
    QCOMPARE(frame->GetArea(), 8);
    // Below everything else, at the end of the outermost vertical splitter.
    auto *outer = qobject_cast<QSplitter *>(frame->parentWidget());
    // The splitter around the frame belongs to the central area and is not the one inside the
    // frame that holds its groups.
    QVERIFY(outer);
    QCOMPARE(outer->orientation(), Qt::Vertical);
    // The last child of a vertical splitter is the lowest, which is where a bar for area 8
    // belongs.
    QCOMPARE(outer->indexOf(frame), outer->count() - 1);
    // The central area as direct parent shows that this splitter is the outermost and not a nested
    // one.
    QCOMPARE(outer->parentWidget(), static_cast<QWidget *>(host.central()));
}

void tst_Docking::redockGoesToFirstDockedFrame()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Stay"), 5);
    host.addBar(QStringLiteral("Roam"), 5);
    // Kept to be compared later: Roam has to come back to this very group and not to a new one
    // like it.
    CTEFloatingDocBar *home = host.groupOf(QStringLiteral("Stay"));
    CDocBar *homeFrame = home->GetDocBar();

    // Torn off into a floating window, closed there, then shown again from the menu.
    home->GetTabWidget()->setCurrentWidget(host.bar(QStringLiteral("Roam")));
    static_cast<CFloatingTabWidgetTabBar *>(home->GetTabWidget()->tabBar())->TearOffCurrent(QPoint(300, 300));
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Makes sure the bar really left, or the redocking below would pass without doing anything.
    QVERIFY(host.frameOf(QStringLiteral("Roam"))->IsFloating());
    central->HideBar(host.bar(QStringLiteral("Roam")));
    QVERIFY(!central->IsBarVisible(host.bar(QStringLiteral("Roam"))));

    // Unlike ShowBar, which shows the bar in the group it is in, this brings it back to the docked
    // frame of its area.
    central->RedockBar(host.bar(QStringLiteral("Roam")));
    QCOMPARE(host.groupOf(QStringLiteral("Roam")), home);
    QCOMPARE(host.frameOf(QStringLiteral("Roam")), homeFrame);
    QVERIFY(!homeFrame->IsFloating());
    QVERIFY(central->IsBarVisible(host.bar(QStringLiteral("Roam"))));
    // The bar the user asked for also becomes the current tab.
    QCOMPARE(home->GetCurrentTitle(), QStringLiteral("Roam"));
}

void tst_Docking::guideMarksFollowScale_data()
{
    // At scale 1.0 a mark is 30 pixels wide and a zone 200 deep; both grow with the scale, so 1.5
    // gives 45 and 300.
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("depth");
    QTest::newRow("1.0") << 1.0f << 30 << 200;
    QTest::newRow("1.5") << 1.5f << 45 << 300;
    QTest::newRow("2.0") << 2.0f << 60 << 400;
}

void tst_Docking::guideMarksFollowScale()
{
    QFETCH(float, scale);
    QFETCH(int, mark);
    QFETCH(int, depth);
    // The scale is set before the host is made, so that it is in force whenever sizes are worked
    // out.
    testApp()->m_fScale = scale;
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Target"), 5);
    host.addBar(QStringLiteral("Moving"), 6);
    CDocBar *moving = floatGroup(host.groupOf(QStringLiteral("Moving")), 500, 300);

    central->startDocMove(moving);
    QVERIFY(central->GetGuideMarks());
    const std::vector<SGuideEntry> entries = central->GetGuideMarks()->GetEntries();
    // Eight marks belong to the central area. A group has five of its own, checked further down.
    QCOMPARE(int(entries.size()), 8);
    // The documents' rectangle is brought into the coordinates of the central area, in which the
    // marks are given.
    const QRect docs(host.docs()->mapTo(central, QPoint(0, 0)), host.docs()->size());
    const QPoint c = docs.center();
    for (const SGuideEntry &entry : entries)
        QCOMPARE(entry.mark.size(), QSize(mark, mark));
    // At scale 1.0, with the documents' centre at (350, 250), the mark for code 0 starts at (350 -
    // 60, 250 - 15) = (290, 235).
    QCOMPARE(entryOf(entries, 0).mark.topLeft(), QPoint(c.x() - 2 * mark, c.y() - mark / 2));
    // The mark at the right edge starts one and a half marks inside it: 45 pixels at scale 1.0,
    // and 67 at 1.5, where 67.5 is cut to a whole number.
    QCOMPARE(entryOf(entries, 6).mark.left(), central->rect().right() - int(1.5 * mark));
    QCOMPARE(entryOf(entries, 0).zone.width(), depth);
    QCOMPARE(entryOf(entries, 7).zone.height(), depth);
    // The zone for the left edge runs over the full height of the central area, while the depth
    // limits its width.
    QCOMPARE(entryOf(entries, 5).zone, QRect(central->rect().topLeft(), QSize(depth, central->height())));

    // Hovering a central mark selects it; a group under the cursor shows its five marks.
    central->docMove(globalCentre(central, entryOf(entries, 8).mark));
    // The mark is found by its centre, so the selection holds at each scale although the marks
    // move.
    QCOMPARE(central->GetGuideMarks()->GetSelection().code, 8);
    CTEFloatingDocBar *target = host.groupOf(QStringLiteral("Target"));
    central->docMove(target->mapToGlobal(target->rect().center()));
    QVERIFY(target->GetGuideMarks());
    const std::vector<SGuideEntry> groupEntries = target->GetGuideMarks()->GetEntries();
    // One mark in the middle for joining the tabs, and one for each side of the group.
    QCOMPARE(int(groupEntries.size()), 5);
    for (const SGuideEntry &entry : groupEntries)
        QCOMPARE(entry.mark.size(), QSize(mark, mark));
    const QPoint middle = target->rect().center();
    // The middle mark is centred on the group, and the right one starts a full mark to the right
    // of the centre.
    QCOMPARE(entryOf(groupEntries, 4).mark.topLeft(), middle - QPoint(mark / 2, mark / 2));
    QCOMPARE(entryOf(groupEntries, 1).mark.topLeft(), middle + QPoint(mark, -mark / 2));
    central->endDocMove(moving);
    // Both sets have to go when the drag ends, those of the central area and those of the group
    // last hovered.
    QVERIFY(!central->GetGuideMarks());
    QVERIFY(!target->GetGuideMarks());
}

void tst_Docking::centreMarkMergesTabs()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("A"), 8);
    host.addBar(QStringLiteral("B"), 8);
    host.addBar(QStringLiteral("C"), 6);
    host.addBar(QStringLiteral("D"), 6);
    // D is hidden while still in the group of C, so it travels along without having a tab.
    central->HideBar(host.bar(QStringLiteral("D")));
    CTEFloatingDocBar *target = host.groupOf(QStringLiteral("A"));
    // The frame is destroyed once its only group has merged, so a plain pointer would dangle after
    // the drop.
    QPointer<CDocBar> dragged = floatGroup(host.groupOf(QStringLiteral("C")), 400, 100);

    dropOnGroupMark(central, dragged, target, 4);
    QVERIFY(!dragged);
    QVERIFY(std::find(central->GetDocBars().begin(), central->GetDocBars().end(), dragged.data())
            == central->GetDocBars().end());
    // Each bar now belongs to the target, the hidden one included.
    for (const char *name : {"A", "B", "C", "D"})
        QCOMPARE(host.groupOf(QLatin1String(name)), target);
    // The dragged tabs go behind the ones already there. D is missing from the titles because it
    // is hidden.
    QCOMPARE(target->GetTabTitles(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The hidden bar came along hidden.
    QVERIFY(target->ContainsBar(host.bar(QStringLiteral("D"))));
    QVERIFY(!target->IsBarShown(host.bar(QStringLiteral("D"))));
    // Showing D afterwards proves that it was really taken over: it gets a tab in its new group
    // and becomes current.
    central->ShowBar(host.bar(QStringLiteral("D")));
    QCOMPARE(target->GetCurrentTitle(), QStringLiteral("D"));
}

void tst_Docking::sideMarkDocksAfterTarget()
{
    CHost host;
    CCentralArea *central = host.central();
    // Three different areas give three frames with one group each, so both others can be docked to
    // the target one after the other.
    host.addBar(QStringLiteral("Target"), 8);
    host.addBar(QStringLiteral("Right"), 6);
    host.addBar(QStringLiteral("Third"), 7);
    CTEFloatingDocBar *target = host.groupOf(QStringLiteral("Target"));
    CDocBar *frame = target->GetDocBar();

    // The root of the frame is vertical, so docking to the right needs a new horizontal splitter,
    // which takes the target's place and holds both groups.
    dropOnGroupMark(central, floatGroup(host.groupOf(QStringLiteral("Right")), 500, 300), target, 1);
    auto *row = qobject_cast<CCDocBarSplitter *>(target->parentWidget());
    QVERIFY(row && row != frame->GetRootSplitter());
    QCOMPARE(row->orientation(), Qt::Horizontal);
    // The target stays first and the dropped group follows it.
    QCOMPARE(row->indexOf(target), 0);
    QCOMPARE(row->indexOf(host.groupOf(QStringLiteral("Right"))), 1);

    // The left mark of a group in a horizontal splitter appends at its end, after the target.
    dropOnGroupMark(central, floatGroup(host.groupOf(QStringLiteral("Third")), 500, 100), target, 0);
    QCOMPARE(target->parentWidget(), static_cast<QWidget *>(row));
    // The direction already fits, so the third group joins the existing row and no further
    // splitter is nested.
    QCOMPARE(row->count(), 3);
    QCOMPARE(row->indexOf(host.groupOf(QStringLiteral("Third"))), 2);
    for (const char *name : {"Target", "Right", "Third"}) {
        QCOMPARE(host.frameOf(QLatin1String(name)), frame);
        QVERIFY(host.groupOf(QLatin1String(name))->IsPinned());
        // Groups that came from areas 6 and 7 take over the target's area 8, so that hiding and
        // redocking use their new place.
        QCOMPARE(host.groupOf(QLatin1String(name))->GetArea(), 8);
    }
}

void tst_Docking::releaseOverNoMarkStaysFloating()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Moving"), 6);
    CDocBar *moving = floatGroup(host.groupOf(QStringLiteral("Moving")), 500, 300);
    // Recorded before the drag starts. The moves report only the cursor to the central area, so
    // the frame itself has to stay put.
    const QPoint where = moving->pos();
    central->startDocMove(moving);
    // A point near the corner of the central area that lies on none of the marks.
    central->docMove(central->mapToGlobal(QPoint(2, 2)));
    central->endDocMove(moving);
    QVERIFY(moving->IsFloating());
    QVERIFY(moving->isWindow());
    QCOMPARE(moving->pos(), where);

    // A central mark docks it there.
    central->startDocMove(moving);
    // The marks exist again only after a new startDocMove; those of the first drag went with
    // endDocMove.
    const SGuideEntry left = entryOf(central->GetGuideMarks()->GetEntries(), 0);
    central->docMove(globalCentre(central, left.mark));
    central->endDocMove(moving);
    QVERIFY(!moving->IsFloating());
    // The frame takes the code of the mark as its new area: it came from 6 and is now at 0.
    QCOMPARE(moving->GetArea(), 0);
    QVERIFY(!moving->isWindow());
}

void tst_Docking::tearOffOneOfSeveralTabs()
{
    CHost host;
    host.addBar(QStringLiteral("Keep1"), 8);
    host.addBar(QStringLiteral("Go"), 8);
    host.addBar(QStringLiteral("Keep2"), 8);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("Keep1"));
    // The middle tab is chosen, so that the order of the remaining two can be checked.
    group->GetTabWidget()->setCurrentWidget(host.bar(QStringLiteral("Go")));
    static_cast<CFloatingTabWidgetTabBar *>(group->GetTabWidget()->tabBar())->TearOffCurrent(QPoint(300, 300));
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Lets pending deletions happen before the group and its new neighbour are looked at.
    processDeferredDeletes();

    QCOMPARE(group->GetTabTitles(), QStringList({QStringLiteral("Keep1"), QStringLiteral("Keep2")}));
    CTEFloatingDocBar *torn = host.groupOf(QStringLiteral("Go"));
    // With other tabs left, the torn one has to get a group of its own.
    QVERIFY(torn != group);
    QVERIFY(torn->GetDocBar()->IsFloating());
    // Group and frame both remember area 8 while floating.
    QCOMPARE(torn->GetArea(), 8);
    QCOMPARE(torn->GetDocBar()->GetArea(), 8);

    // The only tab of a group takes the whole group along.
    CDocBar *frame = torn->GetDocBar();
    static_cast<CFloatingTabWidgetTabBar *>(torn->GetTabWidget()->tabBar())->TearOffCurrent(QPoint(350, 350));
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // This time the group object itself moves and no new one is made, so pointers to it remain
    // good.
    QCOMPARE(host.groupOf(QStringLiteral("Go")), torn);
    // The old frame may already be on its way out; its pointer is only compared and not used.
    QVERIFY(torn->GetDocBar() != frame);
}

void tst_Docking::collapsedGroupSlidesOutAndEscapeHides_data()
{
    // A remembered size of 20 or less counts as nothing remembered, which is why the last row uses
    // 10 beside the plain 0.
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("remembered");
    QTest::newRow("right, remembered width") << 6 << 180;
    QTest::newRow("right, nothing remembered") << 6 << 0;
    QTest::newRow("left, remembered width") << 5 << 150;
    QTest::newRow("bottom, remembered height") << 8 << 120;
    QTest::newRow("top, nothing remembered") << 7 << 10;
}

void tst_Docking::collapsedGroupSlidesOutAndEscapeHides()
{
    QFETCH(int, area);
    QFETCH(int, remembered);
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Panel"), area);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("Panel"));
    // Escape in a pinned group changes nothing.
    QTest::keyClick(group, Qt::Key_Escape);
    // A pinned group is part of the layout, not a popup, so Escape must not hide it.
    QVERIFY(!group->isHidden());

    // The pin button switches: this first press collapses the group, and the one at the end of the
    // test pins it again.
    group->onPinTab();
    QVERIFY(!group->IsPinned());
    QVERIFY(group->isHidden());
    // A collapsed group hangs directly in the central area, outside its frame, so that it can
    // slide over the other widgets.
    QCOMPARE(group->parentWidget(), static_cast<QWidget *>(central));
    CDocTabBar *strip = central->GetSideTabBar(area);
    QVERIFY(!strip->isHidden());
    QCOMPARE(strip->count(), 1);
    QCOMPARE(strip->tabText(0), QStringLiteral("Panel"));
    // At the left and right edges the width is remembered, at the top and bottom the height.
    const bool horizontal = area == 5 || area == 6;
    // The direction that does not matter gets 300, so that a mix-up of width and height shows in
    // the size checked below.
    group->ResizeAndRemember(horizontal ? remembered : 300, horizontal ? 300 : remembered);

    strip->OnTabClicked(0);
    QVERIFY(group->isVisible());
    // A click gives the popup the focus, which Escape needs. Merely hovering does not, as
    // hoveringStripTabSlidesOut checks.
    QVERIFY(group->hasFocus());
    const int half = horizontal ? central->width() / 2 : central->height() / 2;
    // With the central area 700 wide, a remembered 180 is used as it is, while nothing remembered
    // asks for 500 and is cut to half, 350.
    const int expected = std::min(remembered <= 20 ? 500 : remembered, half);
    QCOMPARE(horizontal ? group->width() : group->height(), expected);
    // The popup touches the strip's side of the central area, so one of its edges is compared with
    // this point, chosen by the area.
    const QPoint anchor = central->GetSideAnchor(area);
    switch (area) {
    case 6:
        // QRect::right() is the last column inside the rectangle, one less than x + width, hence
        // the + 1. The bottom edge below needs the same.
        QCOMPARE(group->geometry().right() + 1, anchor.x());
        break;
    case 5:
        QCOMPARE(group->x(), anchor.x());
        break;
    case 8:
        QCOMPARE(group->geometry().bottom() + 1, anchor.y());
        break;
    default:
        QCOMPARE(group->y(), anchor.y());
        break;
    }

    QTest::keyClick(group, Qt::Key_Escape);
    // Hidden by Escape, yet still collapsed: its tab stays on the strip, so the next click brings
    // it out again.
    QVERIFY(group->isHidden());
    // Clicking the tab of a group that is out slides it away.
    strip->OnTabClicked(0);
    QVERIFY(group->isVisible());
    strip->OnTabClicked(0);
    QVERIFY(group->isHidden());

    // Pinned again: back in its frame, off the strip.
    group->onPinTab();
    QVERIFY(group->IsPinned());
    QVERIFY(group->isVisible());
    // Pinning moves the group from the central area back into its frame.
    QVERIFY(group->GetDocBar()->isAncestorOf(group));
    // The strip had just this one tab and has to vanish when the tab goes.
    QVERIFY(strip->isHidden());
}

void tst_Docking::hoveringStripTabSlidesOut()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("First"), 6);
    host.addBar(QStringLiteral("Second"), 6);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("First"));
    group->onPinTab();
    CDocTabBar *strip = central->GetSideTabBar(6);
    // The strip shows one tab for each bar of the collapsed group, not one for the group.
    QCOMPARE(strip->count(), 2);
    QTest::mouseMove(strip, strip->tabRect(0).center());
    // Hovering does not act within the mouse event, so the test keeps checking for up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(group->isVisible(), 5000);
    QCOMPARE(group->GetCurrentTitle(), strip->tabText(0));
    // A popup that opens under a passing cursor must not take the keyboard away from the document.
    QVERIFY(!group->hasFocus());

    // Another tab of the same group switches the tab and slides out again.
    strip->OnTabClicked(1);
    // The group is already out, but for another of its tabs, so the click must not slide it away
    // as a second click on the same tab would.
    QVERIFY(group->isVisible());
    QCOMPARE(group->GetCurrentTitle(), strip->tabText(1));
}

void tst_Docking::resizeLineWidensPopup()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Panel"), 6);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("Panel"));
    group->onPinTab();
    // Gives a known starting width well below half of the central area, so the limit plays no
    // part.
    group->ResizeAndRemember(150, 300);
    CDocTabBar *strip = central->GetSideTabBar(6);
    strip->OnTabClicked(0);
    QCOMPARE(group->width(), 150);
    // The popup hangs at the right edge, so this side has to stay where it is while the left one
    // moves.
    const int right = group->geometry().right();

    // On the right edge the line sits left of the content: dragging it left widens the popup.
    CStretchLine *line = group->GetStretchLine();
    QVERIFY(line->isVisible());
    // The line has to be upright and placed before the content, so that moving it to the left
    // means growing.
    QVERIFY(line->IsVertical() && line->IsBefore());
    const QPoint from = line->rect().center();
    const QPoint fromGlobal = line->mapToGlobal(from);
    // The event carries the local and the global position. Both have to be moved together in the
    // events below, whichever of them the line goes by.
    QMouseEvent press(QEvent::MouseButtonPress, from, fromGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &press);
    // In a move event no button has changed, so the first is NoButton, while the held one is in
    // the list of buttons.
    QMouseEvent move(QEvent::MouseMove,
                     from - QPoint(50, 0),
                     fromGlobal - QPoint(50, 0),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(line, &move);
    // 150 plus the 50 pixels dragged to the left.
    QCOMPARE(group->width(), 200);
    QCOMPARE(group->geometry().right(), right);
    // A move that would leave no width is ignored.
    QMouseEvent tooFar(QEvent::MouseMove,
                       from + QPoint(400, 0),
                       fromGlobal + QPoint(400, 0),
                       Qt::NoButton,
                       Qt::LeftButton,
                       Qt::NoModifier);
    // 400 pixels to the right of the press is more than the popup has to give up, so the last
    // valid width stays.
    QCoreApplication::sendEvent(line, &tooFar);
    QCOMPARE(group->width(), 200);

    group->HidePopup();
    QVERIFY(group->isHidden());
    strip->OnTabClicked(0);
    // The dragged width is remembered over hiding and sliding out again.
    QCOMPARE(group->width(), 200);
}

void tst_Docking::closingLastTabHidesGroupAndFrame()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Only"), 8);
    host.addBar(QStringLiteral("Other"), 8);
    CTEFloatingDocBar *group = host.groupOf(QStringLiteral("Only"));
    CDocBar *frame = group->GetDocBar();
    // Closes the current tab. Other was added last and is current, so Only stays.
    group->onHide();
    QVERIFY(!group->isHidden());
    QCOMPARE(group->GetTabTitles(), QStringList({QStringLiteral("Only")}));
    group->onHide();
    QVERIFY(group->isHidden());
    // With its single group hidden the frame has nothing to show and has to give its place back.
    QVERIFY(frame->isHidden());
    // Both bars stay listed, hidden, and come back with their group.
    QVERIFY(!central->IsBarVisible(host.bar(QStringLiteral("Only"))));
    // Showing one bar brings back the group and the frame around it, but not the other hidden bar.
    central->ShowBar(host.bar(QStringLiteral("Other")));
    QVERIFY(!group->isHidden());
    QVERIFY(!frame->isHidden());
    QCOMPARE(group->GetTabTitles(), QStringList({QStringLiteral("Other")}));
}

void tst_Docking::removingGroupFoldsSplitter()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Target"), 8);
    host.addBar(QStringLiteral("Side"), 6);
    CTEFloatingDocBar *target = host.groupOf(QStringLiteral("Target"));
    CDocBar *frame = target->GetDocBar();
    // Sets up the nested splitter with two groups that the rest of the test takes apart.
    dropOnGroupMark(central, floatGroup(host.groupOf(QStringLiteral("Side")), 500, 300), target, 1);
    QVERIFY(target->parentWidget() != frame->GetRootSplitter());

    // Tearing one of the two out folds the inner splitter: the other moves up to the root.
    floatGroup(host.groupOf(QStringLiteral("Side")), 500, 300);
    // A splitter with a single group left is of no use, so the group returns to the root and the
    // inner one is removed.
    QCOMPARE(target->parentWidget(), static_cast<QWidget *>(frame->GetRootSplitter()));
    QCOMPARE(frame->GetRootSplitter()->count(), 1);
    // The target stays in the same frame; folding concerns only the splitters inside it.
    QCOMPARE(host.frameOf(QStringLiteral("Target")), frame);

    // The root stays even when its last group leaves; the frame then goes.
    QPointer<CDocBar> gone = frame;
    // The last group leaves, and the frame is destroyed later through the event loop. The QPointer
    // tells when that has happened.
    floatGroup(target, 300, 300);
    processDeferredDeletes();
    QVERIFY(!gone);
}

void tst_Docking::fullScreenTwiceThenOnce()
{
    CHost host;
    CCentralArea *central = host.central();
    host.addBar(QStringLiteral("Shown"), 8);
    host.addBar(QStringLiteral("Hidden"), 5);
    host.addBar(QStringLiteral("Collapsed"), 6);
    // Hidden by the user before the full screen starts, so this frame must not be brought back by
    // its end.
    central->HideBar(host.bar(QStringLiteral("Hidden")));
    host.groupOf(QStringLiteral("Collapsed"))->onPinTab();
    CDocBar *shown = host.frameOf(QStringLiteral("Shown"));
    CDocBar *hidden = host.frameOf(QStringLiteral("Hidden"));
    QVERIFY(hidden->isHidden());

    central->SetBarsHiddenForFullScreen(true);
    QVERIFY(shown->isHidden());
    QVERIFY(central->GetSideTabBar(6)->isHidden());
    // A second call while already hidden must not take the present state for the one to restore,
    // or nothing would come back afterwards.
    central->SetBarsHiddenForFullScreen(true);
    // One call with false undoes both calls with true; they are not counted.
    central->SetBarsHiddenForFullScreen(false);
    QVERIFY(!shown->isHidden());
    QVERIFY(hidden->isHidden());
    // The strip with a collapsed group returns, while the empty one at the left stays hidden as
    // before.
    QVERIFY(!central->GetSideTabBar(6)->isHidden());
    QVERIFY(central->GetSideTabBar(5)->isHidden());
}

void tst_Docking::clipboardKeysStayInBar()
{
    CHost host;
    auto *inBar = new CKeyCatcher;
    inBar->setObjectName(QStringLiteral("Editor"));
    inBar->setWindowTitle(QStringLiteral("Editor"));
    // Calls AddBar directly, because addBar of the host makes a label and this test needs a bar
    // that takes keys.
    host.central()->AddBar(inBar, 8, false);
    // A menu command that owns the same shortcut.
    int commands = 0;
    auto *copy = new QAction(host.central()->window());
    copy->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_C));
    // An application shortcut acts whichever widget has the focus, so without special care in the
    // bar it would take Ctrl+C first.
    copy->setShortcutContext(Qt::ApplicationShortcut);
    host.central()->window()->addAction(copy);
    connect(copy, &QAction::triggered, [&commands] { ++commands; });

    inBar->setFocus();
    // The focus may arrive later than setFocus returns, and keys sent before that would prove
    // nothing.
    QTRY_VERIFY(inBar->hasFocus());
    for (Qt::Key key : {Qt::Key_C, Qt::Key_V, Qt::Key_X})
        QTest::keyClick(inBar, key, Qt::ControlModifier);
    // Three keys sent and no command run: the menu's Ctrl+C must not act while the focus is inside
    // a bar.
    QCOMPARE(commands, 0);
    QCOMPARE(inBar->m_keys, QList<int>({Qt::Key_C, Qt::Key_V, Qt::Key_X}));

    // Outside the bars the command keeps its key.
    auto *outside = new CKeyCatcher;
    // Placed beside the central area in the same window, so the one difference from the first
    // catcher is that it is not in a bar.
    static_cast<QBoxLayout *>(host.central()->window()->layout())->addWidget(outside);
    outside->setFocus();
    QTRY_VERIFY(outside->hasFocus());
    QTest::keyClick(outside, Qt::Key_C, Qt::ControlModifier);
    // The same widget type and the same key, yet here the command runs and the widget gets
    // nothing. The special handling has to end at the bars.
    QCOMPARE(commands, 1);
    QVERIFY(outside->m_keys.isEmpty());
}

void tst_Docking::helpPages_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("page");
    // The page is compared whole, with the anchor that leads to the section, so it has to be
    // spelled exactly as the table has it.
    QTest::newRow("Errors") << "Errors"
                            << "languagues_validator.html#languagues_validator_errorswin";
    QTest::newRow("Bookmarks") << "Bookmarks"
                               << "bookmarks.html#bookmarks_window";
    QTest::newRow("Output") << "Output"
                            << "interface_output.html";
    // A bar without a page of its own leads to the general page on panels.
    QTest::newRow("unknown bar") << "Terminal"
                                 << "interface_panels.html";
    // The lookup minds upper and lower case: "errors" is not "Errors" and gets the general page.
    QTest::newRow("names are exact") << "errors"
                                     << "interface_panels.html";
}

void tst_Docking::helpPages()
{
    QFETCH(QString, bar);
    QFETCH(QString, page);
    QCOMPARE(DocBarHelp::PageFor(bar), page);
    // The page follows a '#', so an anchor such as the one of "Bookmarks" gives an address with
    // two of them.
    QVERIFY(DocBarHelp::AddressFor(bar).endsWith(QLatin1Char('#') + page));
    QVERIFY(DocBarHelp::AddressFor(bar).contains(QStringLiteral("help/#")));
}

void tst_Docking::programLayoutSurvivesRestart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The probe plug-in makes the bars and plays the steps. Without it the script in the
    // environment has no reader.
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // One change of each kind: a collapsed group, a floating frame, a hidden bar and a chosen tab.
    // Each of them is checked by itself at the end.
    const QJsonArray steps = {
        QJsonObject{{QStringLiteral("op"), QStringLiteral("collapse")}, {QStringLiteral("bar"), QStringLiteral("Zeta")}},
        QJsonObject{{QStringLiteral("op"), QStringLiteral("float")},
                    {QStringLiteral("bar"), QStringLiteral("Epsilon")},
                    {QStringLiteral("x"), 300},
                    {QStringLiteral("y"), 200}},
        QJsonObject{{QStringLiteral("op"), QStringLiteral("toggle")}, {QStringLiteral("bar"), QStringLiteral("Beta")}},
        QJsonObject{{QStringLiteral("op"), QStringLiteral("select")}, {QStringLiteral("bar"), QStringLiteral("Gamma")}},
    };
    const QJsonObject arranged = runDocking(box, barsScript(steps));
    // A step the probe could not carry out is shown with its whole answer, before layouts are
    // compared.
    for (const QJsonValue &result : arranged.value(QStringLiteral("results")).toArray())
        QVERIFY2(result.toObject().value(QStringLiteral("done")).toBool(), qPrintable(QJsonDocument(result.toObject()).toJson()));
    QSettings firstFile(box.configFile(), QSettings::IniFormat);
    // Copied out of the file now, because the second run writes the same file again.
    const SSavedLayout first = readLayout(firstFile);
    QCOMPARE(first.frames.size(), 4);

    // The same bars but no steps, so what this run shows can only come from the saved layout.
    const QJsonObject restored = runDocking(box, barsScript({}));
    QSettings secondFile(box.configFile(), QSettings::IniFormat);
    const SSavedLayout second = readLayout(secondFile);
    QCOMPARE(canonical(second), canonical(first));
    QCOMPARE(second.active, first.active);

    // The restored program shows what the first one left.
    for (const QString &bar : {QStringLiteral("Alpha"),
                               QStringLiteral("Beta"),
                               QStringLiteral("Gamma"),
                               QStringLiteral("Delta"),
                               QStringLiteral("Epsilon"),
                               QStringLiteral("Zeta")}) {
        QJsonObject before = barReport(arranged, bar);
        QJsonObject after = barReport(restored, bar);
        // The index of the frame is taken out because the frames may be listed in another order.
        // What the frame holds is compared below.
        before.remove(QStringLiteral("frame"));
        after.remove(QStringLiteral("frame"));
        QCOMPARE(after, before);
        QJsonObject frameBefore = frameReport(arranged, bar);
        QJsonObject frameAfter = frameReport(restored, bar);
        if (!frameBefore.value(QStringLiteral("floating")).toBool()) {
            // Docked frames take the sizes their splitters give.
            frameBefore.remove(QStringLiteral("geometry"));
            frameAfter.remove(QStringLiteral("geometry"));
        }
        // For a floating frame the geometry is still included, so its place on the screen has to
        // survive.
        QCOMPARE(frameAfter, frameBefore);
    }
    // These direct checks guard against two runs that agree only because the steps had no effect
    // in either.
    QVERIFY(frameReport(restored, QStringLiteral("Epsilon")).value(QStringLiteral("window")).toBool());
    QVERIFY(!barReport(restored, QStringLiteral("Zeta")).value(QStringLiteral("pinned")).toBool());
    QVERIFY(!barReport(restored, QStringLiteral("Beta")).value(QStringLiteral("shown")).toBool());
    QVERIFY(barReport(restored, QStringLiteral("Gamma")).value(QStringLiteral("current")).toBool());
    bool onStrip = false;
    // The strip is searched for by the title of its tab, and it has to be visible, not just hold
    // the tab.
    for (const QJsonValue &strip : restored.value(QStringLiteral("strips")).toArray()) {
        if (strip.toObject().value(QStringLiteral("tabs")).toArray().contains(QStringLiteral("Zeta")))
            onStrip = !strip.toObject().value(QStringLiteral("hidden")).toBool();
    }
    QVERIFY(onStrip);
}

void tst_Docking::programToggleRedocks()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Hides the step() used for whole programs elsewhere: here it makes a probe step with just an
    // operation and a bar.
    const auto step = [](const char *op, const char *bar) {
        return QJsonObject{{QStringLiteral("op"), QLatin1String(op)}, {QStringLiteral("bar"), QLatin1String(bar)}};
    };
    QJsonObject floatEpsilon = step("float", "Epsilon");
    floatEpsilon[QStringLiteral("x")] = 300;
    floatEpsilon[QStringLiteral("y")] = 200;
    // The first toggle hides a bar and the second shows it. Epsilon is floated in between, so its
    // return starts from a floating window.
    const QJsonArray steps = {
        step("toggle", "Beta"),
        step("toggle", "Beta"),
        floatEpsilon,
        step("toggle", "Epsilon"),
        step("toggle", "Epsilon"),
    };
    const QJsonObject dock = runDocking(box, barsScript(steps));
    // Five steps have to be done; a skipped toggle would leave a bar in the opposite state.
    for (const QJsonValue &result : dock.value(QStringLiteral("results")).toArray())
        QVERIFY(result.toObject().value(QStringLiteral("done")).toBool());

    // Back in the first docked frame of its area, as a tab of the group it left.
    const QJsonObject beta = barReport(dock, QStringLiteral("Beta"));
    QVERIFY(beta.value(QStringLiteral("shown")).toBool());
    // The program's own "Project" and "Explorer" bars share the left group.
    QCOMPARE(beta.value(QStringLiteral("group")).toArray().toVariantList(),
             QJsonArray({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Explorer"), QStringLiteral("Project")}).toVariantList());
    // Beta joined the group again and is also the tab in front.
    QVERIFY(beta.value(QStringLiteral("current")).toBool());

    // Last seen in a floating window, it comes back docked at its area, not floating.
    const QJsonObject epsilon = barReport(dock, QStringLiteral("Epsilon"));
    QVERIFY(epsilon.value(QStringLiteral("shown")).toBool());
    // It comes back alone, in a new docked group, and not together with the bar it had floated
    // with.
    QCOMPARE(epsilon.value(QStringLiteral("group")).toArray(), QJsonArray({QStringLiteral("Epsilon")}));
    const QJsonObject frame = frameReport(dock, QStringLiteral("Epsilon"));
    QVERIFY(!frame.value(QStringLiteral("floating")).toBool());
    // The area is the one Epsilon had before it was floated.
    QCOMPARE(frame.value(QStringLiteral("area")).toInt(), 6);
    QVERIFY(!frame.value(QStringLiteral("hidden")).toBool());
    // The bar it shared the floating window with stays there.
    QVERIFY(frameReport(dock, QStringLiteral("Properties")).value(QStringLiteral("floating")).toBool());
}

void tst_Docking::programReleasedBarsLeaveTheirGroups()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Delta is released by closing and Alpha without a given way, so two ways out of a group are
    // covered. The toggle of Alpha afterwards uses a command whose bar is gone.
    const QJsonArray steps = {
        QJsonObject{{QStringLiteral("op"), QStringLiteral("release")},
                    {QStringLiteral("bar"), QStringLiteral("Delta")},
                    {QStringLiteral("how"), QStringLiteral("close")}},
        QJsonObject{{QStringLiteral("op"), QStringLiteral("release")}, {QStringLiteral("bar"), QStringLiteral("Alpha")}},
        // The command of a destroyed bar does nothing.
        QJsonObject{{QStringLiteral("op"), QStringLiteral("toggle")}, {QStringLiteral("bar"), QStringLiteral("Alpha")}},
    };
    // Asked for here to check the exit code: a pointer left to a destroyed bar could show itself
    // only when the program closes.
    AppSandbox::Run run;
    const QJsonObject dock = runDocking(box, barsScript(steps), &run);
    QCOMPARE(run.exitCode, 0);
    for (const QJsonValue &result : dock.value(QStringLiteral("results")).toArray())
        QVERIFY(result.toObject().value(QStringLiteral("done")).toBool());
    // The list of bars itself is searched, since barReport would give an empty object for a
    // missing bar and for an empty report alike.
    const QJsonObject bars = dock.value(QStringLiteral("bars")).toObject();
    QVERIFY(!bars.contains(QStringLiteral("Alpha")));
    QVERIFY(!bars.contains(QStringLiteral("Delta")));
    // The other tabs of the group stay, in their order.
    QCOMPARE(barReport(dock, QStringLiteral("Beta")).value(QStringLiteral("group")).toArray().toVariantList(),
             QJsonArray({QStringLiteral("Beta"), QStringLiteral("Explorer"), QStringLiteral("Project")}).toVariantList());
    QVERIFY(!barReport(dock, QStringLiteral("Gamma")).value(QStringLiteral("group")).toArray().contains(QStringLiteral("Delta")));

    QSettings file(box.configFile(), QSettings::IniFormat);
    const QString saved = readLayout(file).frames.join(QLatin1Char('\n'));
    // Beta has to be in the file, which shows that a layout was saved at all. Only then does the
    // absence of the other two mean something.
    QVERIFY(saved.contains(QStringLiteral("Beta,1")));
    QVERIFY2(!saved.contains(QStringLiteral("Alpha")) && !saved.contains(QStringLiteral("Delta")), qPrintable(saved));
}

void tst_Docking::programBarLimit()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // The "fill" step creates bars until the program refuses one, and reports their number and the
    // error.
    const QJsonArray steps = {QJsonObject{{QStringLiteral("op"), QStringLiteral("fill")}}};
    AppSandbox::Run run;
    const QJsonObject dock = runDocking(box, barsScript(steps), &run);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject fill = dock.value(QStringLiteral("results")).toArray().at(0).toObject();
    // How many fit depends on the bars already there, the script's six and the program's own, so
    // only the total below is fixed.
    QVERIFY(fill.value(QStringLiteral("created")).toInt() > 0);
    QCOMPARE(fill.value(QStringLiteral("error")).toString(), QStringLiteral("Critical error: nID <= ID_BAR_LAST"));
    // Ids run from 0 to 100: 101 bars, whoever made them.
    QCOMPARE(dock.value(QStringLiteral("barCount")).toInt(), 101);
}

void tst_Docking::programBarNames_data()
{
    // An empty character means that the name is accepted, except in the row with the empty name,
    // which is refused without a character to blame.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("character");
    // These four characters separate the parts of a saved layout, so a bar name holding one could
    // not be read back.
    QTest::newRow("semicolon") << QStringLiteral("Semi;colon") << QStringLiteral(";");
    QTest::newRow("colon") << QStringLiteral("Co:lon") << QStringLiteral(":");
    QTest::newRow("comma") << QStringLiteral("Com,ma") << QStringLiteral(",");
    QTest::newRow("star") << QStringLiteral("St*ar") << QStringLiteral("*");
    QTest::newRow("empty") << QString() << QString();
    // Spaces, dots and letters outside Latin have no meaning in the layout text and must be let
    // through.
    QTest::newRow("spaces and dots are fine") << QStringLiteral("Search Result 1.2") << QString();
    QTest::newRow("non-Latin is fine") << QStringLiteral("Панель 🔧") << QString();
}

void tst_Docking::programBarNames()
{
    QFETCH(QString, name);
    QFETCH(QString, character);
    if (!m_bNamesRan) {
        // Set before the run and not after it, so a failing start is not repeated for each
        // remaining row.
        m_bNamesRan = true;
        AppSandbox box;
        QVERIFY(box.isValid());
        box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
        QJsonArray steps;
        // Has to name the same bars as the table, since each row looks for its own name among the
        // results.
        for (const QString &each : {QStringLiteral("Semi;colon"),
                                    QStringLiteral("Co:lon"),
                                    QStringLiteral("Com,ma"),
                                    QStringLiteral("St*ar"),
                                    QString(),
                                    QStringLiteral("Search Result 1.2"),
                                    QStringLiteral("Панель 🔧")})
            steps.append(QJsonObject{{QStringLiteral("op"), QStringLiteral("create")},
                                     {QStringLiteral("name"), each},
                                     {QStringLiteral("type"), 1}});
        // The sandbox is gone after this block; the later rows need only the report kept in
        // m_namesRun.
        runDocking(box, barsScript(steps), &m_namesRun);
        QCOMPARE(m_namesRun.exitCode, 0);
    }
    const QJsonObject dock = m_namesRun.probe.value(QStringLiteral("dock")).toObject();
    QJsonObject result;
    // Results are matched by name and not by index, so the order of the steps and that of the rows
    // may differ.
    for (const QJsonValue &value : dock.value(QStringLiteral("results")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            result = value.toObject();
    }
    // A row whose name is missing from the steps stops here, before an empty result can pass for a
    // refusal.
    QVERIFY(!result.isEmpty());
    // The character alone does not decide, as the empty name has none either and still has to be
    // refused.
    if (character.isNull() && !name.isEmpty()) {
        QVERIFY(result.value(QStringLiteral("ok")).toBool());
        // An accepted bar must also be on show, not merely reported as created.
        QVERIFY(barReport(dock, name).value(QStringLiteral("shown")).toBool());
        return;
    }
    QVERIFY(!result.value(QStringLiteral("ok")).toBool());
    const QString error = result.value(QStringLiteral("error")).toString();
    // The refusal has to reach the caller as an exception with this opening, whatever the cause.
    QVERIFY2(error.startsWith(QStringLiteral("Internal exception: ")), qPrintable(error));
    if (!name.isEmpty()) {
        // The message has to quote both the name and the character at fault, so a plug-in's author
        // can see what to change. An empty name has neither.
        QVERIFY2(error.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(error));
        QVERIFY2(error.contains(QLatin1Char('"') + character + QLatin1Char('"')), qPrintable(error));
    }
}

TESSEL_TEST_APP_MAIN(tst_Docking)
#include "tst_docking.moc"

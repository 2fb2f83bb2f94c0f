// A plug-in built only for tests. It records the events the program raises and what it
// sees of the program as JSON (TESSEL_PROBE_OUT), traces its own lifecycle, and closes
// the program once it has started (TESSEL_PROBE_QUIT). Built twice under two names so
// tests can see the order of the plug-in passes.

#include "ProbeExtendedMenu.h"
#include "ProbeFind.h"
#include "ProbeTerminal.h"
#include "ProbeComplete.h"
#include "ProbeHelp.h"
#include "ProbeTransfer.h"
#include "ProbeWeb.h"
#include "ProbeDebug.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IEncoding.h"
#include "Interface/IFindEngine.h"
#include "Interface/IGuidepost.h"
#include "Interface/IOutputWnd.h"
#include "Interface/IViewEdit.h"
#include "Interface/ICodeColapsingManager.h"
#include "Interface/IEditor.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/ICAComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IPathNavigator.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/IPreferences.h"
#include "Interface/IReopenManager.h"
#include "Interface/IRSSReader.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IThreadManager.h"
#include "Interface/IWizardHandler.h"
#include "Interface/IWnd.h"
#include "Interface/IToolTipManager.h"
#include "Interface/SDKExceptions.h"
#include "Interface/SDKImpl.h"
#include "Interface/ICommandsStorage.h"
#include "Lib/Choosers.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"
#include "Lib/Choosers.h"
#include "Interface/IAppLookManager.h"
#include "Lib/Trace.h"
#include "Lib/WindowShown.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Outside/Editor/EditorIndicators.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <Qsci/qsciscintillabase.h>
#include <QCheckBox>
#include <QRadioButton>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QDialog>
#include <QStyle>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QSet>
#include <QEventLoop>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>
#include <QTimerEvent>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QKeySequenceEdit>
#include <QTreeWidget>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>
#include <exception>
#include <map>
#include <memory>
#include <functional>
#include <utility>

using namespace TE::SDK;
using TE::Base::Trace;

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
double ProcStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// A help source whose data cannot be loaded: its Reload throws what the test names
// ("runtime" a std::runtime_error, "int" a plain value).
class CThrowingHelp final : public TE::DynHelp::IGuidepostHandler
{
public:
    CThrowingHelp(std::wstring className, QString kind)
        : m_sClass(std::move(className)), m_sKind(std::move(kind))
    {}
    void GetTopics(const std::wstring &, TE::DynHelp::HelpTopics &, const std::wstring &) override {}
    std::wstring GetHelpLink(const std::wstring &, const std::wstring &) override { return {}; }
    void Reload(IApplication *) override
    {
        if (m_sKind == QLatin1String("int"))
            throw 7;
        throw std::runtime_error("probe help data is broken");
    }
    const TE::DynHelp::THelpIndex &GetIndex() override { return m_index; }
    std::wstring GetTitleSuffix() override { return L" : Probe"; }
    bool FindSymbolAtCaret() override { return true; }
    std::wstring GetClassName() override { return m_sClass; }

private:
    std::wstring m_sClass;
    QString m_sKind;
    TE::DynHelp::THelpIndex m_index;
};


// Processor time (user + system) of this process and of its child processes that have
// ended and been waited for, in milliseconds.
double CpuMs()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        if (getrusage(who, &usage) == 0)
            total += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
                     + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return total;
}

// A menu as JSON: its entries in order, "-" for a separator, sub-menus nested.
QJsonArray dumpMenu(const QList<QAction *> &actions)
{
    QJsonArray items;
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            items.append(QStringLiteral("-"));
            continue;
        }
        QJsonObject item;
        item[QStringLiteral("text")] = action->text();
        if (action->menu())
            item[QStringLiteral("items")] = dumpMenu(action->menu()->actions());
        if (!action->shortcut().isEmpty())
            item[QStringLiteral("shortcut")] = action->shortcut().toString(QKeySequence::PortableText);
        item[QStringLiteral("icon")] = !action->icon().isNull();
        item[QStringLiteral("enabled")] = action->isEnabled();
        items.append(item);
    }
    return items;
}

QString plainText(const QString &text)
{
    QString plain = text;
    return plain.remove(QLatin1Char('&'));
}

QWidget *ancestorOfClass(QWidget *widget, const char *className)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

QList<QWidget *> widgetsOfClass(const char *className)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0)
            found << widget;
    }
    return found;
}

// The lines of the output window of the "Output" bar.
QStringList outputBarLines()
{
    for (QWidget *window : widgetsOfClass("COutputWindow")) {
        for (QWidget *w = window; w; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("Output")) {
                const QString text = static_cast<QPlainTextEdit *>(window)->toPlainText();
                return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            }
        }
    }
    return {};
}

// The editing widget of a document's view with the keyboard focus in the active main
// window, as after a click into the text; "focused" in the result says whether it got it.
QWidget *focusView(IDocument *document, QJsonObject &result)
{
    auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    QWidget *widget = edit ? edit->GetEditWidget() : nullptr;
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    QElapsedTimer waited;
    waited.start();
    // A real display activates the window in its own time.
    while ((QApplication::activeWindow() != window || QApplication::focusWidget() != widget)
           && waited.elapsed() < 10000) {
        window->raise();
        window->activateWindow();
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    result[QStringLiteral("focused")] = QApplication::focusWidget() == widget;
    return widget;
}

// Waits for the mouse move to a point of the screen to reach the program's widgets: made
// before the cursor is moved there, Wait returns once a widget has handled the move (true),
// at once when the cursor already stood there, or after ten seconds (false).
class CMoveWatch : public QObject
{
public:
    explicit CMoveWatch(const QPoint &global)
        : m_global(global)
        , m_bSeen(QCursor::pos() == global)
    {
        qApp->installEventFilter(this);
    }
    ~CMoveWatch() override { qApp->removeEventFilter(this); }

    bool Wait()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_bSeen && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!m_bSeen)
                QThread::msleep(2);
        }
        return m_bSeen;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Seen before the widget handles it; the handling is over when processEvents returns.
        if (event->type() == QEvent::MouseMove && watched->isWidgetType()
            && static_cast<QMouseEvent *>(event)->globalPos() == m_global)
            m_bSeen = true;
        return false;
    }

private:
    QPoint m_global;
    bool m_bSeen;
};

// Key presses and releases on a widget as the keyboard delivers them (shortcut map
// first), one right after the other: no event is processed in between.
void typeKeys(QWidget *widget, const QJsonArray &keys)
{
    for (const QJsonValue &value : keys) {
        const QKeySequence sequence(value.toString());
        if (sequence.isEmpty())
            continue;
        const int combined = sequence[0];
        QTest::keyClick(widget, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
    }
}

QJsonArray pointJson(const TE::CTextPoint &point)
{
    return QJsonArray{point.x, point.y};
}

TE::CTextPoint jsonPoint(const QJsonValue &value)
{
    const QJsonArray xy = value.toArray();
    return TE::CTextPoint(xy.at(0).toInt(), xy.at(1).toInt());
}

// Docking steps, driven by TESSEL_PROBE_DOCK (a JSON object): "bars" are created while the
// main frame adds its bars, "steps" run once the program has started, and what the
// program then shows is reported under "dock".
class CProbeDocking
{
public:
    CProbeDocking(IApplication *app, const QJsonObject &script)
        : m_pApp(app)
        , m_script(script)
    {}

    void CreateBars()
    {
        for (const QJsonValue &value : m_script.value(QStringLiteral("bars")).toArray()) {
            const QJsonObject bar = value.toObject();
            Create(bar.value(QStringLiteral("name")).toString(), bar.value(QStringLiteral("type")).toInt());
        }
    }

    void RunSteps()
    {
        for (const QJsonValue &value : m_script.value(QStringLiteral("steps")).toArray())
            RunStep(value.toObject());
    }

    QJsonObject Report() const
    {
        QJsonObject report;
        report[QStringLiteral("results")] = m_results;

        QList<QWidget *> frames = widgetsOfClass("CDocBar");
        std::map<QString, QWidget *> framesByBars;
        QJsonArray frameList;
        for (QWidget *frame : frames) {
            QStringList names;
            for (QWidget *group : frame->findChildren<QWidget *>()) {
                if (qstrcmp(group->metaObject()->className(), "CTEFloatingDocBar") == 0)
                    names += BarNames(group);
            }
            // A frame without bars is on its way out.
            if (names.isEmpty())
                continue;
            names.sort();
            framesByBars[names.join(QLatin1Char('|')) + QString::number(quintptr(frame))] = frame;
        }
        std::map<QWidget *, int> frameIndex;
        for (const auto &entry : framesByBars) {
            QWidget *frame = entry.second;
            QJsonObject item;
            item[QStringLiteral("floating")] = frame->property("floating").toBool();
            item[QStringLiteral("area")] = frame->property("area").toInt();
            item[QStringLiteral("window")] = frame->isWindow();
            item[QStringLiteral("hidden")] = frame->isHidden();
            item[QStringLiteral("geometry")] = QJsonArray({frame->x(), frame->y(), frame->width(), frame->height()});
            frameIndex[frame] = frameList.size();
            frameList.append(item);
        }
        report[QStringLiteral("frames")] = frameList;

        QJsonObject bars;
        std::map<QString, QWidget *> allBars;
        for (QWidget *bar : widgetsOfClass("CBar"))
            allBars[bar->objectName()] = bar;
        for (const auto &entry : allBars) {
            QJsonObject item;
            QWidget *group = ancestorOfClass(entry.second, "CTEFloatingDocBar");
            item[QStringLiteral("grouped")] = group != nullptr;
            if (group) {
                const QStringList states = group->property("barStates").toStringList();
                item[QStringLiteral("shown")] = states.contains(entry.first + QStringLiteral(",1"));
                item[QStringLiteral("pinned")] = group->property("pinned").toBool();
                item[QStringLiteral("groupArea")] = group->property("area").toInt();
                item[QStringLiteral("current")] = group->property("currentTitle").toString() == entry.first;
                QStringList together = BarNames(group);
                together.sort();
                item[QStringLiteral("group")] = QJsonArray::fromStringList(together);
                QWidget *frame = ancestorOfClass(group, "CDocBar");
                item[QStringLiteral("frame")] = frame ? frameIndex[frame] : -1;
                item[QStringLiteral("groupHidden")] = group->isHidden();
            }
            bars[entry.first] = item;
        }
        report[QStringLiteral("bars")] = bars;

        QJsonArray strips;
        for (QWidget *widget : widgetsOfClass("CDocTabBar")) {
            auto *strip = static_cast<QTabBar *>(widget);
            QStringList tabs;
            for (int i = 0; i < strip->count(); ++i)
                tabs << strip->tabText(i);
            QJsonObject item;
            item[QStringLiteral("area")] = strip->property("area").toInt();
            item[QStringLiteral("hidden")] = strip->isHidden();
            item[QStringLiteral("tabs")] = QJsonArray::fromStringList(tabs);
            strips.append(item);
        }
        report[QStringLiteral("strips")] = strips;
        report[QStringLiteral("barCount")] = widgetsOfClass("CBar").size();
        return report;
    }

private:
    static QStringList BarNames(QWidget *group)
    {
        QStringList names;
        for (const QString &state : group->property("barStates").toStringList())
            names << state.section(QLatin1Char(','), 0, 0);
        return names;
    }

    QWidget *GroupOf(const QString &name) const
    {
        const auto it = m_bars.find(name);
        return it == m_bars.end() ? nullptr : ancestorOfClass(it->second.second, "CTEFloatingDocBar");
    }

    IDocBarManager *Manager() const { return m_pApp->GetMainFrame()->GetDocBarManager(); }

    QJsonObject Create(const QString &name, int type)
    {
        QJsonObject result;
        result[QStringLiteral("name")] = name;
        auto *content = new QLabel(name);
        try {
            IBar *bar = Manager()->CreateBar(name.toStdWString(), content, unsigned(type), 0);
            m_bars[name] = {bar, content};
            result[QStringLiteral("ok")] = true;
        } catch (const std::exception &error) {
            delete content;
            result[QStringLiteral("ok")] = false;
            result[QStringLiteral("error")] = QString::fromUtf8(error.what());
        }
        return result;
    }

    QAction *PanelsAction(const QString &name) const
    {
        QMenuBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->menuBar();
        for (QAction *top : bar->actions()) {
            if (!top->menu() || plainText(top->text()) != QStringLiteral("View"))
                continue;
            for (QAction *sub : top->menu()->actions()) {
                if (!sub->menu() || plainText(sub->text()) != QStringLiteral("Panels"))
                    continue;
                for (QAction *action : sub->menu()->actions()) {
                    if (action->text() == name)
                        return action;
                }
            }
        }
        return nullptr;
    }

    void RunStep(const QJsonObject &step)
    {
        const QString op = step.value(QStringLiteral("op")).toString();
        const QString name = step.value(QStringLiteral("bar")).toString();
        QWidget *group = GroupOf(name);
        QJsonObject result;
        result[QStringLiteral("op")] = op;
        result[QStringLiteral("bar")] = name;
        bool done = true;
        if (op == QLatin1String("collapse") || op == QLatin1String("pin")) {
            const bool pinned = group && group->property("pinned").toBool();
            done = group && pinned == (op == QLatin1String("collapse"));
            if (done)
                QMetaObject::invokeMethod(group, "onPinTab");
        } else if (op == QLatin1String("float")) {
            done = group != nullptr;
            if (done) {
                QMetaObject::invokeMethod(group,
                                          "StartFloating",
                                          Q_ARG(int, step.value(QStringLiteral("x")).toInt()),
                                          Q_ARG(int, step.value(QStringLiteral("y")).toInt()));
                // The drag ends where it began.
                if (QWidget *grabber = QWidget::mouseGrabber()) {
                    QMouseEvent release(QEvent::MouseButtonRelease,
                                        QPointF(0, 0),
                                        Qt::LeftButton,
                                        Qt::NoButton,
                                        Qt::NoModifier);
                    QCoreApplication::sendEvent(grabber, &release);
                }
            }
        } else if (op == QLatin1String("toggle")) {
            QAction *action = PanelsAction(name);
            done = action != nullptr;
            if (done)
                action->trigger();
        } else if (op == QLatin1String("select")) {
            auto *tabs = group ? group->findChild<QTabWidget *>() : nullptr;
            done = tabs != nullptr;
            if (done)
                tabs->setCurrentWidget(m_bars[name].second->parentWidget());
        } else if (op == QLatin1String("show")) {
            done = m_bars.count(name) != 0;
            if (done)
                Manager()->ShowBar(m_bars[name].first, 1, step.value(QStringLiteral("activate")).toInt());
        } else if (op == QLatin1String("release")) {
            // "close": a bar whose state is not 0 is destroyed by its group's close button;
            // otherwise its owner releases it.
            done = m_bars.count(name) != 0;
            if (done) {
                IBar *bar = m_bars[name].first;
                if (step.value(QStringLiteral("how")).toString() == QLatin1String("close")) {
                    auto *tabs = group ? group->findChild<QTabWidget *>() : nullptr;
                    done = tabs != nullptr;
                    if (done) {
                        bar->SetState(1);
                        tabs->setCurrentWidget(m_bars[name].second->parentWidget());
                        QMetaObject::invokeMethod(group, "onHide");
                    }
                } else {
                    bar->Release();
                }
                m_bars.erase(name);
            }
        } else if (op == QLatin1String("create")) {
            result = Create(step.value(QStringLiteral("name")).toString(), step.value(QStringLiteral("type")).toInt());
            result[QStringLiteral("op")] = op;
        } else if (op == QLatin1String("fill")) {
            int created = 0;
            for (;;) {
                const QJsonObject one = Create(QStringLiteral("Extra %1").arg(created), 1);
                if (!one.value(QStringLiteral("ok")).toBool()) {
                    result[QStringLiteral("error")] = one.value(QStringLiteral("error"));
                    break;
                }
                ++created;
            }
            result[QStringLiteral("created")] = created;
        } else {
            done = false;
        }
        result[QStringLiteral("done")] = done;
        m_results.append(result);
    }

    IApplication *m_pApp = nullptr;
    QJsonObject m_script;
    std::map<QString, std::pair<IBar *, QWidget *>> m_bars;
    QJsonArray m_results;
};

// Stands in for the desktop: records the addresses the program hands to it.
// A plug-in's wizard handler: records what the wizard reports, accepts every result.
class CProbeWizardHandler : public IWizardHandler
{
public:
    std::wstring OnFinish(std::wstring resultXml) override
    {
        m_finished << QString::fromStdWString(resultXml);
        return m_sRefusal.toStdWString();
    }
    void SetResult(std::wstring resultXml) override { m_results << QString::fromStdWString(resultXml); }
    void OnControlChanged(std::wstring name, std::wstring value, IHTMLWizard *) override
    {
        m_changes << QString::fromStdWString(name) + QLatin1Char('=') + QString::fromStdWString(value);
    }

    QStringList m_finished;
    QStringList m_results;
    QStringList m_changes;
    // Finish is refused with this text when there is one.
    QString m_sRefusal;
};

class CProbeUrlSink : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void Open(const QUrl &url) { m_urls << url.toString(); }
    QStringList Take() { return std::exchange(m_urls, {}); }

private:
    QStringList m_urls;
};

// A file type that claims the extensions a script names.
class CProbeFileType : public IFileType
{
public:
    CProbeFileType(std::vector<std::wstring> extensions, std::wstring language)
        : m_extensions(std::move(extensions))
        , m_language(std::move(language))
    {}

    void Release() override { delete this; }
    int IsDocumentOfType(IDocument *document) override
    {
        const QString title = QString::fromStdWString(document->GetTitle());
        for (const std::wstring &extension : m_extensions) {
            if (title.endsWith(QLatin1Char('.') + QString::fromStdWString(extension)))
                return 1;
        }
        return 0;
    }
    int IsCompatibleDocument(IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return m_language; }
    std::wstring GetFilter() override { return L"Probe files (*.probe)"; }
    std::vector<std::wstring> GetExtensions() override { return m_extensions; }
    IFileType *CreateInstance(IDocument *) override { return new CProbeFileType(m_extensions, m_language); }

private:
    std::vector<std::wstring> m_extensions;
    std::wstring m_language;
};

// Document steps, driven by TESSEL_PROBE_DOCS (a JSON object): "steps" run once the
// program has started, through the document manager and the documents area as a
// component sees them; message boxes are answered from "answers" (in order) and
// recorded. What each step saw is reported under "docs".
// A tooltip handler that a script adds through the SDK: answers for every point with its
// text (or not at all), and logs each question by its name.
class CProbeTipHandler : public IToolTipHandler
{
public:
    CProbeTipHandler(IApplication *app, const QJsonObject &description, QStringList *log)
        : m_pApp(app)
        , m_description(description)
        , m_pLog(log)
    {}
    bool CheckPosition(int, int) override
    {
        m_pLog->append(Name());
        if (m_description.value(QStringLiteral("throws")).toBool())
            throw std::runtime_error("a failing tooltip handler");
        return m_description.value(QStringLiteral("answer")).toBool(true);
    }
    bool HasKeyboardToolTip() override { return m_description.value(QStringLiteral("keyboard")).toBool(); }
    std::wstring GetText() override { return m_description.value(QStringLiteral("text")).toString().toStdWString(); }
    TE::CTextPoint GetTextPosition() override { return TE::CTextPoint(0, 0); }
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return m_description.value(QStringLiteral("priority")).toInt(); }
    bool IsHtml() override { return false; }
    QRect GetHotRect() override
    {
        // "hotLines": the first so many lines of the text, as wide as "hotWidth", in the
        // active view's line height.
        if (m_description.contains(QStringLiteral("hotLines"))) {
            TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
            const int lineHeight = edit ? edit->GetLineHeight() : 0;
            return QRect(0, 0, m_description.value(QStringLiteral("hotWidth")).toInt(3000),
                         m_description.value(QStringLiteral("hotLines")).toInt() * lineHeight);
        }
        const QJsonArray hot = m_description.value(QStringLiteral("hot")).toArray();
        return hot.size() == 4 ? QRect(hot.at(0).toInt(), hot.at(1).toInt(), hot.at(2).toInt(), hot.at(3).toInt())
                               : QRect();
    }

    QString GetName() const { return Name(); }

private:
    QString Name() const { return m_description.value(QStringLiteral("name")).toString(); }

    IApplication *m_pApp;
    QJsonObject m_description;
    QStringList *m_pLog;
};

class CProbeDocuments
{
public:
    CProbeDocuments(IApplication *app, const QJsonObject &script)
        : m_pApp(app)
        , m_script(script)
    {
        // Where the keyboard focus went, from the start.
        QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget *, QWidget *now) {
            m_focusLog.append(now ? QString::fromLatin1(now->metaObject()->className()) : QStringLiteral("-"));
        });
        // What each document's views raised, in order, from their creation on.
        app->sigViewCreate.connect([this](IView *view) {
            auto *standard = dynamic_cast<IStandartView *>(view);
            IDocument *document = view ? view->GetDocument() : nullptr;
            if (!standard || !document)
                return;
            const QString name = QString::fromStdWString(document->GetTitle());
            m_viewEvents[name].append(QStringLiteral("sigViewCreate"));
            if (TE::Editor::IViewEdit *edit = standard->GetViewEdit()) {
                edit->sigCaretMoved.connect([this, name] { m_viewEvents[name].append(QStringLiteral("sigCaretMoved")); });
                edit->sigTextChanged.connect([this, name] { m_viewEvents[name].append(QStringLiteral("sigTextChanged")); });
            }
        });
        // "answerAtStart": message boxes of the start itself (before the steps) are
        // answered and recorded too.
        if (script.value(QStringLiteral("answerAtStart")).toBool())
            AnswerMessages();
    }

    ~CProbeDocuments()
    {
        TE::Base::SetMessageBoxAnswerer({});
        TE::Base::SetDialogAnswerer({});
        TE::Base::SetChooserAnswerer({});
    }

    boost::shared_ptr<TE::SyntaxParser::IParserComponent> Parser() const
    {
        return boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(
            m_pApp->GetComponent(L"IParserComponent"));
    }

    TE::SyntaxParser::ISynRegion *SymbolKind(const QString &name) const
    {
        TE::SyntaxParser::IRegionKinds *kinds = Parser()->GetRegionKinds();
        if (name == QLatin1String("class"))
            return kinds->GetPhpSymbolKind(TE::SyntaxParser::IRegionKinds::SymbolClass);
        if (name == QLatin1String("function"))
            return kinds->GetPhpSymbolKind(TE::SyntaxParser::IRegionKinds::SymbolFunction);
        return nullptr;
    }

    // The parser's project events in order; files ending ".tpl" are wanted.
    void ConnectParser()
    {
        auto parser = Parser();
        if (!parser)
            return;
        auto log = [this](const QString &event) { m_parserEvents.append(event); };
        TE::SyntaxParser::IGRPhpServices *php = parser->GetPhpServices();
        TE::SyntaxParser::ISymbolStore *store = parser->GetSymbolStore();
        php->sigProjectStart.connect([log] { log(QStringLiteral("start")); });
        php->sigProjectEnd.connect([log] { log(QStringLiteral("end")); });
        php->sigWantsFile.connect([log](const std::wstring &path) {
            const QString file = QFileInfo(QString::fromStdWString(path)).fileName();
            log(QStringLiteral("wants ") + file);
            return file.endsWith(QLatin1String(".tpl")) ? 1 : 0;
        });
        store->sigLoad.connect([log] { log(QStringLiteral("load")); });
        store->sigSave.connect([log] { log(QStringLiteral("save")); });
        store->sigClear.connect([log] { log(QStringLiteral("clear")); });
        // "fullParse": the query asks for every PHP file to be passed with the handlers.
        const int fullParse = m_script.value(QStringLiteral("fullParse")).toBool() ? 1 : 0;
        store->sigQueryFullParse.connect([log, fullParse](const std::wstring &) {
            log(QStringLiteral("query"));
            return fullParse;
        });
        parser->GetServices()->sigReady.connect([this, log] {
            log(QStringLiteral("ready"));
            m_bParserReady = true;
        });
        // "closeOnPass": the project closes while that file is passed for the plug-ins.
        const QString closeOnPass = m_script.value(QStringLiteral("closeOnPass")).toString();
        parser->GetDocManager()->sigDocumentCreated.connect(
            [this, log, closeOnPass](const TE::SyntaxParser::GRDocumentPtr &document) {
                if (document->HasEditor())
                    return;
                const QString file = QFileInfo(QString::fromStdWString(document->GetPathName())).fileName();
                log(QStringLiteral("pass ") + file);
                m_passFactories[file] = QString::fromStdWString(document->GetFactoryName());
                if (!closeOnPass.isEmpty() && file == closeOnPass) {
                    if (TE::Portfolio::IPortfolio *model = Portfolio())
                        model->CloseProject(0);
                }
            });
        // The project's opened signal as a plug-in sees it: after the parser's own handler.
        // "refuseClose": the first close of the project is refused.
        if (TE::Portfolio::IPortfolio *model = Portfolio()) {
            model->sigProjectOpened.connect([log](TE::Portfolio::IPortfolio *) { log(QStringLiteral("opened")); });
            auto refusals = std::make_shared<int>(m_script.value(QStringLiteral("refuseClose")).toBool() ? 1 : 0);
            model->sigProjectClosing.connect([log, refusals](TE::Portfolio::IPortfolio *, int &allow) {
                if (*refusals > 0) {
                    --*refusals;
                    allow = 0;
                    log(QStringLiteral("refused"));
                }
            });
        }
        // TESSEL_PROBE_DECLARATION "name;file;line;column": one more declaration of that
        // name, added while the parser collects declarations.
        const QStringList declared = qEnvironmentVariable("TESSEL_PROBE_DECLARATION").split(QLatin1Char(';'));
        if (declared.size() == 4) {
            parser->sigDeclarationSearch.connect(
                [declared](const std::wstring &name, std::vector<TE::SyntaxParser::SSymbolData> &found) {
                    if (QString::fromStdWString(name) != declared.at(0))
                        return;
                    TE::SyntaxParser::SSymbolData data;
                    data.name = name;
                    data.place.file = declared.at(1).toStdWString();
                    data.place.startLine = data.place.endLine = declared.at(2).toInt();
                    data.place.startColumn = declared.at(3).toInt();
                    data.place.endColumn = data.place.startColumn + int(declared.at(0).size());
                    found.push_back(data);
                });
        }
    }

    TE::Portfolio::IPortfolio *Portfolio() const
    {
        auto component =
            boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(m_pApp->GetComponent(L"IPMComponent"));
        return component ? component->GetPortfolio() : nullptr;
    }

    void OpenEarly()
    {
        for (const QJsonValue &value : m_script.value(QStringLiteral("early")).toArray())
            Manager()->OpenDocument(value.toString().toStdWString(), nullptr, 1);
    }

    void RunSteps()
    {
        ConnectParser();
        if (!m_bAnswering)
            AnswerMessages();
        for (const QJsonValue &dialog : m_script.value(QStringLiteral("dialogs")).toArray())
            m_dialogAnswers.append(dialog.toObject());
        TE::Base::SetDialogAnswerer([this](QDialog &dialog) { AnswerDialog(dialog); });
        // Folder and file choosers: answered from "choosers" in turn, "" (cancelled)
        // when the script has no more; what each asked is recorded.
        for (const QJsonValue &chosen : m_script.value(QStringLiteral("choosers")).toArray())
            m_chooserAnswers << chosen.toString();
        TE::Base::SetChooserAnswerer([this](TE::Base::ChooserKind, const QString &caption, const QString &start) {
            QJsonObject asked;
            asked[QStringLiteral("caption")] = caption;
            asked[QStringLiteral("start")] = start;
            m_choosers.append(asked);
            return m_chooserAnswers.isEmpty() ? QString() : m_chooserAnswers.takeFirst();
        });
        // Navigation: file types the script names, and the desktop replaced by a recorder.
        // A type is a list of extensions, or {"extensions": [...], "language": name}.
        for (const QJsonValue &type : m_script.value(QStringLiteral("fileTypes")).toArray()) {
            std::vector<std::wstring> extensions;
            const QJsonArray listed = type.isObject() ? type.toObject().value(QStringLiteral("extensions")).toArray()
                                                      : type.toArray();
            for (const QJsonValue &extension : listed)
                extensions.push_back(extension.toString().toStdWString());
            const QString language = type.toObject().value(QStringLiteral("language")).toString(QStringLiteral("Probe"));
            Manager()->RegisterFileType(new CProbeFileType(extensions, language.toStdWString()));
        }
        const QJsonArray schemes = m_script.value(QStringLiteral("urlSchemes")).toArray();
        for (const QJsonValue &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme.toString(), &m_urls, "Open");
        for (const QJsonValue &value : m_script.value(QStringLiteral("steps")).toArray()) {
            QJsonObject result;
            try {
                result = RunStep(value.toObject());
            } catch (const std::exception &error) {
                result[QStringLiteral("error")] = QString::fromUtf8(error.what());
            }
            result[QStringLiteral("op")] = value.toObject().value(QStringLiteral("op"));
            m_results.append(result);
            Settle();
        }
        for (const QJsonValue &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme.toString());
        // The handlers' code leaves with the plug-in: the manager lets them go first.
        for (const auto &handler : m_tipHandlers)
            m_pApp->GetMainFrame()->GetToolTipManager()->RemoveHandler(handler);
        m_tipHandlers.clear();
        TE::Base::SetMessageBoxAnswerer({});
        TE::Base::SetDialogAnswerer({});
        TE::Base::SetChooserAnswerer({});
    }

    QJsonObject Report() const
    {
        QJsonObject report;
        report[QStringLiteral("results")] = m_results;
        report[QStringLiteral("messages")] = m_messages;
        report[QStringLiteral("dialogs")] = m_dialogs;
        report[QStringLiteral("choosers")] = m_choosers;
        return report;
    }

private:
    void AnswerMessages()
    {
        m_bAnswering = true;
        for (const QJsonValue &answer : m_script.value(QStringLiteral("answers")).toArray())
            m_answers << answer.toString();
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int buttons) {
            return Answer(title, text, buttons);
        });
    }

    // The widget with the keyboard focus: its class and object name, and whether it is
    // the editing widget of the active view.
    QJsonObject describeFocus() const
    {
        QJsonObject focus;
        QWidget *widget = QApplication::focusWidget();
        focus[QStringLiteral("class")] = widget ? QString::fromLatin1(widget->metaObject()->className()) : QString();
        focus[QStringLiteral("name")] = widget ? widget->objectName() : QString();
        focus[QStringLiteral("window")] = QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString();
        QWidget *main = m_pApp->GetMainFrame()->GetMainWindow();
        focus[QStringLiteral("active")] = main->isActiveWindow();
        // Where the keyboard goes back to when the window becomes active.
        focus[QStringLiteral("windowFocus")]
            = main->focusWidget() ? QString::fromLatin1(main->focusWidget()->metaObject()->className()) : QString();
        bool view = false;
        try {
            TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
            view = widget && edit && widget == edit->GetEditWidget();
        } catch (const TE::Base::CException &) {
            view = false;
        } catch (const TE::SDK::CNoSuchActiveViewEditException &) {
            // No document is active.
            view = false;
        }
        focus[QStringLiteral("inView")] = view;
        return focus;
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    int Answer(const QString &title, const QString &text, int buttons)
    {
        QJsonObject message;
        message[QStringLiteral("title")] = title;
        message[QStringLiteral("text")] = text;
        // The window the box shows over: its class, none without a parent.
        if (QWidget *parent = TE::Base::AnsweredMessageParent())
            message[QStringLiteral("parent")] = QLatin1String(parent->metaObject()->className());
        m_messages.append(message);
        static const std::map<QString, int> names = {{QStringLiteral("Save"), QMessageBox::Save},
                                                     {QStringLiteral("Discard"), QMessageBox::Discard},
                                                     {QStringLiteral("Cancel"), QMessageBox::Cancel},
                                                     {QStringLiteral("Yes"), QMessageBox::Yes},
                                                     {QStringLiteral("No"), QMessageBox::No},
                                                     {QStringLiteral("Ok"), QMessageBox::Ok}};
        if (!m_answers.isEmpty()) {
            const auto named = names.find(m_answers.takeFirst());
            if (named != names.end())
                return named->second;
        }
        // Unscripted questions are refused: nothing is lost that way.
        for (int careful : {int(QMessageBox::Cancel), int(QMessageBox::No), int(QMessageBox::Ok)}) {
            if (buttons & careful)
                return careful;
        }
        return QMessageBox::NoButton;
    }

    // A dialog answered from "dialogs" (in order), as the user would work it: "resize"
    // [w, h], "scroll" the text box to a value, "choose" an entry of the drop-down list,
    // then "button" "ok" or "cancel" (the default). What it showed is recorded.
    void AnswerDialog(QDialog &dialog)
    {
        const QJsonObject answer = m_dialogAnswers.isEmpty() ? QJsonObject() : m_dialogAnswers.takeFirst();
        QJsonObject seen;
        seen[QStringLiteral("class")] = QLatin1String(dialog.metaObject()->className());
        seen[QStringLiteral("title")] = dialog.windowTitle();
        seen[QStringLiteral("width")] = dialog.width();
        seen[QStringLiteral("height")] = dialog.height();
        seen[QStringLiteral("modal")] = dialog.isModal();
        QJsonArray labels;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labels.append(label->text());
        seen[QStringLiteral("labels")] = labels;
        QJsonArray buttons;
        QAbstractButton *ok = nullptr;
        QAbstractButton *cancel = nullptr;
        if (auto *box = dialog.findChild<QDialogButtonBox *>()) {
            for (QAbstractButton *button : box->buttons()) {
                buttons.append(button->text());
                if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    ok = button;
                else if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                    cancel = button;
            }
        }
        seen[QStringLiteral("buttons")] = buttons;
        // The rows of its list views.
        QJsonArray rows;
        for (QListWidget *view : dialog.findChildren<QListWidget *>()) {
            for (int row = 0; row < view->count(); ++row)
                rows.append(view->item(row)->text());
        }
        seen[QStringLiteral("rows")] = rows;
        auto *list = dialog.findChild<QComboBox *>();
        auto *text = dialog.findChild<QPlainTextEdit *>();
        if (list) {
            seen[QStringLiteral("selected")] = list->currentText();
            seen[QStringLiteral("count")] = list->count();
        }
        if (text)
            seen[QStringLiteral("text")] = text->toPlainText();

        // A table's cells as it came up, row by row: each cell's text, or what it tells
        // assistive technology where a delegate draws the text.
        if (auto *table = dialog.findChild<QTableView *>()) {
            QJsonArray cells;
            QAbstractItemModel *model = table->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                QJsonArray cellRow;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QString shown = index.data().toString();
                    cellRow.append(shown.isEmpty() ? index.data(Qt::AccessibleTextRole).toString() : shown);
                }
                cells.append(cellRow);
            }
            seen[QStringLiteral("cells")] = cells;
        }
        // "type": the text the user types into the dialog's line edit.
        if (answer.contains(QStringLiteral("type"))) {
            if (auto *edit = dialog.findChild<QLineEdit *>())
                edit->setText(answer.value(QStringLiteral("type")).toString());
        }
        // "keys": text typed into the dialog's line edit key by key, as on the keyboard.
        if (answer.contains(QStringLiteral("keys"))) {
            if (auto *edit = dialog.findChild<QLineEdit *>())
                QTest::keyClicks(edit, answer.value(QStringLiteral("keys")).toString());
        }
        // A table of rows (the workspace pop-ups): how many it shows now, and the text of
        // their last column ("tableRows": the paths of the files).
        if (auto *table = dialog.findChild<QTableView *>()) {
            QAbstractItemModel *model = table->model();
            seen[QStringLiteral("rows")] = model ? model->rowCount() : -1;
            QJsonArray texts;
            for (int row = 0; model && row < model->rowCount(); ++row)
                texts.append(model->index(row, model->columnCount() - 1).data().toString());
            seen[QStringLiteral("tableRows")] = texts;
        }
        // "press": keys pressed one after another ("Down", "Return") in the widget that
        // has the dialog's focus; the dialog may close on one of them.
        for (const QJsonValue &key : answer.value(QStringLiteral("press")).toArray()) {
            const QKeySequence sequence(key.toString());
            QWidget *target = dialog.focusWidget();
            if (!target)
                target = dialog.findChild<QLineEdit *>();
            if (!target)
                target = &dialog;
            if (!sequence.isEmpty() && dialog.isVisible())
                QTest::keyClick(target, Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
        }
        // What the named line edits and check boxes held when the dialog came up.
        QJsonObject fields;
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            if (!edit->objectName().isEmpty())
                fields[edit->objectName()] = edit->text();
        }
        for (QCheckBox *check : dialog.findChildren<QCheckBox *>()) {
            if (!check->objectName().isEmpty())
                fields[check->objectName()] = check->isChecked();
        }
        seen[QStringLiteral("fields")] = fields;
        // "fields": line edits by object name, typed over as the user does (the text
        // selected and replaced); "checks": check boxes by name, clicked to the state.
        const QJsonObject typed = answer.value(QStringLiteral("fields")).toObject();
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            if (auto *edit = dialog.findChild<QLineEdit *>(it.key())) {
                edit->selectAll();
                if (it.value().toString().isEmpty())
                    edit->del();
                else
                    edit->insert(it.value().toString());
            }
        }
        const QJsonObject checks = answer.value(QStringLiteral("checks")).toObject();
        for (auto it = checks.begin(); it != checks.end(); ++it) {
            auto *check = dialog.findChild<QCheckBox *>(it.key());
            if (check && check->isChecked() != it.value().toBool())
                check->click();
        }
        const QJsonArray size = answer.value(QStringLiteral("resize")).toArray();
        if (size.size() == 2)
            dialog.resize(size.at(0).toInt(), size.at(1).toInt());
        QCoreApplication::processEvents();
        if (text && answer.contains(QStringLiteral("scroll"))) {
            text->verticalScrollBar()->setValue(answer.value(QStringLiteral("scroll")).toInt());
            seen[QStringLiteral("scrolled")] = text->verticalScrollBar()->value();
        }
        const QString choose = answer.value(QStringLiteral("choose")).toString();
        if (list && !choose.isEmpty()) {
            const int index = list->findText(choose, Qt::MatchExactly | Qt::MatchCaseSensitive);
            seen[QStringLiteral("chosen")] = index >= 0;
            if (index >= 0)
                list->setCurrentIndex(index);
            if (text) {
                seen[QStringLiteral("textAfter")] = text->toPlainText();
                seen[QStringLiteral("scrollAfter")] = text->verticalScrollBar()->value();
            }
        }
        // "row": the row the user picks in the dialog's list.
        if (answer.contains(QStringLiteral("row"))) {
            if (auto *rowsList = dialog.findChild<QListWidget *>())
                rowsList->setCurrentRow(answer.value(QStringLiteral("row")).toInt());
        }
        // A wizard: "fill" {name: text} types into its line edits, "button" "finish"
        // presses its Finish button.
        const QJsonObject fill = answer.value(QStringLiteral("fill")).toObject();
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            if (fill.contains(edit->objectName()))
                edit->setText(fill.value(edit->objectName()).toString());
        }
        // "next": the wizard's Next button pressed that many times after the typing, as
        // the user moves on; the texts of its line edits are then reported under "edits".
        if (answer.contains(QStringLiteral("next"))) {
            for (int i = 0; i < answer.value(QStringLiteral("next")).toInt(); ++i) {
                for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                    if (button->accessibleName() == QLatin1String("Next"))
                        button->click();
                }
                QCoreApplication::processEvents();
            }
            QJsonObject edits;
            for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
                edits[edit->objectName()] = edit->text();
            seen[QStringLiteral("edits")] = edits;
        }
        // "click": radio buttons and check boxes clicked by their caption, in order, as
        // the user clicks them (a page the wizard rebuilds on a click is searched anew).
        for (const QJsonValue &caption : answer.value(QStringLiteral("click")).toArray()) {
            bool clicked = false;
            for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
                if ((qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button))
                    && button->text() == caption.toString()) {
                    button->click();
                    clicked = true;
                    break;
                }
            }
            QCoreApplication::processEvents();
            QJsonArray done = seen.value(QStringLiteral("clicked")).toArray();
            done.append(clicked);
            seen[QStringLiteral("clicked")] = done;
        }
        // The wizard's controls once the clicks are done: the captions of its radio
        // buttons and check boxes, and the names of the masked line edits.
        if (answer.contains(QStringLiteral("click")) || answer.contains(QStringLiteral("fill"))) {
            QJsonArray captions;
            for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
                if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button))
                    captions.append(button->text());
            }
            seen[QStringLiteral("captions")] = captions;
            QJsonArray masked;
            for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
                if (edit->echoMode() != QLineEdit::Normal)
                    masked.append(edit->objectName());
            }
            seen[QStringLiteral("masked")] = masked;
        }
        if (answer.value(QStringLiteral("button")).toString() == QLatin1String("finish")) {
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->accessibleName() == QLatin1String("Finish")) {
                    button->click();
                    seen[QStringLiteral("finishPressed")] = true;
                }
            }
        }
        if (answer.value(QStringLiteral("button")).toString() == QLatin1String("ok")) {
            if (ok)
                ok->click();
        } else if (cancel) {
            cancel->click();
        }
        // A dialog that refused OK stays open: it is recorded as it was left.
        seen[QStringLiteral("stayedOpen")] = dialog.isVisible();
        // Closed as accepted (its keys, or the OK button).
        seen[QStringLiteral("accepted")] = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        // "closeIfOpen": a wizard that refused Finish is then closed with its Cancel
        // button, as the user gives up.
        if (dialog.isVisible() && answer.value(QStringLiteral("closeIfOpen")).toBool()) {
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->accessibleName() == QLatin1String("Cancel") && button->isVisible()) {
                    button->click();
                    break;
                }
            }
            if (dialog.isVisible())
                dialog.reject();
            seen[QStringLiteral("closed")] = !dialog.isVisible();
        }
        m_dialogs.append(seen);
    }

    IDocManager *Manager() const { return m_pApp->GetDocManager(); }

    IDocument *Doc(const QJsonObject &step) const
    {
        const auto found = m_docs.find(step.value(QStringLiteral("doc")).toString());
        return found == m_docs.end() ? nullptr : found->second;
    }

    void Keep(const QString &name, IDocument *document)
    {
        if (!document || name.isEmpty())
            return;
        m_docs[name] = document;
        document->sigDocDestroy.connect([this, name](IDocument *gone) {
            Trace(QStringLiteral("event sigDocDestroy ") + name);
            const auto found = m_docs.find(name);
            if (found != m_docs.end() && found->second == gone)
                m_docs.erase(found);
        });
    }

    QJsonArray GroupTabs(const char *objectName) const
    {
        QJsonArray tabs;
        QWidget *area = m_pApp->GetMainFrame()->GetDocumentsArea();
        auto *group = area ? area->findChild<QTabWidget *>(QLatin1String(objectName)) : nullptr;
        if (!group || !group->isVisible())
            return tabs;
        for (int index = 0; index < group->count(); ++index)
            tabs.append(group->tabText(index) + (index == group->currentIndex() ? QStringLiteral(" (current)") : QString()));
        return tabs;
    }

    QJsonObject State() const
    {
        QJsonObject state;
        QJsonArray documents;
        for (const std::wstring &title : Manager()->GetDocumentTitles()) {
            QJsonObject document;
            IDocument *doc = Manager()->FindDocument(title);
            document[QStringLiteral("title")] = QString::fromStdWString(title);
            document[QStringLiteral("name")] = QString::fromStdWString(doc->GetPathName());
            document[QStringLiteral("modified")] = doc->IsModified();
            if (auto *standard = dynamic_cast<IStandartDocument *>(doc)) {
                if (TE::Encoding::IEnc *encoding = standard->GetEncSys())
                    document[QStringLiteral("encoding")] = encoding->GetName();
                document[QStringLiteral("remote")] = QString::fromStdWString(standard->GetRemoteName());
            }
            documents.append(document);
        }
        state[QStringLiteral("documents")] = documents;
        try {
            state[QStringLiteral("active")] = QString::fromStdWString(Manager()->GetActiveDocument()->GetPathName());
        } catch (const std::exception &) {
            state[QStringLiteral("active")] = QString();
        }
        state[QStringLiteral("group1")] = GroupTabs("DocumentsGroup1");
        state[QStringLiteral("group2")] = GroupTabs("DocumentsGroup2");
        state[QStringLiteral("second")] = int(m_pApp->GetMainFrame()->GetSecondGroupFrames().size());
        QJsonArray widths;
        for (const char *name : {"DocumentsGroup1", "DocumentsGroup2"}) {
            auto *group = m_pApp->GetMainFrame()->GetDocumentsArea()->findChild<QTabWidget *>(QLatin1String(name));
            widths.append(group && group->isVisible() ? group->width() : 0);
        }
        state[QStringLiteral("widths")] = widths;
        return state;
    }

    // The main window: title, size, full screen, the status bar and the shown toolbars.
    QJsonObject WindowState() const
    {
        QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
        QJsonObject state;
        state[QStringLiteral("title")] = window->windowTitle();
        state[QStringLiteral("platform")] = QGuiApplication::platformName();
        state[QStringLiteral("width")] = window->width();
        state[QStringLiteral("height")] = window->height();
        state[QStringLiteral("x")] = window->x();
        state[QStringLiteral("y")] = window->y();
        state[QStringLiteral("fullScreen")] = window->isFullScreen();
        state[QStringLiteral("maximized")] = window->isMaximized();
        state[QStringLiteral("statusBar")] = window->statusBar() && !window->statusBar()->isHidden();
        // The status bar's labels in the order they were made: the message, then those
        // describing the active editor.
        QJsonArray labels;
        if (QStatusBar *bar = window->statusBar()) {
            for (QLabel *label : bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                labels.append(label->text());
        }
        state[QStringLiteral("statusLabels")] = labels;
        // The window's own toolbars; a docking bar's toolbar goes with its bar.
        QJsonArray shown;
        for (QToolBar *toolBar : window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!toolBar->isHidden())
                shown.append(toolBar->objectName());
        }
        state[QStringLiteral("toolbars")] = shown;
        return state;
    }

    QAction *MenuAction(const QString &menu, const QString &text) const
    {
        QMenuBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->menuBar();
        for (QAction *top : bar->actions()) {
            if (!top->menu() || plainText(top->text()) != menu)
                continue;
            for (QAction *action : top->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }

    // The entry at the end of a path of menu texts from the menu bar down (mnemonics
    // ignored); null when a step of it is missing.
    QAction *MenuPathAction(const QStringList &path) const
    {
        if (path.isEmpty())
            return nullptr;
        QList<QAction *> entries = m_pApp->GetMainFrame()->GetMainWindow()->menuBar()->actions();
        QAction *found = nullptr;
        for (const QString &text : path) {
            found = nullptr;
            for (QAction *entry : entries) {
                if (!entry->isSeparator() && plainText(entry->text()) == plainText(text)) {
                    found = entry;
                    break;
                }
            }
            if (!found)
                return nullptr;
            if (found->menu()) {
                // A menu fills some entries as it opens.
                emit found->menu()->aboutToShow();
                entries = found->menu()->actions();
            } else {
                entries.clear();
            }
        }
        return found;
    }

    // The entries of a sub-menu of a top-level menu ("sub" of a "menu" step).
    QList<QAction *> SubMenuActions(const QString &menu, const QString &sub) const
    {
        QMenuBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->menuBar();
        for (QAction *top : bar->actions()) {
            if (!top->menu() || plainText(top->text()) != menu)
                continue;
            for (QAction *action : top->menu()->actions()) {
                if (action->menu() && action->text() == sub)
                    return action->menu()->actions();
            }
        }
        return {};
    }

    QListWidget *OpenList() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *list = qobject_cast<QListWidget *>(widget);
            if (list && list->isVisible()
                && (list->objectName() == QLatin1String("DocumentsList")
                    || list->objectName() == QLatin1String("CommonDocumentsList")))
                return list;
        }
        return nullptr;
    }

    // The lines of the active view that carry a mark of the line tracker, by colour.
    QJsonObject TrackerMarks() const
    {
        QJsonObject marks;
        TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        auto *view = dynamic_cast<QWidget *>(edit->GetWnd());
        const QImage image = view->grab().toImage();
        const int lineHeight = edit->GetFontMetrics()->GetCellSize().height();
        const int textLeft = edit->GetScreenItems()->GetTextArea().left();
        const int top = edit->GetScreenItems()->GetTextArea().top();
        QJsonArray yellow;
        QJsonArray green;
        for (int line = 0; line < edit->GetDocBuffer()->GetLinesCount(); ++line) {
            const int y = top + line * lineHeight + lineHeight / 2;
            if (y >= image.height())
                break;
            bool isYellow = false;
            bool isGreen = false;
            for (int x = 0; x < textLeft && x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                isYellow = isYellow || color == QColor(255, 242, 0);
                isGreen = isGreen || color == QColor(0, 255, 0);
            }
            if (isYellow)
                yellow.append(line);
            if (isGreen)
                green.append(line);
        }
        marks[QStringLiteral("yellow")] = yellow;
        marks[QStringLiteral("green")] = green;
        return marks;
    }

    // Once the modal dialog runs: reports its title and spin-box values and the stored
    // "Variables" values named in "read" before and after it is closed with "button"
    // ("accept" or "reject"), after the edit "setSpin" asks for.
    void CloseModalSoon(const QJsonObject &modal)
    {
        // "afterMs": how long the user looks at the dialog first.
        QTimer::singleShot(modal.value(QStringLiteral("afterMs")).toInt(0), qApp, [this, modal] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QJsonObject report;
            report[QStringLiteral("title")] = dialog ? dialog->windowTitle() : QString();
            auto readStored = [this, &modal] {
                QJsonObject values;
                for (const QJsonValue &name : modal.value(QStringLiteral("read")).toArray()) {
                    values[name.toString()] = QString::fromStdWString(m_pApp->GetRegistryManager()->GetValue(
                        L"Variables", name.toString().toStdWString()));
                }
                return values;
            };
            report[QStringLiteral("before")] = readStored();
            if (dialog) {
                QJsonArray spins;
                for (QSpinBox *spin : dialog->findChildren<QSpinBox *>())
                    spins.append(spin->value());
                report[QStringLiteral("spins")] = spins;
                QJsonArray checks;
                for (QAbstractButton *check : dialog->findChildren<QCheckBox *>())
                    checks.append(check->text());
                report[QStringLiteral("checks")] = checks;
                // "setSpin" {"from", "to"}: the user types a new number into a spin box.
                const QJsonObject setSpin = modal.value(QStringLiteral("setSpin")).toObject();
                for (QSpinBox *spin : dialog->findChildren<QSpinBox *>()) {
                    if (!setSpin.isEmpty() && spin->value() == setSpin.value(QStringLiteral("from")).toInt()) {
                        spin->setValue(setSpin.value(QStringLiteral("to")).toInt());
                        break;
                    }
                }
                // "page": the page the user opens in the tree; "scheme": the colour scheme
                // picked on the colour page.
                if (modal.contains(QStringLiteral("page"))) {
                    if (auto *tree = dialog->findChild<QTreeWidget *>()) {
                        const QList<QTreeWidgetItem *> items = tree->findItems(
                            modal.value(QStringLiteral("page")).toString(), Qt::MatchExactly | Qt::MatchRecursive);
                        report[QStringLiteral("pageFound")] = !items.isEmpty();
                        if (!items.isEmpty())
                            tree->setCurrentItem(items.first());
                    }
                }
                // "setSpins" [{"from", "to"}]: on the page opened, the user types new numbers
                // over those shown, each into the first spin box showing "from".
                for (const QJsonValue &value : modal.value(QStringLiteral("setSpins")).toArray()) {
                    QCoreApplication::processEvents();
                    const QJsonObject change = value.toObject();
                    for (QSpinBox *spin : dialog->findChildren<QSpinBox *>()) {
                        if (spin->isVisibleTo(dialog) && spin->value() == change.value(QStringLiteral("from")).toInt()) {
                            spin->setValue(change.value(QStringLiteral("to")).toInt());
                            break;
                        }
                    }
                }
                // The snippets page: its groups and the item that is current.
                if (auto *snippets = dialog->findChild<QTreeWidget *>(QStringLiteral("CSnippetTree"))) {
                    QJsonArray groups;
                    for (int i = 0; i < snippets->topLevelItemCount(); ++i)
                        groups.append(snippets->topLevelItem(i)->text(0));
                    report[QStringLiteral("snippetGroups")] = groups;
                    report[QStringLiteral("snippetCurrent")] = snippets->currentItem() ? snippets->currentItem()->text(0) : QString();
                    report[QStringLiteral("snippetShown")] = snippets->isVisibleTo(dialog);
                    // With "snippetCreate": first every snippet listed, as [group, name,
                    // text], each selected in turn, its text as the code box shows it.
                    auto *code = dialog->findChild<QPlainTextEdit *>(QStringLiteral("CSnippetCodeEdit"));
                    QJsonArray listed;
                    const bool making = modal.contains(QStringLiteral("snippetCreate"));
                    for (int i = 0; making && i < snippets->topLevelItemCount(); ++i) {
                        QTreeWidgetItem *group = snippets->topLevelItem(i);
                        for (int j = 0; j < group->childCount(); ++j) {
                            snippets->setCurrentItem(group->child(j));
                            listed.append(QJsonArray{group->text(0), group->child(j)->text(0),
                                                     code ? code->toPlainText() : QString()});
                        }
                    }
                    if (making)
                        report[QStringLiteral("snippetItems")] = listed;
                    // Then for each of "snippetCreate" [{group, name, text}]: the user presses
                    // "Create" in the group, names the new snippet and pastes its text into
                    // the code box.
                    for (const QJsonValue &value : modal.value(QStringLiteral("snippetCreate")).toArray()) {
                        const QJsonObject made = value.toObject();
                        const QList<QTreeWidgetItem *> groups
                            = snippets->findItems(made.value(QStringLiteral("group")).toString(), Qt::MatchExactly);
                        if (groups.isEmpty() || !code)
                            continue;
                        snippets->setCurrentItem(groups.first());
                        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                            if (button->text() == QLatin1String("Create") && button->isVisibleTo(dialog))
                                button->click();
                        }
                        if (QTreeWidgetItem *item = snippets->currentItem())
                            item->setText(0, made.value(QStringLiteral("name")).toString());
                        code->setFocus();
                        code->insertPlainText(made.value(QStringLiteral("text")).toString());
                        // Then a click back into the tree: the code box loses the focus.
                        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                        QCoreApplication::sendEvent(code, &out);
                        snippets->setFocus(Qt::MouseFocusReason);
                    }
                }
                // "checks" {text: state}: the user ticks or unticks the check boxes of the
                // page shown; what the page showed first is reported.
                if (modal.contains(QStringLiteral("checks"))) {
                    QCoreApplication::processEvents();
                    QJsonObject shown;
                    const QJsonObject checks = modal.value(QStringLiteral("checks")).toObject();
                    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
                        if (!box->isVisibleTo(dialog))
                            continue;
                        shown[box->text()] = box->isChecked();
                        if (checks.contains(box->text()) && box->isChecked() != checks.value(box->text()).toBool())
                            box->click();
                    }
                    report[QStringLiteral("checkBoxes")] = shown;

                }
                // The colour page's schemes and the one selected when it showed; "scheme"
                // picks another.
                for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                    if (QLatin1String(combo->metaObject()->className()) != QLatin1String("TE::SDK::CSchemeCombo"))
                        continue;
                    QStringList schemes;
                    for (int i = 0; i < combo->count(); ++i)
                        schemes << combo->itemText(i);
                    report[QStringLiteral("schemes")] = QJsonArray::fromStringList(schemes);
                    report[QStringLiteral("schemeSelected")] = combo->currentText();
                    if (modal.contains(QStringLiteral("scheme")))
                        combo->setCurrentText(modal.value(QStringLiteral("scheme")).toString());
                }
                // "group": the colour group shown; "backColor": the entry picked in the
                // enabled background combo; "saveAs": the colour page's "Save As..." clicked
                // (its name dialog is answered from "dialogs").
                auto comboOf = [dialog](const char *className, bool enabledOnly) -> QComboBox * {
                    QComboBox *found = nullptr;
                    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                        if (QLatin1String(combo->metaObject()->className()) == QLatin1String(className)
                            && (!enabledOnly || combo->isEnabled()))
                            found = combo;
                    }
                    return found;
                };
                // "pickItem": the user picks that entry in the list combo of the page
                // shown that offers it.
                if (modal.contains(QStringLiteral("pickItem"))) {
                    const QString item = modal.value(QStringLiteral("pickItem")).toString();
                    bool picked = false;
                    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                        if (QLatin1String(combo->metaObject()->className()) != QLatin1String("TE::SDK::CPFCombo")
                            || !combo->isVisibleTo(dialog) || combo->findText(item) < 0)
                            continue;
                        combo->setCurrentIndex(combo->findText(item));
                        picked = true;
                        break;
                    }
                    report[QStringLiteral("itemPicked")] = picked;
                }
                if (modal.contains(QStringLiteral("group"))) {
                    if (QComboBox *groups = comboOf("TE::SDK::CGroupCombo", false))
                        groups->setCurrentText(modal.value(QStringLiteral("group")).toString());
                }
                // "item": the display item the user selects in the group's list;
                // "foreColor": the entry picked in the enabled fore colour combo beside
                // that list.
                QWidget *itemsPage = nullptr;
                if (modal.contains(QStringLiteral("item"))) {
                    for (QListWidget *list : dialog->findChildren<QListWidget *>()) {
                        if (QLatin1String(list->metaObject()->className()) != QLatin1String("TE::SDK::CVarsListBox"))
                            continue;
                        const QList<QListWidgetItem *> found
                            = list->findItems(modal.value(QStringLiteral("item")).toString(), Qt::MatchExactly);
                        if (!found.isEmpty()) {
                            // As the user clicks it.
                            list->scrollToItem(found.front());
                            list->setCurrentItem(found.front());
                            if (list->isVisible())
                                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                                  list->visualItemRect(found.front()).center());
                            else
                                emit list->itemClicked(found.front());
                            itemsPage = list->parentWidget();
                        }
                    }
                    report[QStringLiteral("itemSelected")] = itemsPage != nullptr;
                }
                if (modal.contains(QStringLiteral("foreColor"))) {
                    QComboBox *fore = nullptr;
                    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                        if (!fore && QLatin1String(combo->metaObject()->className()) == QLatin1String("TE::SDK::CPFColorCombo")
                            && combo->isEnabled() && (!itemsPage || combo->parentWidget() == itemsPage))
                            fore = combo;
                    }
                    const int index = fore ? fore->findText(modal.value(QStringLiteral("foreColor")).toString()) : -1;
                    report[QStringLiteral("foreColorPicked")] = index >= 0;
                    if (index >= 0)
                        fore->setCurrentIndex(index);
                }
                if (modal.contains(QStringLiteral("backColor"))) {
                    QComboBox *colors = comboOf("TE::SDK::CPFColorCombo", true);
                    const int index = colors ? colors->findText(modal.value(QStringLiteral("backColor")).toString()) : -1;
                    report[QStringLiteral("colorPicked")] = index >= 0;
                    if (index >= 0)
                        colors->setCurrentIndex(index);
                }
                // "import": the zip the user picks after pressing "Import" on the visual
                // styles page; the page's list is reported afterwards.
                if (modal.contains(QStringLiteral("import"))) {
                    const QString zip = modal.value(QStringLiteral("import")).toString();
                    TE::Base::SetChooserAnswerer(
                        [zip](TE::Base::ChooserKind, const QString &, const QString &) { return zip; });
                    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                        if (button->text() == QLatin1String("Import") && !button->isHidden()) {
                            button->click();
                            break;
                        }
                    }
                    TE::Base::SetChooserAnswerer({});
                    QJsonArray styles;
                    for (QListWidget *list : dialog->findChildren<QListWidget *>()) {
                        if (list->isHidden())
                            continue;
                        for (int i = 0; i < list->count(); ++i)
                            styles.append(list->item(i)->text());
                    }
                    report[QStringLiteral("styles")] = styles;
                }
                // "hotkeyOf": the row of that command on the hotkeys page, as the groups
                // above it and its own text ("hotkeyPath"), and the hotkey shown once the
                // user selects it ("hotkeyShown").
                if (modal.contains(QStringLiteral("hotkeyOf"))) {
                    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("HotkeyTree"));
                    const QList<QTreeWidgetItem *> items = tree ? tree->findItems(
                        modal.value(QStringLiteral("hotkeyOf")).toString(), Qt::MatchExactly | Qt::MatchRecursive)
                                                                : QList<QTreeWidgetItem *>();
                    QJsonArray path;
                    for (QTreeWidgetItem *up = items.value(0); up; up = up->parent())
                        path.prepend(up->text(0));
                    report[QStringLiteral("hotkeyPath")] = path;
                    report[QStringLiteral("hotkeyRows")] = items.size();
                    if (!items.isEmpty())
                        tree->setCurrentItem(items.first());
                    if (auto *current = dialog->findChild<QLineEdit *>(QStringLiteral("CurrentHotkey")))
                        report[QStringLiteral("hotkeyShown")] = current->text();
                }
                // "hotkey" {"command", "keys"}: on the hotkeys page the user selects the
                // command, types the keys into the capture field and presses "Assign".
                if (modal.contains(QStringLiteral("hotkey"))) {
                    const QJsonObject hotkey = modal.value(QStringLiteral("hotkey")).toObject();
                    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("HotkeyTree"));
                    const QList<QTreeWidgetItem *> items = tree ? tree->findItems(
                        hotkey.value(QStringLiteral("command")).toString(), Qt::MatchExactly | Qt::MatchRecursive)
                                                                : QList<QTreeWidgetItem *>();
                    report[QStringLiteral("commandFound")] = !items.isEmpty();
                    if (!items.isEmpty())
                        tree->setCurrentItem(items.first());
                    if (auto *capture = dialog->findChild<QKeySequenceEdit *>())
                        capture->setKeySequence(QKeySequence(hotkey.value(QStringLiteral("keys")).toString()));
                    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                        if (button->text() == QLatin1String("Assign")) {
                            button->click();
                            break;
                        }
                    }
                    if (auto *current = dialog->findChild<QLineEdit *>(QStringLiteral("CurrentHotkey")))
                        report[QStringLiteral("current")] = current->text();
                }
                if (modal.value(QStringLiteral("saveAs")).toBool()) {
                    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                        if (button->text() == QLatin1String("Save As...")) {
                            button->click();
                            break;
                        }
                    }
                }
                // The Plugins Manager: "plugins" {part name: state} ticks or unticks the
                // parts' boxes; every row is reported as it was shown, [name, ticked].
                if (auto *table = dialog->findChild<QTableWidget *>()) {
                    const QJsonObject wanted = modal.value(QStringLiteral("plugins")).toObject();
                    QJsonArray rows;
                    for (int row = 0; row < table->rowCount(); ++row) {
                        const QString name = table->item(row, 1) ? table->item(row, 1)->text() : QString();
                        QWidget *cell = table->cellWidget(row, 0);
                        auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr;
                        rows.append(QJsonArray{name, box && box->isChecked()});
                        if (box && wanted.contains(name) && box->isChecked() != wanted.value(name).toBool())
                            box->click();
                    }
                    report[QStringLiteral("pluginRows")] = rows;
                }
                // "ok": the dialog's OK button is pressed, as the user does.
                QAbstractButton *ok = nullptr;
                if (auto *box = dialog->findChild<QDialogButtonBox *>()) {
                    for (QAbstractButton *button : box->buttons()) {
                        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                            ok = button;
                    }
                }
                if (modal.value(QStringLiteral("button")).toString() == QLatin1String("ok") && ok)
                    ok->click();
                else if (modal.value(QStringLiteral("button")).toString() == QLatin1String("accept"))
                    dialog->accept();
                else
                    dialog->reject();
            }
            report[QStringLiteral("after")] = readStored();
            m_modal = report;
        });
    }

    // An item of the "Project" bar renamed in place as the user does it: a click selects
    // it, a right-click on it opens the bar's context menu (its entries are reported) and
    // "Rename" is chosen; "name" is typed into the editor that opened, and Return ends
    // the edit.
    static void RenameInBrowser(QTreeWidget *tree, const QString &text, const QJsonObject &step, QJsonObject &result)
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        result[QStringLiteral("renameFound")] = !found.isEmpty();
        if (found.isEmpty())
            return;
        tree->scrollToItem(found.first());
        const QPoint at = tree->visualItemRect(found.first()).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        Settle();
        QJsonArray entries;
        bool done = false;
        QTimer::singleShot(100, qApp, [&entries, &done] {
            done = true;
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!action->isSeparator() && action->text() == QLatin1String("Rename"))
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &event);
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        result[QStringLiteral("menu")] = entries;
        Settle();
        QLineEdit *editor = nullptr;
        for (QLineEdit *each : tree->viewport()->findChildren<QLineEdit *>()) {
            if (each->isVisible())
                editor = each;
        }
        result[QStringLiteral("editing")] = editor != nullptr;
        if (!editor)
            return;
        result[QStringLiteral("editorText")] = editor->text();
        result[QStringLiteral("editorSelected")] = editor->selectedText();
        QTest::keyClicks(editor, step.value(QStringLiteral("name")).toString());
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }

    // What CloseModalSoon saw of the last modal dialog.
    QJsonObject m_modal;

    // The output window of the "Search Result" bar.
    IOutputWnd *SearchResultWindow() const
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *window = dynamic_cast<IOutputWnd *>(widget);
            if (!window)
                continue;
            for (QWidget *up = widget; up; up = up->parentWidget()) {
                if (up->windowTitle() == QLatin1String("Search Result")
                    || up->objectName() == QLatin1String("Search Result"))
                    return window;
            }
        }
        return nullptr;
    }

    // The active document's title and the caret and anchor of its editing view.
    void ActiveCaret(QJsonObject &result) const
    {
        try {
            IDocument *document = m_pApp->GetDocManager()->GetActiveDocument();
            result[QStringLiteral("active")] = QString::fromStdWString(document->GetTitle());
            auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
            if (view && view->GetViewEdit()) {
                TE::Editor::ICaret *caret = view->GetViewEdit()->GetPositioning()->GetCaret();
                const TE::CTextPoint at = caret->GetDocCaret();
                const TE::CTextPoint anchor = caret->GetDocAnchor();
                result[QStringLiteral("caret")] = QJsonArray{at.x, at.y};
                result[QStringLiteral("anchor")] = QJsonArray{anchor.x, anchor.y};
            }
        } catch (const std::exception &error) {
            result[QStringLiteral("error")] = QString::fromUtf8(error.what());
        }
    }

    QJsonObject RunStep(const QJsonObject &step)
    {
        const QString op = step.value(QStringLiteral("op")).toString();
        const std::wstring path = step.value(QStringLiteral("path")).toString().toStdWString();
        QJsonObject result;
        if (op == QLatin1String("open") || op == QLatin1String("openFile") || op == QLatin1String("new")) {
            IDocument *document = nullptr;
            // "encoding" names the encoding to read the file in; without it the program decides.
            const QString encodingName = step.value(QStringLiteral("encoding")).toString();
            TE::Encoding::IEnc *encoding
                = encodingName.isEmpty() ? nullptr : m_pApp->GetEncoding()->FindByName(encodingName);
            if (op == QLatin1String("open"))
                document = Manager()->OpenDocument(path, encoding, step.value(QStringLiteral("flag")).toInt(1));
            else if (op == QLatin1String("openFile"))
                document = Manager()->OpenFile(path, nullptr);
            else
                document = Manager()->CreateNewDocument(0);
            result[QStringLiteral("ok")] = document != nullptr;
            if (document) {
                const auto known = m_docs.find(step.value(QStringLiteral("as")).toString());
                result[QStringLiteral("title")] = QString::fromStdWString(document->GetTitle());
                result[QStringLiteral("same")] = known != m_docs.end() && known->second == document;
                if (auto *standard = dynamic_cast<IStandartDocument *>(document)) {
                    result[QStringLiteral("readOnly")] = standard->GetBuffer()->IsReadOnly() != 0;
                    result[QStringLiteral("text")] = QString::fromStdWString(standard->GetBuffer()->GetWholeText(L"\n"));
                }
                Keep(step.value(QStringLiteral("as")).toString(), document);
            }
            result[QStringLiteral("count")] = Manager()->GetDocumentCount();
        } else if (op == QLatin1String("find")) {
            try {
                IDocument *document = Manager()->FindDocument(path);
                result[QStringLiteral("found")] = QString::fromStdWString(document->GetTitle());
            } catch (const std::exception &error) {
                result[QStringLiteral("error")] = QString::fromUtf8(error.what());
            }
        } else if (op == QLatin1String("insert") || op == QLatin1String("setLine")) {
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
            const int line = step.value(QStringLiteral("line")).toInt();
            const std::wstring text = step.value(QStringLiteral("text")).toString().toStdWString();
            if (op == QLatin1String("setLine")) {
                buffer->RemoveText(TE::CTextPoint(0, line), TE::CTextPoint(buffer->GetLineLength(line), line));
                buffer->InsertText(TE::CTextPoint(0, line), text);
            } else {
                buffer->InsertText(TE::CTextPoint(step.value(QStringLiteral("column")).toInt(), line), text);
            }
            result[QStringLiteral("modified")] = document->IsModified();
            result[QStringLiteral("name")] = QString::fromStdWString(document->GetPathName());
        } else if (op == QLatin1String("save")) {
            IDocument *document = Doc(step);
            result[QStringLiteral("result")] = document->Save();
            result[QStringLiteral("modified")] = document->IsModified();
            result[QStringLiteral("name")] = QString::fromStdWString(document->GetPathName());
        } else if (op == QLatin1String("close")) {
            CloseSessionPtr session = Manager()->CreateCloseSession();
            for (const QJsonValue &name : step.value(QStringLiteral("docs")).toArray()) {
                const auto found = m_docs.find(name.toString());
                if (found != m_docs.end())
                    session->AddDocument(found->second);
            }
            result[QStringLiteral("result")] = session->Close();
            session->ReservedCall();
        } else if (op == QLatin1String("readOnly")) {
            // The document's buffer refuses edits ("value" 0 allows them again).
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            result[QStringLiteral("found")] = document != nullptr;
            if (document)
                document->GetBuffer()->SetReadOnly(step.value(QStringLiteral("value")).toInt(1));
        } else if (op == QLatin1String("keepOpen")) {
            // As a project keeps its files: closing the window only hides the document.
            Doc(step)->SetState(1);
        } else if (op == QLatin1String("closeWindow")) {
            // The user closes the main window: the frame decides whether it may close.
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            result[QStringLiteral("result")] = window->close();
            result[QStringLiteral("visible")] = window->isVisible();
        } else if (op == QLatin1String("setRemote")) {
            dynamic_cast<IStandartDocument *>(Doc(step))->SetRemoteName(
                step.value(QStringLiteral("remote")).toString().toStdWString());
        } else if (op == QLatin1String("rename")) {
            result[QStringLiteral("result")] = Doc(step)->Rename(path);
        } else if (op == QLatin1String("findAll") || op == QLatin1String("replaceAll")) {
            // Find all or replace all through the find component; the lines of the
            // "Search Result" window once the search has ended.
            auto engine = m_pApp->GetComponentAs<IFindEngine>(L"CFindReplCmp");
            const std::wstring find = step.value(QStringLiteral("find")).toString().toStdWString();
            const int flags = step.value(QStringLiteral("flags")).toInt();
            const int scope = step.value(QStringLiteral("scope")).toInt();
            const std::wstring lookIn = step.value(QStringLiteral("lookIn")).toString().toStdWString();
            const std::wstring masks = step.value(QStringLiteral("masks")).toString().toStdWString();
            // "watchMs": a timer ticks every 5 ms from before the search until so long after
            // it, and the longest time between two ticks is reported ("longestGap").
            const int watchMs = step.value(QStringLiteral("watchMs")).toInt(0);
            QElapsedTimer clock;
            qint64 lastTick = 0;
            qint64 longestGap = 0;
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&]() {
                const qint64 now = clock.elapsed();
                longestGap = std::max(longestGap, now - lastTick);
                lastTick = now;
            });
            if (watchMs > 0) {
                clock.start();
                ticker.start();
                while (clock.elapsed() < 50)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            if (op == QLatin1String("findAll")) {
                result[QStringLiteral("started")] = engine->FindAll(find, flags, scope, lookIn, masks);
                engine->WaitFindAll();
            } else {
                const qint64 before = clock.isValid() ? clock.elapsed() : 0;
                result[QStringLiteral("replaced")] = engine->ReplaceAll(
                    find, step.value(QStringLiteral("replace")).toString().toStdWString(), flags, scope, lookIn,
                    masks);
                if (clock.isValid())
                    result[QStringLiteral("callMs")] = double(clock.elapsed() - before);
            }
            if (watchMs > 0) {
                const qint64 until = clock.elapsed() + watchMs;
                while (clock.elapsed() < until)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                ticker.stop();
                result[QStringLiteral("longestGap")] = double(longestGap);
            }
            // The worker's lines arrive through the event queue.
            for (int round = 0; round < 20; ++round)
                QCoreApplication::processEvents();
            QJsonArray lines;
            if (IOutputWnd *window = SearchResultWindow()) {
                for (int line = 0; line < window->GetLineCount(); ++line)
                    lines.append(QString::fromStdWString(window->GetLineText(line)));
            }
            result[QStringLiteral("lines")] = lines;
        } else if (op == QLatin1String("findAllLive")) {
            // Find all as the user lives it: the event loop runs while the results arrive, and
            // a timer's round trips are counted with the lines the window shows at each.
            auto engine = m_pApp->GetComponentAs<IFindEngine>(L"CFindReplCmp");
            IOutputWnd *window = SearchResultWindow();
            QElapsedTimer clock;
            clock.start();
            result[QStringLiteral("started")] = engine->FindAll(
                step.value(QStringLiteral("find")).toString().toStdWString(), step.value(QStringLiteral("flags")).toInt(),
                step.value(QStringLiteral("scope")).toInt(), step.value(QStringLiteral("lookIn")).toString().toStdWString(),
                step.value(QStringLiteral("masks")).toString().toStdWString());
            int ticks = 0;
            QJsonArray countsSeen; // the window's line counts at round trips while lines arrived
            qint64 lastTick = 0;
            qint64 longestGap = 0; // the longest time between two round trips
            QTimer timer;
            timer.setInterval(1);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                ++ticks;
                longestGap = std::max(longestGap, clock.elapsed() - lastTick);
                lastTick = clock.elapsed();
                if (window && (engine->IsFindAllRunning() || engine->IsOutputPending())) {
                    const int count = window->GetLineCount();
                    if (countsSeen.isEmpty() || countsSeen.last().toInt() != count)
                        countsSeen.append(count);
                }
            });
            timer.start();
            QEventLoop loop;
            while ((engine->IsFindAllRunning() || engine->IsOutputPending()) && clock.elapsed() < 600000)
                loop.processEvents(QEventLoop::AllEvents, 50);
            timer.stop();
            result[QStringLiteral("elapsedMs")] = static_cast<double>(clock.elapsed());
            result[QStringLiteral("ticks")] = ticks;
            result[QStringLiteral("countsSeen")] = countsSeen;
            result[QStringLiteral("longestGap")] = double(longestGap);
            QJsonArray first, last;
            const int count = window ? window->GetLineCount() : 0;
            for (int line = 0; line < std::min(count, 3); ++line)
                first.append(QString::fromStdWString(window->GetLineText(line)));
            for (int line = std::max(0, count - 3); line < count; ++line)
                last.append(QString::fromStdWString(window->GetLineText(line)));
            result[QStringLiteral("lineCount")] = count;
            result[QStringLiteral("first")] = first;
            result[QStringLiteral("last")] = last;
            // The program's peak resident memory so far.
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmHWM:"))
                        result[QStringLiteral("peakKb")] = line.mid(6).simplified().split(' ').value(0).toDouble();
                }
            }
        } else if (op == QLatin1String("findNext") || op == QLatin1String("replaceNext")) {
            // Find (or replace) next or previous in the active view, as the search commands do.
            auto engine = m_pApp->GetComponentAs<IFindEngine>(L"CFindReplCmp");
            const std::wstring find = step.value(QStringLiteral("find")).toString().toStdWString();
            const int flags = step.value(QStringLiteral("flags")).toInt();
            const bool backwards = step.value(QStringLiteral("backwards")).toBool();
            if (op == QLatin1String("findNext"))
                engine->FindNextOrPrevious(find, flags, backwards);
            else
                engine->ReplaceNextOrPrevious(
                    find, step.value(QStringLiteral("replace")).toString().toStdWString(), flags, backwards);
            ActiveCaret(result);
        } else if (op == QLatin1String("goToResult")) {
            // As a double-click on a line of the "Search Result" window.
            IOutputWnd *window = SearchResultWindow();
            result[QStringLiteral("window")] = window != nullptr;
            if (window)
                window->sigLineDoubleClicked(window, step.value(QStringLiteral("line")).toInt());
            QCoreApplication::processEvents();
            ActiveCaret(result);
        } else if (op == QLatin1String("activeCaret")) {
            ActiveCaret(result);
        } else if (op == QLatin1String("parserEvents")) {
            result[QStringLiteral("events")] = m_parserEvents;
            // The factory each project file passed for the plug-ins was read with.
            result[QStringLiteral("factories")] = m_passFactories;
        } else if (op == QLatin1String("waitReady")) {
            // The parser's ready notification after the project's first parse.
            QElapsedTimer waited;
            waited.start();
            while (!m_bParserReady && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(30000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            result[QStringLiteral("ready")] = m_bParserReady;
            m_bParserReady = false;
        } else if (op == QLatin1String("symbols")) {
            // The PHP symbol store's symbols of a kind, and the workspace tree's rows.
            auto parser = Parser();
            TE::SyntaxParser::ISynRegion *kind = SymbolKind(step.value(QStringLiteral("kind")).toString());
            QStringList names;
            for (const auto &symbol : parser->GetPhpServices()->GetSymbolStore(0)->GetSymbolsOfKind(kind)) {
                QString name = QString::fromStdWString(symbol->GetName());
                if (const TE::SyntaxParser::IGRClassInfo *info = symbol->GetClassInfo()) {
                    QStringList parents;
                    for (const std::wstring &parent : info->GetParents())
                        parents << QString::fromStdWString(parent);
                    if (!parents.isEmpty())
                        name += QStringLiteral(" : ") + parents.join(QLatin1Char(','));
                }
                names << name;
            }
            names.sort();
            result[QStringLiteral("names")] = QJsonArray::fromStringList(names);
            QStringList rows;
            TE::SyntaxParser::ISymbolTree *tree = parser->GetSymbolStore()->GetWorkspaceTree(0);
            std::function<void(const TE::SyntaxParser::GRSymbolPtr &, const QString &)> gather
                = [&](const TE::SyntaxParser::GRSymbolPtr &symbol, const QString &prefix) {
                      const QString name = prefix.isEmpty() ? QString::fromStdWString(symbol->GetName())
                                                            : prefix + QStringLiteral("::")
                                                                  + QString::fromStdWString(symbol->GetName());
                      for (const auto &place : symbol->GetPlaces())
                          rows << QStringLiteral("%1 %2:%3").arg(name, QFileInfo(QString::fromStdWString(place.file)).fileName()).arg(place.startLine + 1);
                      for (const auto &child : tree->GetChildren(symbol))
                          gather(child, name);
                  };
            for (const auto &symbol : tree->GetTopSymbols())
                gather(symbol, QString());
            result[QStringLiteral("rows")] = QJsonArray::fromStringList(rows);
        } else if (op == QLatin1String("symbolTable")) {
            // Every entry of symbol table 0: file, region kind, qualified name, line from 1.
            QStringList entries;
            TE::SyntaxParser::ISymbolTable *table = Parser()->GetSymbolStore()->GetTable(0);
            for (const auto &entry : table->GetSymbolsOfKind(nullptr)) {
                const TE::SyntaxParser::SSymbolRange place = entry->GetPlace();
                entries << QStringLiteral("%1\t%2\t%3\t%4")
                               .arg(QString::fromStdWString(place.file),
                                    entry->GetKind() ? QString::fromStdWString(entry->GetKind()->GetName()) : QString(),
                                    QString::fromStdWString(entry->GetName()))
                               .arg(place.startLine + 1);
            }
            result[QStringLiteral("entries")] = QJsonArray::fromStringList(entries);
        } else if (op == QLatin1String("goToDeclaration")) {
            Parser()->GoToDeclaration(step.value(QStringLiteral("name")).toString().toStdWString(),
                                      SymbolKind(step.value(QStringLiteral("kind")).toString()));
            QCoreApplication::processEvents();
            ActiveCaret(result);
        } else if (op == QLatin1String("undo")) {
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
            if (view && view->GetViewEdit())
                view->GetViewEdit()->Undo();
            result[QStringLiteral("text")]
                = document ? QString::fromStdWString(document->GetBuffer()->GetDocBuffer()->GetWholeText(L"\n"))
                           : QString();
            result[QStringLiteral("canUndo")] = view && view->GetViewEdit() && view->GetViewEdit()->CanUndo();
        } else if (op == QLatin1String("activate")) {
            Doc(step)->Activate();
        } else if (op == QLatin1String("menu")) {
            QAction *action = nullptr;
            if (step.contains(QStringLiteral("sub"))) {
                // An entry of a sub-menu; its entries as they were before it ran. "until"
                // waits ("ms" at most, default 20 s) for an entry of that text first.
                const QString text = step.value(QStringLiteral("text")).toString();
                const QString until = step.value(QStringLiteral("until")).toString();
                QElapsedTimer waited;
                waited.start();
                const auto listed = [&] {
                    for (QAction *entry :
                         SubMenuActions(step.value(QStringLiteral("menu")).toString(),
                                        step.value(QStringLiteral("sub")).toString())) {
                        if (entry->text() == until)
                            return true;
                    }
                    return false;
                };
                while (!until.isEmpty() && !listed()
                       && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(20000)) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(10);
                }
                QJsonArray items;
                QJsonArray shortcuts;
                QJsonArray checked;
                QJsonArray enabled;
                for (QAction *entry : SubMenuActions(step.value(QStringLiteral("menu")).toString(),
                                                     step.value(QStringLiteral("sub")).toString())) {
                    items.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
                    shortcuts.append(entry->shortcut().toString(QKeySequence::PortableText));
                    checked.append(entry->isCheckable() && entry->isChecked());
                    enabled.append(entry->isEnabled());
                    if (!action && !entry->isSeparator() && entry->text() == text)
                        action = entry;
                }
                result[QStringLiteral("items")] = items;
                result[QStringLiteral("shortcuts")] = shortcuts;
                result[QStringLiteral("checked")] = checked;
                result[QStringLiteral("itemsEnabled")] = enabled;
            } else if (step.contains(QStringLiteral("path"))) {
                // "path": the entries from the menu bar down, as the user opens them
                // ("Plug&ins/Some Plugin/Create Project", or a list of the texts).
                const QJsonValue path = step.value(QStringLiteral("path"));
                QStringList texts;
                if (path.isArray()) {
                    for (const QJsonValue &text : path.toArray())
                        texts << text.toString();
                } else {
                    texts = path.toString().split(QLatin1Char('/'));
                }
                action = MenuPathAction(texts);
            } else {
                action = MenuAction(step.value(QStringLiteral("menu")).toString(),
                                    step.value(QStringLiteral("text")).toString());
            }
            result[QStringLiteral("found")] = action != nullptr;
            result[QStringLiteral("enabled")] = action && action->isEnabled();
            // A command that opens a modal dialog: "modal" says how to close it.
            if (step.contains(QStringLiteral("modal")))
                CloseModalSoon(step.value(QStringLiteral("modal")).toObject());
            // "force" runs the command before the idle refresh has enabled it.
            if (action && (action->isEnabled() || step.value(QStringLiteral("force")).toBool()))
                action->trigger();
            if (step.contains(QStringLiteral("modal"))) {
                result[QStringLiteral("modal")] = m_modal;
                m_modal = QJsonObject();
            }
        } else if (op == QLatin1String("waitOutput")) {
            // Until "count" lines (default 1) of the output bar hold "text", or any of the
            // texts "text" lists ("ms" at most, default 60 s); "found" and the lines as
            // they then were.
            const QJsonValue wanted = step.value(QStringLiteral("text"));
            const QStringList texts = wanted.isArray() ? wanted.toVariant().toStringList() : QStringList{wanted.toString()};
            const int count = step.value(QStringLiteral("count")).toInt(1);
            const auto holds = [&texts, count] {
                int seen = 0;
                for (const QString &line : outputBarLines()) {
                    if (std::any_of(texts.begin(), texts.end(), [&line](const QString &text) { return line.contains(text); }))
                        ++seen;
                }
                return seen >= count;
            };
            QElapsedTimer waited;
            waited.start();
            while (!holds() && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(60000)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
            result[QStringLiteral("found")] = holds();
            result[QStringLiteral("lines")] = QJsonArray::fromStringList(outputBarLines());
        } else if (op == QLatin1String("removeFile")) {
            // Another program deletes the file.
            result[QStringLiteral("ok")] = QFile::remove(QString::fromStdWString(path));
        } else if (op == QLatin1String("move")) {
            m_pApp->GetMainFrame()->MoveToOtherView();
        } else if (op == QLatin1String("list")) {
            QListWidget *list = OpenList();
            result[QStringLiteral("shown")] = list != nullptr;
            if (list) {
                QJsonArray items;
                for (int row = 0; row < list->count(); ++row) {
                    QListWidgetItem *item = list->item(row);
                    items.append(item->text() + (item->font().bold() ? QStringLiteral(" (bold)") : QString()));
                }
                result[QStringLiteral("items")] = items;
                result[QStringLiteral("row")] = list->currentRow();
                const QString key = step.value(QStringLiteral("key")).toString();
                if (key == QLatin1String("releaseControl")) {
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                    QCoreApplication::sendEvent(list, &release);
                } else if (key == QLatin1String("tab")) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
                    QCoreApplication::sendEvent(list, &press);
                    result[QStringLiteral("rowAfter")] = list->currentRow();
                } else if (key == QLatin1String("escape")) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(list, &press);
                }
                result[QStringLiteral("stillShown")] = list->isVisible();
            }
        } else if (op == QLatin1String("startAgain")) {
            // A later start of the program with "arguments", as from a shell, while this
            // one runs: it hands them over and ends. Events are handled meanwhile.
            QProcess later;
            later.setProgram(QCoreApplication::applicationFilePath());
            QStringList arguments;
            for (const QJsonValue &argument : step.value(QStringLiteral("arguments")).toArray())
                arguments << argument.toString();
            later.setArguments(arguments);
            later.setStandardInputFile(QProcess::nullDevice());
            later.start();
            QElapsedTimer ran;
            ran.start();
            while (later.state() != QProcess::NotRunning && ran.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                later.waitForFinished(10);
            }
            result[QStringLiteral("exitCode")] = later.state() == QProcess::NotRunning ? later.exitCode() : -1;
        } else if (op == QLatin1String("clickTab")) {
            // A click on the tab of the document "title" in the documents area.
            QWidget *area = m_pApp->GetMainFrame()->GetDocumentsArea();
            bool clicked = false;
            for (QTabBar *bar : area->findChildren<QTabBar *>()) {
                for (int index = 0; index < bar->count() && !clicked; ++index) {
                    if (bar->tabToolTip(index) != step.value(QStringLiteral("title")).toString()
                        && bar->tabText(index) != QFileInfo(step.value(QStringLiteral("title")).toString()).fileName())
                        continue;
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                    clicked = true;
                }
            }
            result[QStringLiteral("clicked")] = clicked;
        } else if (op == QLatin1String("closeTab")) {
            QWidget *area = m_pApp->GetMainFrame()->GetDocumentsArea();
            auto *group = area->findChild<QTabWidget *>(step.value(QStringLiteral("group")).toString());
            const int index = step.value(QStringLiteral("index")).toInt(group ? group->currentIndex() : -1);
            auto *button = group ? qobject_cast<QPushButton *>(group->tabBar()->tabButton(index, QTabBar::RightSide))
                                 : nullptr;
            result[QStringLiteral("found")] = button != nullptr;
            if (button)
                button->click();
        } else if (op == QLatin1String("saveLoop")) {
            // Saves until the program is killed: the test kills it in the middle of one.
            // The texts are "lines" [a, b] lines (20000 each by default) of 99 letters.
            IDocument *document = Doc(step);
            TE::Editor::IEditorBuffer *buffer = dynamic_cast<IStandartDocument *>(document)->GetBuffer();
            const QJsonArray lines = step.value(QStringLiteral("lines")).toArray();
            const auto content = [](wchar_t letter, int count) {
                std::wstring line(99, letter);
                line += L'\n';
                std::wstring text;
                for (int i = 0; i < count; ++i)
                    text += line;
                return text;
            };
            const std::wstring texts[] = {content(L'a', lines.at(0).toInt(20000)), content(L'b', lines.at(1).toInt(20000))};
            for (int round = 0;; ++round) {
                buffer->SetText(texts[round % 2]);
                document->Save();
            }
        } else if (op == QLatin1String("navigation")) {
            // The parser's navigation request as two plug-ins see it: with "connect",
            // a first handler answering "first" and a second answering 1 are connected;
            // every step reports how often each was asked, and what the parser's string
            // request answers.
            static int firstCalls = 0;
            static int secondCalls = 0;
            auto parser = Parser();
            if (parser && step.contains(QStringLiteral("connect"))) {
                const int first = step.value(QStringLiteral("first")).toInt();
                parser->sigCorrespondingFile.connect([first]() {
                    ++firstCalls;
                    return first;
                });
                parser->sigCorrespondingFile.connect([]() {
                    ++secondCalls;
                    return 1;
                });
            }
            result[QStringLiteral("first")] = firstCalls;
            result[QStringLiteral("second")] = secondCalls;
            result[QStringLiteral("stringAnswer")] = parser ? parser->sigStringRequest(L"probe") : -1;
        } else if (op == QLatin1String("collapsing")) {
            // The code collapsing of the document's view. "enable" switches the editor's
            // setting first; "waitBlocks" waits for the manager's blocks (the first parse),
            // "waitCollapsed" for that many collapsed blocks; "click" presses the
            // collapsing margin beside the document line. Reports the multi-line blocks
            // as [start column, start line, end column, end line, collapsed], one letter
            // per line ('+' shown, '-' folded), the fold text after each folded line, the
            // margins' widths and the scale factor.
            IDocument *document = Doc(step);
            auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
            TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
            TE::Editor::ICodeColapsingManager *collapsing = view ? view->GetCodeColapsingManager() : nullptr;
            if (step.contains(QStringLiteral("enable"))) {
                auto editor = m_pApp->GetComponentAs<TE::Editor::IEditor>(L"IEditor");
                editor->GetSettings()->SetCodeCollapsing(step.value(QStringLiteral("enable")).toInt());
            }
            if (edit && collapsing) {
                const int wanted = step.value(QStringLiteral("waitCollapsed")).toInt(0);
                const bool waitBlocks = step.value(QStringLiteral("waitBlocks")).toBool();
                QElapsedTimer waited;
                waited.start();
                while (((waitBlocks && collapsing->GetBlocks().empty())
                        || int(collapsing->GetCollapsedBlocks().size()) < wanted)
                       && waited.elapsed() < 30000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QWidget *host = edit->GetWnd()->GetWidget();
                auto *sci = qobject_cast<QsciScintillaBase *>(edit->GetEditWidget());
                if (!sci && edit->GetEditWidget())
                    sci = edit->GetEditWidget()->findChild<QsciScintillaBase *>();
                if (step.contains(QStringLiteral("click")) && sci && host) {
                    focusView(document, result);
                    const QRect line = edit->GetCharRect(TE::CTextPoint(0, step.value(QStringLiteral("click")).toInt()));
                    const QPoint at(edit->GetScreenItems()->GetTextArea().left() - 4, line.center().y());
                    const QPoint inViewport = sci->viewport()->mapFromGlobal(host->mapToGlobal(at));
                    QTest::mouseClick(sci->viewport(), Qt::LeftButton, Qt::NoModifier, inViewport);
                    QCoreApplication::processEvents();
                }
                QJsonArray blocks;
                for (const TE::Editor::SCollapsingBlock &block : collapsing->GetBlocks()) {
                    if (block.IsMultiLine())
                        blocks.append(QJsonArray{block.m_start.x, block.m_start.y, block.m_end.x, block.m_end.y,
                                                 block.m_nCollapsed});
                }
                result[QStringLiteral("blocks")] = blocks;
                QString shown;
                QJsonObject foldTexts;
                TE::Editor::IViewLines *lines = edit->GetViewLines();
                for (int line = 0; line < edit->GetDocBuffer()->GetLinesCount(); ++line)
                    shown += edit->IsLineShown(line) ? QLatin1Char('+') : QLatin1Char('-');
                for (int index = 0; index < lines->GetCount(); ++index) {
                    const auto viewLine = lines->GetLine(index);
                    if (viewLine && viewLine->size() > 0
                        && (*viewLine)[viewLine->size() - 1].m_ch == TE::Editor::kPlaceholderChar) {
                        // The collapsed block the folded line begins.
                        TE::Editor::SCollapsingBlock block;
                        if (collapsing->FindBlockContaining(0, viewLine->m_docStart.y + 1, block))
                            foldTexts[QString::number(viewLine->m_docStart.y)] = QString::fromStdWString(block.m_sPlaceholder);
                    }
                }
                result[QStringLiteral("shown")] = shown;
                result[QStringLiteral("placeholders")] = foldTexts;
                result[QStringLiteral("enabled")] = collapsing->IsEnabled();
                QJsonArray margins;
                for (int margin = 0; sci && margin < 5; ++margin)
                    margins.append(int(sci->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin)));
                result[QStringLiteral("margins")] = margins;
                result[QStringLiteral("scale")] = double(m_pApp->GetScaleFactor());
                const TE::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
                result[QStringLiteral("caret")] = QJsonArray{caret.x, caret.y};
            }
            // Whether each of the four commands would be enabled now.
            struct SUi final : TE::SDK::ICommandUI
            {
                int enabled = -1;
                void Enable(int enable) override { enabled = enable; }
                void SetCheck(int) override {}
                void SetRadio(int) override {}
            };
            QJsonArray commands;
            ICommandsStorage *storage = m_pApp->GetMainFrame()->GetCommandsStorage();
            for (const wchar_t *text : {L"Collapse Block", L"Expand Block", L"Collapse All Blocks", L"Expand All Blocks"}) {
                SUi ui;
                if (TE::SDK::ICommand *command = storage ? storage->FindCommandByText(text) : nullptr)
                    command->Update(&ui);
                commands.append(ui.enabled);
            }
            result[QStringLiteral("commands")] = commands;
        } else if (op == QLatin1String("pairMarks")) {
            // The pair highlighting the view of the document shows: the runs of its
            // background and text indicators as (column, line) ranges with their colours.
            auto *view = dynamic_cast<IStandartView *>(Doc(step)->GetActiveView());
            QWidget *widget = view->GetViewEdit()->GetEditWidget();
            auto *sci = qobject_cast<QsciScintillaBase *>(widget);
            if (!sci)
                sci = widget->findChild<QsciScintillaBase *>();
            auto point = [sci](long pos) {
                const long line = sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
                const long start = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
                const long column = sci->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, start, pos);
                return QJsonArray{int(column), int(line)};
            };
            QJsonArray marks;
            const long length = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            const std::pair<int, const char *> indicators[] = {{TE::Editor::Indicator::PairHighlight, "back"},
                                                               {TE::Editor::Indicator::PairText, "text"}};
            for (const auto &indicator : indicators) {
                for (long pos = 0; pos < length;) {
                    const long end = sci->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator.first, pos);
                    const long value = sci->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator.first, pos);
                    if (value != 0) {
                        const std::uint32_t rgb = TE::Editor::FromSciColor(value & TE::Editor::Indicator::kValueMask);
                        marks.append(QJsonObject{{QStringLiteral("what"), QLatin1String(indicator.second)},
                                                 {QStringLiteral("from"), point(pos)},
                                                 {QStringLiteral("to"), point(end)},
                                                 {QStringLiteral("color"), QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'))}});
                    }
                    if (end <= pos)
                        break;
                    pos = end;
                }
            }
            result[QStringLiteral("marks")] = marks;
            // The font flags (the low bits of the style number) of the characters at the
            // points asked for.
            QJsonArray styles;
            for (const QJsonValue &value : step.value(QStringLiteral("styleAt")).toArray()) {
                const QJsonArray at = value.toArray();
                const long start = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, at.at(0).toInt());
                const long pos = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, start, at.at(1).toInt());
                styles.append(
                    int(sci->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos))
                    & (TE::Editor::FontBold | TE::Editor::FontItalic | TE::Editor::FontUnderline));
            }
            result[QStringLiteral("styles")] = styles;
        } else if (op == QLatin1String("marks")) {
            result = TrackerMarks();
        } else if (op == QLatin1String("doCheck")) {
            // The code analyzer's immediate check, as a plug-in calls it: "project" 0
            // checks the active document, any other value the open project.
            auto analyzer = boost::dynamic_pointer_cast<TE::Linter::ICAComponent>(
                m_pApp->GetComponent(L"ICAComponent"));
            result[QStringLiteral("found")] = analyzer != nullptr;
            if (analyzer) {
                try {
                    analyzer->DoCheck(step.value(QStringLiteral("project")).toInt());
                    result[QStringLiteral("done")] = true;
                } catch (const std::exception &error) {
                    result[QStringLiteral("error")] = QString::fromLocal8Bit(error.what());
                }
            }
        } else if (op == QLatin1String("errorRows")) {
            // The rows of the code analyzer's "Errors" bar: type, file, description; with
            // "doubleClick" the user double-clicks the row of that index first. "shown"
            // tells whether the docking bar "Errors" is shown. With "until" the step first
            // waits (at most 30 s) for the bar to hold that many rows: checks run on workers
            // and take longer on a loaded machine.
            if (step.contains(QStringLiteral("until"))) {
                const int wanted = step.value(QStringLiteral("until")).toInt();
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < 30000) {
                    int count = -1;
                    for (QWidget *widget : QApplication::allWidgets()) {
                        auto *bar = qobject_cast<QTreeWidget *>(widget);
                        if (bar && bar->objectName() == QLatin1String("CAErrorsBar"))
                            count = bar->topLevelItemCount();
                    }
                    if (count == wanted)
                        break;
                    QTest::qWait(50);
                }
            }
            QJsonArray rows;
            for (QWidget *widget : QApplication::allWidgets()) {
                if (widget->objectName() == QLatin1String("Errors")
                    && widget->findChild<QTreeWidget *>(QStringLiteral("CAErrorsBar")))
                    result[QStringLiteral("shown")] = !widget->isHidden();
                auto *bar = qobject_cast<QTreeWidget *>(widget);
                if (!bar || bar->objectName() != QLatin1String("CAErrorsBar"))
                    continue;
                if (step.contains(QStringLiteral("doubleClick"))) {
                    if (QTreeWidgetItem *row = bar->topLevelItem(step.value(QStringLiteral("doubleClick")).toInt())) {
                        bar->setCurrentItem(row);
                        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(bar->viewport(), &click);
                        Settle();
                    }
                }
                for (int i = 0; i < bar->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *row = bar->topLevelItem(i);
                    rows.append(QJsonArray{row->text(0), row->text(1), row->text(2)});
                }
                result[QStringLiteral("found")] = true;
            }
            result[QStringLiteral("rows")] = rows;
        } else if (op == QLatin1String("prefText")) {
            // A preference's text and caption.
            IPreferenceVariable *variable = m_pApp->GetASManager()->FindVariable(
                step.value(QStringLiteral("name")).toString().toStdWString());
            result[QStringLiteral("found")] = variable != nullptr;
            if (variable) {
                result[QStringLiteral("text")] = QString::fromStdWString(variable->GetString(0, 0));
                if (variable->GetViewInfo())
                    result[QStringLiteral("caption")] = QString::fromStdWString(variable->GetViewInfo()->GetCaption());
            }
        } else if (op == QLatin1String("underlines")) {
            // The error underlines the document's view shows after it paints, as
            // [start column, start line, end column, end line] (byte columns).
            auto *view = dynamic_cast<IStandartView *>(Doc(step)->GetActiveView());
            auto *sci = qobject_cast<QsciScintillaBase *>(view->GetViewEdit()->GetEditWidget());
            QJsonArray ranges;
            if (sci) {
                sci->viewport()->grab();
                constexpr int kErrorIndicator = 17;
                const long length = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
                const auto point = [sci](long pos) {
                    const long line = sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
                    const long start = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
                    return std::make_pair(int(pos - start), int(line));
                };
                for (long pos = 0; pos < length;) {
                    long end = sci->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, kErrorIndicator, pos);
                    if (end <= pos)
                        end = length;
                    if (sci->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kErrorIndicator, pos)) {
                        const auto a = point(pos);
                        const auto b = point(end);
                        ranges.append(QJsonArray{a.first, a.second, b.first, b.second});
                    }
                    pos = end;
                }
            }
            result[QStringLiteral("ranges")] = ranges;
        } else if (op == QLatin1String("viewPixel")) {
            // The colour the active view shows near the bottom right of its text area.
            TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
            auto *view = dynamic_cast<QWidget *>(edit->GetWnd());
            const QImage image = view->grab().toImage();
            const QRect area = edit->GetScreenItems()->GetTextArea();
            const QPoint point(std::min(area.right(), image.width() - 1) - 4, std::min(area.bottom(), image.height() - 1) - 4);
            result[QStringLiteral("pixel")] = image.pixelColor(point).name();
        } else if (op == QLatin1String("metrics")) {
            // Pixels read from the active view: its line height, the width of one
            // character cell and that of a tab at the start of line "line".
            TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
            Settle();
            const int line = step.value(QStringLiteral("line")).toInt();
            result[QStringLiteral("lineHeight")] = edit->GetCharRect(TE::CTextPoint(0, line)).height();
            result[QStringLiteral("cellWidth")] = edit->GetFontMetrics()->GetCellSize().width();
            result[QStringLiteral("tabWidth")]
                = edit->GetCharRect(TE::CTextPoint(1, line)).x() - edit->GetCharRect(TE::CTextPoint(0, line)).x();
            result[QStringLiteral("pointSize")] = edit->GetViewSettings()->GetFont().pointSize();
        } else if (op == QLatin1String("layout")) {
            // The window as laid out once shown: its frame, the documents area and each
            // shown frame of docking bars with its area and the titles of its current tabs.
            QWidget *window = m_pApp->GetMainFrame()->GetMainWindow();
            QElapsedTimer shown;
            shown.start();
            while (!window->isVisible() && shown.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            Settle();
            auto rect = [](const QRect &r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; };
            result[QStringLiteral("screen")] = rect(window->screen()->availableGeometry());
            result[QStringLiteral("frame")] = rect(window->frameGeometry());
            result[QStringLiteral("geometry")] = rect(window->geometry());
            result[QStringLiteral("maximized")] = window->isMaximized();
            for (QWidget *area : widgetsOfClass("CDocumentsArea")) {
                if (area->isVisible())
                    result[QStringLiteral("documents")]
                        = rect(QRect(area->mapTo(window, QPoint(0, 0)), area->size()));
            }
            QJsonArray frames;
            for (QWidget *frame : widgetsOfClass("CDocBar")) {
                if (!frame->isVisible())
                    continue;
                QJsonObject entry;
                entry[QStringLiteral("area")] = frame->property("area").toInt();
                entry[QStringLiteral("rect")] = rect(QRect(frame->mapTo(window, QPoint(0, 0)), frame->size()));
                QJsonArray current;
                for (QTabWidget *tabs : frame->findChildren<QTabWidget *>()) {
                    if (tabs->isVisible() && tabs->currentIndex() >= 0)
                        current.append(tabs->tabText(tabs->currentIndex()).trimmed());
                }
                entry[QStringLiteral("current")] = current;
                frames.append(entry);
            }
            result[QStringLiteral("frames")] = frames;
            // "resize" [width, height]: the user resizes the window afterwards.
            const QJsonArray resize = step.value(QStringLiteral("resize")).toArray();
            if (resize.size() == 2) {
                // A window manager still placing a window just mapped may answer the size
                // it placed after this request and take it back: ask again until the size
                // has held for a while.
                const QSize wanted(resize.at(0).toInt(), resize.at(1).toInt());
                window->resize(wanted);
                QElapsedTimer resized;
                resized.start();
                QElapsedTimer asked;
                asked.start();
                QElapsedTimer right;
                bool isRight = false;
                while (resized.elapsed() < 5000) {
                    QEventLoop pause;
                    QTimer::singleShot(20, &pause, &QEventLoop::quit);
                    pause.exec();
                    if (window->size() != wanted) {
                        isRight = false;
                        if (asked.elapsed() > 200) {
                            window->resize(wanted);
                            asked.restart();
                        }
                    } else if (!isRight) {
                        isRight = true;
                        right.start();
                    } else if (right.elapsed() > 400) {
                        break;
                    }
                }
                result[QStringLiteral("resized")] = rect(window->geometry());
            }
        } else if (op == QLatin1String("bars")) {
            // The active view's vertical bar, optionally moved as the user drags it.
            TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
            auto *view = dynamic_cast<QWidget *>(edit->GetWnd());
            QScrollBar *bar = nullptr;
            for (QScrollBar *candidate : view->findChildren<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (candidate->orientation() == Qt::Vertical)
                    bar = candidate;
            }
            result[QStringLiteral("found")] = bar != nullptr;
            if (bar) {
                // "lines" lines of the bar's step and "plus" pixels more.
                if (step.contains(QStringLiteral("lines"))) {
                    bar->setValue(step.value(QStringLiteral("lines")).toInt() * bar->singleStep()
                                  + step.value(QStringLiteral("plus")).toInt());
                    Settle();
                }
                result[QStringLiteral("max")] = bar->maximum();
                result[QStringLiteral("page")] = bar->pageStep();
                result[QStringLiteral("step")] = bar->singleStep();
                result[QStringLiteral("value")] = bar->value();
                result[QStringLiteral("first")] = edit->GetPositioning()->GetScroller()->GetFirstVisibleLine();
                result[QStringLiteral("lineHeight")] = edit->GetFontMetrics()->GetCellSize().height();
                result[QStringLiteral("textHeight")] = edit->GetScreenItems()->GetTextArea().height();
            }
        } else if (op == QLatin1String("writeDisk")) {
            // Another program changes the file: "text" as UTF-8, "hex" bytes, or the
            // bytes of the file "from".
            QFile file(QString::fromStdWString(path));
            QByteArray bytes = step.contains(QStringLiteral("hex"))
                                   ? QByteArray::fromHex(step.value(QStringLiteral("hex")).toString().toLatin1())
                                   : step.value(QStringLiteral("text")).toString().toUtf8();
            if (step.contains(QStringLiteral("from"))) {
                QFile from(step.value(QStringLiteral("from")).toString());
                bytes = from.open(QIODevice::ReadOnly) ? from.readAll() : QByteArray();
            }
            result[QStringLiteral("ok")] = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) >= 0;
        } else if (op == QLatin1String("statFile")) {
            // The file at "path" as the system has it now: size, inode, modification
            // time in nanoseconds.
            struct stat info;
            const bool found = ::stat(QFile::encodeName(QString::fromStdWString(path)).constData(), &info) == 0;
            result[QStringLiteral("exists")] = found;
            if (found) {
                result[QStringLiteral("size")] = QString::number(qint64(info.st_size));
                result[QStringLiteral("inode")] = QString::number(quint64(info.st_ino));
                result[QStringLiteral("mtime")]
                    = QString::number(qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
            }
        } else if (op == QLatin1String("waitAsked")) {
            // Waits until "count" message boxes in all have been shown, at most "ms".
            const int wanted = step.value(QStringLiteral("count")).toInt(1);
            QElapsedTimer waited;
            waited.start();
            while (m_messages.size() < wanted && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(60000)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        } else if (op == QLatin1String("text")) {
            // The document's text as the buffer holds it, lines joined by "\n".
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            result[QStringLiteral("found")] = document != nullptr;
            if (document) {
                result[QStringLiteral("text")] = QString::fromStdWString(document->GetBuffer()->GetText(L"\n"));
                result[QStringLiteral("encoding")] = document->GetEncSys()->GetName();
                result[QStringLiteral("lineBreak")] = QString::fromStdWString(document->GetEncodingText());
            }
        } else if (op == QLatin1String("reload")) {
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            result[QStringLiteral("found")] = document != nullptr;
            if (document) {
                document->Reload();
                result[QStringLiteral("encoding")] = document->GetEncSys()->GetName();
            }
        } else if (op == QLatin1String("selectText")) {
            // Selects from the anchor (column, line) to the caret (toColumn, toLine), both in
            // document coordinates, in the active view of the document.
            auto *view = dynamic_cast<IStandartView *>(Doc(step)->GetActiveView());
            view->GetViewEdit()->GetPositioning()->GetCaret()->SetDocSelection(
                TE::CTextPoint(step.value(QStringLiteral("column")).toInt(), step.value(QStringLiteral("line")).toInt()),
                TE::CTextPoint(step.value(QStringLiteral("toColumn")).toInt(), step.value(QStringLiteral("toLine")).toInt()));
            ActiveCaret(result);
        } else if (op == QLatin1String("setCaret") || op == QLatin1String("caret")) {
            // A document the steps did not open (a restored one) is found by its path.
            IDocument *target = Doc(step);
            if (!target && !path.empty())
                target = Manager()->FindDocument(path);
            auto *view = dynamic_cast<IStandartView *>(target->GetActiveView());
            TE::Editor::IViewEdit *edit = view->GetViewEdit();
            TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
            if (op == QLatin1String("setCaret")) {
                TE::Editor::CViewIterator at = edit->GetViewBuffer()->CreateIterator();
                at.SetPos(step.value(QStringLiteral("column")).toInt(), step.value(QStringLiteral("line")).toInt());
                caret->SetSelection(TE::Editor::CViewTextRange(at), 0);
            }
            const auto pos = caret->GetSelection().GetEnd().GetPos();
            result[QStringLiteral("line")] = pos.y;
            result[QStringLiteral("column")] = pos.x;
        } else if (op == QLatin1String("picker")) {
            // Selects [from, to) of a line in the document's view, answers the picker with
            // "answer" and runs the parser's picker command of that text ("Color",
            // "Special character").
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
            TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
            TE::SDK::ICommand *command = m_pApp->GetMainFrame()->GetCommandsStorage()->FindCommandByText(
                step.value(QStringLiteral("command")).toString().toStdWString());
            result[QStringLiteral("found")] = command != nullptr;
            if (edit && command) {
                const int line = step.value(QStringLiteral("line")).toInt();
                TE::Editor::CViewIterator from = edit->GetViewBuffer()->CreateIterator();
                from.SetPos(step.value(QStringLiteral("from")).toInt(), line);
                TE::Editor::CViewIterator to = edit->GetViewBuffer()->CreateIterator();
                to.SetPos(step.value(QStringLiteral("to")).toInt(), line);
                edit->GetPositioning()->GetCaret()->SetSelection(TE::Editor::CViewTextRange(from, to), 1);
                const QString answer = step.value(QStringLiteral("answer")).toString();
                TE::Base::SetChooserAnswerer(
                    [answer](TE::Base::ChooserKind, const QString &, const QString &) { return answer; });
                command->Execute(0);
                TE::Base::SetChooserAnswerer(nullptr);
            }
            result[QStringLiteral("text")]
                = document ? QString::fromStdWString(document->GetBuffer()->GetDocBuffer()->GetWholeText(L"\n"))
                           : QString();
        } else if (op == QLatin1String("lockReopen")) {
            m_pApp->GetReopenManager()->Lock();
        } else if (op == QLatin1String("unlockReopen")) {
            m_pApp->GetReopenManager()->Unlock();
        } else if (op == QLatin1String("activateMain") || op == QLatin1String("wait")) {
            // The main window became active again; checks that hang on that run now.
            if (op == QLatin1String("activateMain"))
                m_pApp->GetMainFrame()->sigActivationChanged(true);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < step.value(QStringLiteral("ms")).toInt(1500)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        } else if (op == QLatin1String("replaceDirWithFile")) {
            const QString dir = QString::fromStdWString(path);
            result[QStringLiteral("ok")] = QDir().rename(dir, dir + QStringLiteral(".moved"));
            QFile blocker(dir);
            result[QStringLiteral("blocked")] = blocker.open(QIODevice::WriteOnly);
        } else if (op == QLatin1String("navigate")) {
            // "cwd" is the working folder while navigating (relative paths).
            SNavigationTarget target;
            target.sPath = path;
            target.sAnchor = step.value(QStringLiteral("anchor")).toString().toStdWString();
            target.nIsAddress = step.value(QStringLiteral("address")).toInt();
            target.nLine = step.value(QStringLiteral("line")).toInt(-1);
            target.nColumn = step.value(QStringLiteral("column")).toInt(-1);
            const QString before = QDir::currentPath();
            const QString cwd = step.value(QStringLiteral("cwd")).toString();
            if (!cwd.isEmpty())
                QDir::setCurrent(cwd);
            IPathNavigator *navigator = m_pApp->GetPathNavigator();
            result[QStringLiteral("result")] = navigator->Navigate(target, step.value(QStringLiteral("flag")).toInt(1));
            QDir::setCurrent(before);
            result[QStringLiteral("urls")] = QJsonArray::fromStringList(m_urls.Take());
            IDocument *last = navigator->GetLastDocument();
            result[QStringLiteral("last")] = last ? QString::fromStdWString(last->GetTitle()) : QString();
            Keep(step.value(QStringLiteral("as")).toString(), last);
            IStandartView *view = nullptr;
            try {
                view = last ? dynamic_cast<IStandartView *>(last->GetActiveView()) : nullptr;
            } catch (const std::exception &) {
                view = nullptr;
            }
            if (view && view->GetViewEdit()) {
                const TE::CTextPoint caret = view->GetViewEdit()->GetPositioning()->GetCaret()->GetDocCaret();
                result[QStringLiteral("line")] = caret.y;
                result[QStringLiteral("column")] = caret.x;
            }
        } else if (op == QLatin1String("keys")) {
            // A key combination as the keyboard delivers it: through the shortcut map of
            // the active window (so it must be bound to an action the user can reach).
            const QKeySequence keys(step.value(QStringLiteral("keys")).toString());
            QWidget *window = m_pApp->GetMainFrame()->GetMainWindow();
            window->activateWindow();
            Settle();
            // On a busy display the window manager may take a while to make it active;
            // shortcuts of the window only work once it is.
            QElapsedTimer activating;
            activating.start();
            while (QApplication::activeWindow() != window && activating.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            const int combined = keys.isEmpty() ? 0 : keys[0];
            result[QStringLiteral("handled")] = combined != 0
                && qt_sendShortcutOverrideEvent(target, 0, combined & ~Qt::KeyboardModifierMask,
                                                Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
            // "report": the active document, its caret and the status bar's message after
            // (once it reads "waitStatus", when given: the bar is redrawn on a timer).
            if (step.value(QStringLiteral("report")).toBool()) {
                QCoreApplication::processEvents();
                ActiveCaret(result);
                const QString awaited = step.value(QStringLiteral("waitStatus")).toString();
                QLabel *message = nullptr;
                if (QStatusBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->statusBar()) {
                    const auto labels = bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
                    message = labels.isEmpty() ? nullptr : labels.first();
                }
                QElapsedTimer waited;
                waited.start();
                while (message && !awaited.isEmpty() && message->text() != awaited && waited.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                if (message)
                    result[QStringLiteral("status")] = message->text();
            }
        } else if (op == QLatin1String("xtype")) {
            // What a user types on the display's keyboard: xdotool sends the keys through
            // the X server to whatever has the focus, nothing is aimed at a widget. "text"
            // is typed, then each of "keys" pressed (xdotool's names: "ctrl+z"). The focus
            // is reported first; the active document's text once it holds "expect" (or
            // after ten seconds).
            QElapsedTimer shown;
            shown.start();
            QWidget *window = m_pApp->GetMainFrame()->GetMainWindow();
            // A window of the program has the keyboard: not one just hidden (a dialog that
            // closed still counts as focused until the display says otherwise).
            const auto focused = [] {
                QWindow *focus = QGuiApplication::focusWindow();
                return focus && focus->isVisible();
            };
            while ((!window->isVisible() || !focused()) && shown.elapsed() < 10000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
            Settle();
            result[QStringLiteral("focus")] = describeFocus();
            result[QStringLiteral("focusLog")] = QJsonArray::fromStringList(m_focusLog);
            auto run = [](const QStringList &arguments) {
                QProcess xdotool;
                xdotool.start(QStringLiteral("xdotool"), arguments);
                QElapsedTimer ran;
                ran.start();
                while (xdotool.state() != QProcess::NotRunning && ran.elapsed() < 20000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    xdotool.waitForFinished(10);
                }
                Settle();
                return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
            };
            bool typed = true;
            const QString text = step.value(QStringLiteral("text")).toString();
            if (!text.isEmpty())
                typed = run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
            for (const QJsonValue &key : step.value(QStringLiteral("keys")).toArray())
                typed = run({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), key.toString()}) && typed;
            result[QStringLiteral("typed")] = typed;
            const QString expect = step.value(QStringLiteral("expect")).toString();
            auto activeText = [this]() {
                auto *standard = dynamic_cast<IStandartDocument *>(Manager()->GetActiveDocument());
                return standard ? QString::fromStdWString(standard->GetBuffer()->GetText(L"\n")) : QString();
            };
            QElapsedTimer waited;
            waited.start();
            // "gone": waits instead until the text no longer holds it.
            const QString gone = step.value(QStringLiteral("gone")).toString();
            while (((!expect.isEmpty() && !activeText().contains(expect)) || (!gone.isEmpty() && activeText().contains(gone)))
                   && waited.elapsed() < 10000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
            result[QStringLiteral("text")] = activeText();
            if (IDocument *active = Manager()->GetActiveDocument())
                result[QStringLiteral("title")] = QString::fromStdWString(active->GetTitle());
        } else if (op == QLatin1String("type")) {
            // Keys typed into the document's focused view; "keys" are key sequences. Right
            // after them a click on the button "button" of the toolbar "toolbar", if named.
            IDocument *document = Doc(step);
            QWidget *button = nullptr;
            if (auto *toolBar = m_pApp->GetMainFrame()->GetMainWindow()->findChild<QToolBar *>(
                    step.value(QStringLiteral("toolbar")).toString())) {
                for (QAction *action : toolBar->actions()) {
                    if (action->text() == step.value(QStringLiteral("button")).toString())
                        button = toolBar->widgetForAction(action);
                }
            }
            if (QWidget *widget = focusView(document, result)) {
                typeKeys(widget, step.value(QStringLiteral("keys")).toArray());
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            result[QStringLiteral("clicked")] = button != nullptr;
            result[QStringLiteral("modified")] = document->IsModified();
        } else if (op == QLatin1String("pingsWhile")) {
            // Whether the window answers while a step works: a timer pings every "pingMs"
            // (default 50) and the longest gap between two answers is kept. The step "start"
            // runs first, from inside this step's event loop, so that it may keep running
            // while the window serves events; each step of "then" runs "afterMs" after the
            // start (a step that is still running meanwhile, say). The watch ends once the
            // start step has returned and every "then" step has run, or after "ms".
            const int pingMs = std::max(1, step.value(QStringLiteral("pingMs")).toInt(50));
            QElapsedTimer clock;
            qint64 lastTick = 0;
            qint64 longest = 0;
            qint64 longestAt = 0;
            int ticks = 0;
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            ticker.setInterval(pingMs);
            QObject::connect(&ticker, &QTimer::timeout, [&]() {
                const qint64 now = clock.elapsed();
                if (now - lastTick > longest) {
                    longest = now - lastTick;
                    longestAt = now;
                }
                lastTick = now;
                ++ticks;
            });
            QEventLoop loop;
            bool startReturned = false;
            int thenLeft = 0;
            const QJsonArray thenSteps = step.value(QStringLiteral("then")).toArray();
            QJsonArray thenResults;
            for (int i = 0; i < thenSteps.size(); ++i)
                thenResults.append(QJsonObject());
            auto maybeEnd = [&]() {
                if (startReturned && thenLeft == 0)
                    loop.quit();
            };
            QTimer::singleShot(0, &loop, [&]() {
                QJsonObject started;
                try {
                    started = RunStep(step.value(QStringLiteral("start")).toObject());
                } catch (const std::exception &error) {
                    started[QStringLiteral("error")] = QString::fromUtf8(error.what());
                }
                started[QStringLiteral("returnedMs")] = double(clock.elapsed());
                result[QStringLiteral("start")] = started;
                startReturned = true;
                maybeEnd();
            });
            for (int i = 0; i < thenSteps.size(); ++i) {
                const QJsonObject then = thenSteps.at(i).toObject();
                ++thenLeft;
                QTimer::singleShot(std::max(0, then.value(QStringLiteral("afterMs")).toInt(0)), &loop, [&, i, then]() {
                    QJsonObject done;
                    done[QStringLiteral("atMs")] = double(clock.elapsed());
                    try {
                        const QJsonObject inner = RunStep(then.value(QStringLiteral("step")).toObject());
                        for (auto it = inner.begin(); it != inner.end(); ++it)
                            done[it.key()] = it.value();
                    } catch (const std::exception &error) {
                        done[QStringLiteral("error")] = QString::fromUtf8(error.what());
                    }
                    done[QStringLiteral("startRunning")] = !startReturned;
                    thenResults[i] = done;
                    --thenLeft;
                    maybeEnd();
                });
            }
            QTimer::singleShot(std::max(1, step.value(QStringLiteral("ms")).toInt(60000)), &loop, &QEventLoop::quit);
            clock.start();
            ticker.start();
            loop.exec();
            ticker.stop();
            // The gap up to the end counts too.
            longest = std::max(longest, clock.elapsed() - lastTick);
            result[QStringLiteral("longestMs")] = double(longest);
            result[QStringLiteral("longestAtMs")] = double(longestAt);
            result[QStringLiteral("ticks")] = ticks;
            result[QStringLiteral("then")] = thenResults;
            result[QStringLiteral("ended")] = startReturned && thenLeft == 0;
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            if (QStatusBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->statusBar()) {
                const auto labels = bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
                if (!labels.isEmpty())
                    result[QStringLiteral("status")] = labels.first()->text();
            }
        } else if (op == QLatin1String("typeStall")) {
            // How long the GUI thread stalls while the user types: a timer ticks every
            // "tickMs" and the longest gap between two ticks is kept, while "key" is typed
            // into the document's focused view every "everyMs", for "typeMs", then nothing
            // for "restMs" (the background work of a pause), over "ms" in all.
            IDocument *document = Doc(step);
            if (QWidget *widget = focusView(document, result)) {
                const int tickMs = std::max(1, step.value(QStringLiteral("tickMs")).toInt(5));
                const int everyMs = std::max(1, step.value(QStringLiteral("everyMs")).toInt(100));
                const qint64 typeMs = std::max(1, step.value(QStringLiteral("typeMs")).toInt(2000));
                const qint64 restMs = std::max(0, step.value(QStringLiteral("restMs")).toInt(0));
                const QKeySequence key(step.value(QStringLiteral("key")).toString(QStringLiteral("a")));
                const int combined = key.isEmpty() ? Qt::Key_A : key[0];
                QElapsedTimer clock;
                qint64 lastTick = 0;
                int ticks = 0;
                int typed = 0;
                // The longest gaps, each with when it ended (ms after the start).
                std::vector<std::pair<qint64, qint64>> gaps;
                QTimer ticker;
                ticker.setTimerType(Qt::PreciseTimer);
                ticker.setInterval(tickMs);
                QObject::connect(&ticker, &QTimer::timeout, [&]() {
                    const qint64 now = clock.elapsed();
                    gaps.emplace_back(now - lastTick, now);
                    std::sort(gaps.begin(), gaps.end(), std::greater<>());
                    if (gaps.size() > 5)
                        gaps.pop_back();
                    lastTick = now;
                    ++ticks;
                });
                QTimer typer;
                typer.setTimerType(Qt::PreciseTimer);
                typer.setInterval(everyMs);
                QObject::connect(&typer, &QTimer::timeout, [&]() {
                    if (clock.elapsed() % (typeMs + restMs) >= typeMs)
                        return;
                    QTest::keyClick(widget, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                                    Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
                    ++typed;
                });
                QEventLoop loop;
                QTimer::singleShot(std::max(1, step.value(QStringLiteral("ms")).toInt(10000)), &loop,
                                   &QEventLoop::quit);
                clock.start();
                ticker.start();
                typer.start();
                loop.exec();
                ticker.stop();
                typer.stop();
                QJsonArray longest;
                for (const auto &gap : gaps)
                    longest.append(QJsonArray{gap.first, gap.second});
                result[QStringLiteral("longestMs")] = gaps.empty() ? 0 : gaps.front().first;
                result[QStringLiteral("gaps")] = longest;
                result[QStringLiteral("ticks")] = ticks;
                result[QStringLiteral("typed")] = typed;
            }
        } else if (op == QLatin1String("editMenu")) {
            // An entry of the "&Edit" menu run on the document's focused view: first the
            // "prepare" keys are typed, the selection set from "anchor" to "caret", the
            // clipboard given "clipboard" (emptied without it) and the "keys" typed; then
            // the menu opens as the user opens it, its entries' states are read, and "run"
            // is clicked.
            IDocument *document = Doc(step);
            auto *standard = dynamic_cast<IStandartDocument *>(document);
            QWidget *widget = focusView(document, result);
            auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
            TE::Editor::IViewEdit *edit = view->GetViewEdit();
            if (widget)
                typeKeys(widget, step.value(QStringLiteral("prepare")).toArray());
            Settle();
            TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
            if (step.contains(QStringLiteral("anchor")))
                caret->SetDocSelection(jsonPoint(step.value(QStringLiteral("anchor"))),
                                       jsonPoint(step.value(QStringLiteral("caret"))));
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (step.contains(QStringLiteral("clipboard")))
                clipboard->setText(step.value(QStringLiteral("clipboard")).toString());
            else
                clipboard->clear();
            if (widget)
                typeKeys(widget, step.value(QStringLiteral("keys")).toArray());
            Settle();
            QMenu *menu = nullptr;
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            for (QAction *top : window->menuBar()->actions()) {
                if (top->menu() && plainText(top->text()) == QLatin1String("Edit"))
                    menu = top->menu();
            }
            QAction *run = nullptr;
            if (menu) {
                menu->popup(window->mapToGlobal(QPoint(0, 0)));
                QJsonObject enabled;
                QJsonObject checked;
                for (QAction *entry : menu->actions()) {
                    if (entry->isSeparator() || entry->menu())
                        continue;
                    enabled[entry->text()] = entry->isEnabled();
                    if (entry->isCheckable())
                        checked[entry->text()] = entry->isChecked();
                    if (entry->text() == step.value(QStringLiteral("run")).toString())
                        run = entry;
                }
                menu->hide();
                Settle();
                // The display gives the focus back to the view in its own time, as it
                // does before a user's click on an entry lands; a busy machine is slow.
                QJsonObject refocused;
                focusView(document, refocused);
                result[QStringLiteral("enabled")] = enabled;
                result[QStringLiteral("checked")] = checked;
            }
            result[QStringLiteral("found")] = run != nullptr;
            if (run)
                run->trigger();
            Settle();
            result[QStringLiteral("text")] = QString::fromStdWString(standard->GetBuffer()->GetText(L"\n"));
            result[QStringLiteral("anchor")] = pointJson(caret->GetDocAnchor());
            result[QStringLiteral("caret")] = pointJson(caret->GetDocCaret());
            result[QStringLiteral("clipboard")] = clipboard->text();
            result[QStringLiteral("overwrite")] = edit->IsOverwrite() != 0;
        } else if (op == QLatin1String("active")) {
            // Names the active document for later steps and reports its text.
            IDocument *document = Manager()->GetActiveDocument();
            Keep(step.value(QStringLiteral("as")).toString(), document);
            result[QStringLiteral("title")] = QString::fromStdWString(document->GetTitle());
            if (auto *standard = dynamic_cast<IStandartDocument *>(document))
                result[QStringLiteral("text")] = QString::fromStdWString(standard->GetBuffer()->GetText(L"\n"));
        } else if (op == QLatin1String("drop")) {
            // Files dragged from a file manager onto the main window: "paths" are local
            // files, "urls" any other addresses.
            QList<QUrl> urls;
            for (const QJsonValue &file : step.value(QStringLiteral("paths")).toArray())
                urls << QUrl::fromLocalFile(file.toString());
            for (const QJsonValue &url : step.value(QStringLiteral("urls")).toArray())
                urls << QUrl(url.toString());
            QMimeData data;
            data.setUrls(urls);
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            const QPoint at = window->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            result[QStringLiteral("entered")] = enter.isAccepted();
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
            result[QStringLiteral("dropped")] = drop.isAccepted();
        } else if (op == QLatin1String("statusWatch")) {
            // The texts the status bar's message label shows, each change once, for at
            // most "ms" milliseconds; ends early when it shows "until" after "after".
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            const QString after = step.value(QStringLiteral("after")).toString();
            const QString until = step.value(QStringLiteral("until")).toString();
            QJsonArray texts;
            bool seenAfter = after.isEmpty();
            QElapsedTimer shown;
            QElapsedTimer waited;
            double cpuAtShown = 0;
            waited.start();
            while (waited.elapsed() < step.value(QStringLiteral("ms")).toInt(10000)) {
                QString text;
                if (QStatusBar *bar = window->statusBar()) {
                    const auto labels = bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
                    if (!labels.isEmpty())
                        text = labels.first()->text();
                }
                if (texts.isEmpty() || texts.last().toString() != text)
                    texts.append(text);
                if (!seenAfter && text == after) {
                    seenAfter = true;
                    shown.start();
                    cpuAtShown = CpuMs();
                }
                if (seenAfter && !until.isEmpty() && text == until) {
                    // How long "after" showed before "until" came, and the processor
                    // time the program and its ended child processes used meanwhile.
                    if (shown.isValid()) {
                        result[QStringLiteral("elapsedMs")] = double(shown.elapsed());
                        result[QStringLiteral("cpuMs")] = CpuMs() - cpuAtShown;
                    }
                    break;
                }
                // Events as they come, asleep in between: a long watch leaves the
                // processor to the work it watches.
                QEventLoop pause;
                QTimer::singleShot(20, &pause, &QEventLoop::quit);
                pause.exec();
            }
            result[QStringLiteral("texts")] = texts;
        } else if (op == QLatin1String("window")) {
            // The main window as the user changes it: "maximize", "resize" [w, h], "move"
            // [x, y], "hideToolbar" (a name), "key" ("escape").
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            if (step.value(QStringLiteral("maximize")).toBool())
                window->showMaximized();
            const QJsonArray size = step.value(QStringLiteral("resize")).toArray();
            if (size.size() == 2)
                window->resize(size.at(0).toInt(), size.at(1).toInt());
            const QJsonArray pos = step.value(QStringLiteral("move")).toArray();
            if (pos.size() == 2)
                window->move(pos.at(0).toInt(), pos.at(1).toInt());
            const QString hide = step.value(QStringLiteral("hideToolbar")).toString();
            if (auto *toolBar = hide.isEmpty() ? nullptr : window->findChild<QToolBar *>(hide))
                toolBar->hide();
            if (step.value(QStringLiteral("key")).toString() == QLatin1String("escape")) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &press);
            }
        } else if (op == QLatin1String("hyperlink")) {
            result[QStringLiteral("result")] = m_pApp->GetMainFrame()->ShowHyperLinkMessage(
                step.value(QStringLiteral("text")).toString().toStdWString(),
                step.value(QStringLiteral("buttons")).toInt(),
                step.value(QStringLiteral("title")).toString().toStdWString());
        } else if (op == QLatin1String("look")) {
            // The visual style in force: its name and whether the application's style
            // sheet holds "find".
            IAppLookManager *look = m_pApp->GetMainFrame()->GetAppLookManager();
            result[QStringLiteral("style")] = look ? QString::fromStdWString(look->GetStyleInfo().sName) : QString();
            result[QStringLiteral("sheetHas")]
                = qApp->styleSheet().contains(step.value(QStringLiteral("find")).toString());
            // The tab rows of the docked bars' groups, as drawn: the colour just inside
            // each one's first tab, where the style's background shows.
            QJsonArray barTabColours;
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *tabs = qobject_cast<QTabBar *>(widget);
                if (!tabs || tabs->count() == 0)
                    continue;
                QWidget *group = tabs->parentWidget();
                while (group && !group->inherits("CTEFloatingDocBar"))
                    group = group->parentWidget();
                const QRect tab = tabs->tabRect(0);
                if (!group || tab.width() < 8 || tab.height() < 4)
                    continue;
                const QImage drawn = tabs->grab().toImage();
                const qreal ratio = drawn.devicePixelRatio();
                const QPoint inside(qRound((tab.left() + 3) * ratio), qRound(tab.center().y() * ratio));
                barTabColours.append(drawn.valid(inside) ? drawn.pixelColor(inside).name() : QString());
            }
            result[QStringLiteral("barTabColours")] = barTabColours;
        } else if (op == QLatin1String("colours")) {
            // Text colour, font style and background the editor buffer holds at each
            // [column, line].
            auto *document = dynamic_cast<IStandartDocument *>(Doc(step));
            TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
            QJsonArray colors;
            QJsonArray fonts;
            QJsonArray backs;
            for (const QJsonValue &point : step.value(QStringLiteral("points")).toArray()) {
                const QJsonArray xy = point.toArray();
                const TE::Editor::SDocCharData data = buffer->GetCharData(xy.at(0).toInt(), xy.at(1).toInt());
                colors.append(double(data.m_nColor));
                fonts.append(data.m_nFontStyle);
                backs.append(double(data.m_nBkColor));
            }
            result[QStringLiteral("colors")] = colors;
            result[QStringLiteral("fonts")] = fonts;
            result[QStringLiteral("backs")] = backs;
            auto parser = boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(
                m_pApp->GetComponent(L"IParserComponent"));
            TE::SyntaxParser::GRDocumentPtr parsed
                = parser ? parser->GetDocManager()->FindDocument(document) : TE::SyntaxParser::GRDocumentPtr();
            result[QStringLiteral("factory")] = parsed ? QString::fromStdWString(parsed->GetFactoryName()) : QString();
        } else if (op == QLatin1String("project")) {
            // The project model: open a project (path), store a value (xml, key), list
            // the tree below the root and the project's files.
            auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(
                m_pApp->GetComponent(L"IPMComponent"));
            TE::Portfolio::IPortfolio *model = component ? component->GetPortfolio() : nullptr;
            result[QStringLiteral("found")] = model != nullptr;
            if (model) {
                if (!path.empty())
                    model->OpenProject(path);
                // "reload": the project's tree read again from the disk.
                if (step.value(QStringLiteral("reload")).toBool())
                    model->ReloadProject();
                if (step.contains(QStringLiteral("key")))
                    model->SetValue(step.value(QStringLiteral("xml")).toString().toStdWString(),
                                    step.value(QStringLiteral("key")).toString().toStdWString());
                // "value": the stored value of a key, as the project model gives it.
                if (step.contains(QStringLiteral("value")))
                    result[QStringLiteral("value")] = QString::fromStdWString(
                        model->GetValue(step.value(QStringLiteral("value")).toString().toStdWString()));
                // "languageChanged": the model's notice that "PM_LANGUAGE" changed.
                if (step.value(QStringLiteral("languageChanged")).toBool())
                    model->sigLanguageChanged();
                // "close": closes the project; the value is the flag of an application
                // that closes (1) or of an ordinary close (0).
                if (step.contains(QStringLiteral("close")))
                    model->CloseProject(step.value(QStringLiteral("close")).toInt());
                result[QStringLiteral("projectFile")] = QString::fromStdWString(model->GetProjectFilePath());
                QJsonArray children;
                if (auto root = model->GetProjectTree()->begin()) {
                    for (auto child = root.begin(); child; ++child)
                        children.append(QString::fromStdWString(child->path));
                }
                result[QStringLiteral("children")] = children;
                std::vector<std::wstring> files;
                model->GetFiles(files);
                QJsonArray list;
                for (const std::wstring &file : files)
                    list.append(QString::fromStdWString(file));
                result[QStringLiteral("files")] = list;
            }
            // The "Project" bar's tree: each item as its text, children nested.
            std::function<QJsonArray(QTreeWidgetItem *)> items = [&items](QTreeWidgetItem *parent) {
                QJsonArray out;
                for (int i = 0; i < parent->childCount(); ++i) {
                    QTreeWidgetItem *child = parent->child(i);
                    out.append(child->childCount() ? QJsonValue(QJsonObject{{child->text(0), items(child)}})
                                                   : QJsonValue(child->text(0)));
                }
                return out;
            };
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            if (auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("ProjectBrowser"))) {
                result[QStringLiteral("browser")] = items(tree->invisibleRootItem());
                result[QStringLiteral("browserVisible")] = tree->isVisible();
                result[QStringLiteral("browserCurrent")] = tree->currentItem() ? tree->currentItem()->text(0) : QString();
            }
        } else if (op == QLatin1String("browser")) {
            // The "Project" bar's tree as the user works it: a double click on the item
            // "doubleClick", then "text" typed into the tree, then the keys "keys".
            QMainWindow *window = m_pApp->GetMainFrame()->GetMainWindow();
            auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("ProjectBrowser"));
            result[QStringLiteral("found")] = tree != nullptr;
            if (tree) {
                tree->setFocus(Qt::OtherFocusReason);
                const QString clicked = step.value(QStringLiteral("doubleClick")).toString();
                if (!clicked.isEmpty()) {
                    const QList<QTreeWidgetItem *> found
                        = tree->findItems(clicked, Qt::MatchExactly | Qt::MatchRecursive);
                    result[QStringLiteral("clicked")] = !found.isEmpty();
                    if (!found.isEmpty()) {
                        tree->scrollToItem(found.first());
                        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                                           tree->visualItemRect(found.first()).center());
                    }
                }
                // "select": a click on that item.
                const QString selected = step.value(QStringLiteral("select")).toString();
                if (!selected.isEmpty()) {
                    const QList<QTreeWidgetItem *> found
                        = tree->findItems(selected, Qt::MatchExactly | Qt::MatchRecursive);
                    result[QStringLiteral("selected")] = !found.isEmpty();
                    if (!found.isEmpty()) {
                        tree->scrollToItem(found.first());
                        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
                    }
                }
                if (step.contains(QStringLiteral("text")))
                    QTest::keyClicks(tree, step.value(QStringLiteral("text")).toString());
                typeKeys(tree, step.value(QStringLiteral("keys")).toArray());
                const QString renamed = step.value(QStringLiteral("rename")).toString();
                if (!renamed.isEmpty())
                    RenameInBrowser(tree, renamed, step, result);
                result[QStringLiteral("current")] = tree->currentItem() ? tree->currentItem()->text(0) : QString();
            }
        } else if (RunTerminalStep(m_pApp, op, step, result)) {
            // The terminal bars.
        } else if (RunHelpStep(m_pApp, op, step, Doc(step), result)) {
            // The Dynamic Help bar and the editor's context menu.
        } else if (RunExtendedMenuStep(m_pApp, op, step, Doc(step), result)) {
            // The extended menu's button and the pickers it opens.
        } else if (RunFindStep(m_pApp, op, step, Doc(step), result)) {
            // The find dialog, the incremental search bar and the result bar.
        } else if (RunWebStep(m_pApp, op, step, result)) {
            // The web preview: the window's switch, its page and its links.
        } else if (RunDebugStep(m_pApp, op, step, result)) {
            // The debugger's bars.
        } else if (RunTransferStep(m_pApp, op, step, result)) {
            // The Explorer bar, the transfer dialogs and running transfers.
        } else if (op == QLatin1String("appProperty")) {
            // What other plug-ins publish as properties of the application object: each
            // of "names" with its list of texts. "waitFor" {"name", "rows"}: first waits
            // (at most "ms") until that property holds at least so many texts.
            const QJsonObject waitFor = step.value(QStringLiteral("waitFor")).toObject();
            if (!waitFor.isEmpty()) {
                const QByteArray name = waitFor.value(QStringLiteral("name")).toString().toUtf8();
                QElapsedTimer waited;
                waited.start();
                while (qApp->property(name.constData()).toStringList().size() < waitFor.value(QStringLiteral("rows")).toInt()
                       && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(20000))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            QJsonObject values;
            for (const QJsonValue &name : step.value(QStringLiteral("names")).toArray())
                values[name.toString()]
                    = QJsonArray::fromStringList(qApp->property(name.toString().toUtf8().constData()).toStringList());
            result[QStringLiteral("values")] = values;
        } else if (op == QLatin1String("setting")) {
            // The settings store: "value" stores one first; the value is read back, and
            // whether the key (and "otherKey") exists.
            ITERegistryManager *settings = m_pApp->GetRegistryManager();
            const std::wstring key = step.value(QStringLiteral("key")).toString().toStdWString();
            const std::wstring name = step.value(QStringLiteral("name")).toString().toStdWString();
            if (step.contains(QStringLiteral("value")))
                settings->SetValue(key, name, step.value(QStringLiteral("value")).toString().toStdWString());
            result[QStringLiteral("value")] = QString::fromStdWString(settings->GetValue(key, name));
            result[QStringLiteral("exists")] = settings->IsKeyExist(key);
            if (step.contains(QStringLiteral("otherKey")))
                result[QStringLiteral("otherExists")]
                    = settings->IsKeyExist(step.value(QStringLiteral("otherKey")).toString().toStdWString());
            result[QStringLiteral("portable")] = settings->IsPortable();
        } else if (op == QLatin1String("wizard")) {
            // A plug-in's wizard through the main frame; the dialog is answered from
            // "dialogs" (a refused Finish leaves it open: "closeIfOpen" closes it then).
            CProbeWizardHandler handler;
            // "refuse": the handler refuses Finish with that text.
            handler.m_sRefusal = step.value(QStringLiteral("refuse")).toString();
            result[QStringLiteral("returned")] = QString::fromStdWString(
                m_pApp->GetMainFrame()->RunHTMLWizard(step.value(QStringLiteral("xml")).toString().toStdWString(),
                                                      &handler));
            result[QStringLiteral("finished")] = QJsonArray::fromStringList(handler.m_finished);
            result[QStringLiteral("results")] = QJsonArray::fromStringList(handler.m_results);
            result[QStringLiteral("changes")] = QJsonArray::fromStringList(handler.m_changes);
        } else if (op == QLatin1String("openAll")) {
            // Several files opened one after the other with no event handled in between,
            // as a drop of many files does; "as" names them.
            const QJsonArray paths = step.value(QStringLiteral("paths")).toArray();
            const QJsonArray names = step.value(QStringLiteral("as")).toArray();
            int opened = 0;
            for (int i = 0; i < paths.size(); ++i) {
                IDocument *document = Manager()->OpenDocument(paths.at(i).toString().toStdWString(), nullptr, 1);
                if (document) {
                    ++opened;
                    Keep(names.at(i).toString(), document);
                }
            }
            result[QStringLiteral("opened")] = opened;
        } else if (op == QLatin1String("openShownEach")) {
            // Files opened one after the other, each shown and laid out in its tab before
            // the next: how long that takes in all ("ms").
            QElapsedTimer clock;
            clock.start();
            int shown = 0;
            for (const QJsonValue &value : step.value(QStringLiteral("paths")).toArray()) {
                IDocument *document = Manager()->OpenFile(value.toString().toStdWString(), nullptr);
                IView *view = document ? document->GetActiveView() : nullptr;
                auto *window = dynamic_cast<TE::Editor::IWnd *>(view);
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < 10000
                       && !(window && window->GetWidget() && window->GetWidget()->isVisible()))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::processEvents();
                shown += window && window->GetWidget() && window->GetWidget()->isVisible();
            }
            result[QStringLiteral("ms")] = double(clock.elapsed());
            result[QStringLiteral("shown")] = shown;
        } else if (op == QLatin1String("clone")) {
            // A second view of the document in its window, over a clone document.
            IDocument *document = Doc(step);
            IView *view = document ? document->GetActiveView() : nullptr;
            IChildFrame *frame = view ? view->GetChildFrame() : nullptr;
            result[QStringLiteral("ok")] = frame && frame->CreateCloneView() != nullptr;
            Settle();
        } else if (op == QLatin1String("heap")) {
            // The bytes the program holds on its heap, once the work in the queue is done.
            for (int round = 0; round < 5; ++round)
                Settle();
            malloc_trim(0);
            result[QStringLiteral("bytes")] = double(mallinfo2().uordblks);
        } else if (op == QLatin1String("views")) {
            // Every document's views as the user would find them, read without making
            // anything: the editing widgets they hold, what their views raised so far,
            // and the caret and first line of those that have a widget. With "atLeast",
            // first waits (up to "ms") until that many documents are open.
            QElapsedTimer openWait;
            openWait.start();
            while (int(Manager()->GetDocumentTitles().size()) < step.value(QStringLiteral("atLeast")).toInt()
                   && openWait.elapsed() < step.value(QStringLiteral("ms")).toInt())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QJsonArray documents;
            for (const std::wstring &title : Manager()->GetDocumentTitles()) {
                IDocument *document = Manager()->FindDocument(title);
                QJsonObject entry;
                const QString name = QString::fromStdWString(document->GetTitle());
                entry[QStringLiteral("name")] = name;
                auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
                auto *widget = dynamic_cast<QWidget *>(view);
                int widgets = 0;
                for (QWidget *child : widget ? widget->findChildren<QWidget *>() : QList<QWidget *>())
                    widgets += child->inherits("QsciScintillaBase") ? 1 : 0;
                entry[QStringLiteral("widgets")] = widgets;
                entry[QStringLiteral("events")] = m_viewEvents[name];
                if (widgets > 0 && view->GetViewEdit()) {
                    TE::Editor::IPositioning *positioning = view->GetViewEdit()->GetPositioning();
                    const TE::CTextPoint caret = positioning->GetCaret()->GetDocCaret();
                    entry[QStringLiteral("caret")] = QJsonArray{caret.x, caret.y};
                    entry[QStringLiteral("firstLine")] = positioning->GetScroller()->GetFirstVisibleLine();
                }
                documents.append(entry);
            }
            result[QStringLiteral("views")] = documents;
            int total = 0;
            for (QWidget *widget : QApplication::allWidgets())
                total += widget->inherits("QsciScintillaBase") && widget->parentWidget() ? 1 : 0;
            result[QStringLiteral("editWidgets")] = total;
        } else if (op == QLatin1String("tipHandler")) {
            // A tooltip handler added through the SDK (see CProbeTipHandler); with "remove"
            // the handlers of that name are removed instead.
            if (step.value(QStringLiteral("remove")).toBool()) {
                const QString name = step.value(QStringLiteral("name")).toString();
                for (auto it = m_tipHandlers.begin(); it != m_tipHandlers.end();) {
                    if ((*it)->GetName() == name) {
                        m_pApp->GetMainFrame()->GetToolTipManager()->RemoveHandler(*it);
                        it = m_tipHandlers.erase(it);
                    } else {
                        ++it;
                    }
                }
                return result;
            }
            auto handler = boost::make_shared<CProbeTipHandler>(m_pApp, step, &m_tipLog);
            m_tipHandlers.push_back(handler);
            m_pApp->GetMainFrame()->GetToolTipManager()->AddHandler(
                handler, step.value(QStringLiteral("alsoWhenOff")).toBool());
        } else if (op == QLatin1String("setPref")) {
            IPreferenceVariable *variable = m_pApp->GetASManager()->FindVariable(
                step.value(QStringLiteral("name")).toString().toStdWString());
            result[QStringLiteral("found")] = variable != nullptr;
            if (variable)
                variable->SetInt(step.value(QStringLiteral("value")).toInt());
        } else if (op == QLatin1String("hover") || op == QLatin1String("tip")) {
            // "hover": the mouse moves over the character (line, column) of the document's
            // view, moved by (dx, dy) pixels, and rests there "ms" milliseconds. Both report
            // the tooltip window shown, the handlers asked since the last report and the
            // keys that reached the view.
            IDocument *document = Doc(step);
            // "resetPeak": the program's peak resident memory starts again from what it
            // holds now ("rssBeforeKb"); "rssKb" and "peakKb" follow.
            if (step.value(QStringLiteral("resetPeak")).toBool()) {
                result[QStringLiteral("rssBeforeKb")] = ProcStatusKb("VmRSS");
                QFile clear(QStringLiteral("/proc/self/clear_refs"));
                result[QStringLiteral("peakReset")] = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
            }
            if (op == QLatin1String("hover") && document) {
                QWidget *widget = focusView(document, result);
                auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
                TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
                if (widget && edit) {
                    WatchKeys(edit);
                    if (step.contains(QStringLiteral("awayDy"))) {
                        // First over the view's top left, moved down by "awayDy" pixels: a
                        // tooltip shown below another line closes, the view sees the move.
                        QCursor::setPos(widget->mapToGlobal(QPoint(2, 2 + step.value(QStringLiteral("awayDy")).toInt())));
                        QElapsedTimer away;
                        away.start();
                        while (away.elapsed() < 150)
                            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    }
                    const QRect character = edit->GetCharRect(
                        TE::CTextPoint(step.value(QStringLiteral("column")).toInt(), step.value(QStringLiteral("line")).toInt()));
                    QPoint at = character.center()
                                + QPoint(step.value(QStringLiteral("dx")).toInt(), step.value(QStringLiteral("dy")).toInt());
                    // "toStatusBar": out of the view, onto the middle of the main window's status bar.
                    QStatusBar *bar = m_pApp->GetMainFrame()->GetMainWindow()->statusBar();
                    if (step.value(QStringLiteral("toStatusBar")).toBool() && bar)
                        at = widget->mapFromGlobal(bar->mapToGlobal(bar->rect().center()));
                    CMoveWatch moved(widget->mapToGlobal(at));
                    QCursor::setPos(widget->mapToGlobal(at));
                    result[QStringLiteral("charTopLeft")] = QJsonArray{widget->mapToGlobal(character.topLeft()).x(),
                                                                      widget->mapToGlobal(character.topLeft()).y()};
                    result[QStringLiteral("lineHeight")] = edit->GetLineHeight();
                    result[QStringLiteral("inView")] = widget->rect().contains(at);
                    // The rest counts from the moment the program has seen the move (the
                    // display delivers it in its own time).
                    result[QStringLiteral("moveSeen")] = moved.Wait();
                }
                // With "untilTip" the rest ends as soon as a tooltip shows.
                const bool untilTip = step.value(QStringLiteral("untilTip")).toBool();
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < step.value(QStringLiteral("ms")).toInt(800)
                       && !(untilTip && m_pApp->GetMainFrame()->GetToolTipManager()->IsToolTipVisible())) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(5);
                }
            }
            result[QStringLiteral("tipVisible")] = m_pApp->GetMainFrame()->GetToolTipManager()->IsToolTipVisible();
            result[QStringLiteral("rssKb")] = ProcStatusKb("VmRSS");
            result[QStringLiteral("peakKb")] = ProcStatusKb("VmHWM");
            QJsonArray shown;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *tip = qobject_cast<QTextEdit *>(window);
                if (tip && window->inherits("CToolTip") && window->isVisible()) {
                    // "swatch": the colour painted near the top of the window's left quarter.
                    const QImage painted = window->grab().toImage();
                    shown.append(QJsonObject{{QStringLiteral("text"), tip->toPlainText()},
                                             {QStringLiteral("x"), window->x()},
                                             {QStringLiteral("y"), window->y()},
                                             {QStringLiteral("width"), window->width()},
                                             {QStringLiteral("height"), window->height()},
                                             {QStringLiteral("swatch"),
                                              painted.pixelColor(painted.width() / 4, 4).name()}});
                }
            }
            result[QStringLiteral("tips")] = shown;
            result[QStringLiteral("tipAsked")] = QJsonArray::fromStringList(m_tipLog);
            m_tipLog.clear();
            result[QStringLiteral("keys")] = m_keysSeen;
            m_keysSeen = QJsonArray();
        } else if (op == QLatin1String("reparse") || op == QLatin1String("refresh")) {
            // reparse: a full pass of the parser over the document's text, with no edit.
            // refresh: the pass of the edits made since the last pass, now rather than
            // after the typing pause, so that an edit typed alone gets a pass of its own.
            auto parser = boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(
                m_pApp->GetComponent(L"IParserComponent"));
            auto *standard = dynamic_cast<IStandartDocument *>(Doc(step));
            TE::SyntaxParser::GRDocumentPtr parsed
                = parser && standard ? parser->GetDocManager()->FindDocument(standard) : TE::SyntaxParser::GRDocumentPtr();
            const bool whole = op == QLatin1String("reparse");
            if (parsed && whole)
                parsed->Parse(1);
            else if (parsed)
                parsed->Refresh(false);
            result[QStringLiteral("parsed")] = bool(parsed);
            if (whole)
                Settle();
        } else if (op == QLatin1String("complete")) {
            // Keys typed into the document's view; the completion list and tooltips then.
            IDocument *document = Doc(step);
            RunCompleteStep(m_pApp, focusView(document, result), step, document, result);
        } else if (op == QLatin1String("handlerItems")) {
            RunHandlerItemsStep(m_pApp, step, Doc(step), result);
        } else if (op == QLatin1String("ftHandler")) {
            AddFunctionTipHandler(m_pApp, step, Doc(step), result);
        } else if (op == QLatin1String("tipKeys")) {
            // Keys typed into the document's view as the keyboard delivers them.
            IDocument *document = Doc(step);
            if (QWidget *widget = focusView(document, result)) {
                auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
                if (view && view->GetViewEdit())
                    WatchKeys(view->GetViewEdit());
                typeKeys(widget, step.value(QStringLiteral("keys")).toArray());
            }
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < step.value(QStringLiteral("ms")).toInt(300)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            result[QStringLiteral("tipVisible")] = m_pApp->GetMainFrame()->GetToolTipManager()->IsToolTipVisible();
        } else if (op != QLatin1String("state")) {
            result[QStringLiteral("unknown")] = true;
        }
        result[QStringLiteral("window")] = WindowState();
        result[QStringLiteral("state")] = State();
        result[QStringLiteral("asked")] = m_messages.size();
        return result;
    }

    void WatchKeys(TE::Editor::IViewEdit *edit)
    {
        if (m_keyWatched.contains(edit))
            return;
        m_keyWatched.insert(edit);
        edit->sigKeyPressed.connect([this](int key) {
            m_keysSeen.append(key);
            return 0;
        });
    }

    IApplication *m_pApp = nullptr;
    QJsonObject m_script;
    QStringList m_answers;
    bool m_bAnswering = false;
    std::vector<boost::shared_ptr<CProbeTipHandler>> m_tipHandlers;
    QStringList m_tipLog;
    QJsonArray m_keysSeen;
    QStringList m_focusLog;
    QSet<TE::Editor::IViewEdit *> m_keyWatched;
    QJsonArray m_messages;
    QList<QJsonObject> m_dialogAnswers;
    QJsonArray m_dialogs;
    QStringList m_chooserAnswers;
    QJsonArray m_choosers;
    QJsonArray m_results;
    std::map<QString, IDocument *> m_docs;
    std::map<QString, QJsonArray> m_viewEvents;
    QJsonArray m_parserEvents;
    QJsonObject m_passFactories;
    bool m_bParserReady = false;
    CProbeUrlSink m_urls;
};

const wchar_t kName[] = PROBE_NAME;
const wchar_t kStateName[] = PROBE_STATE_NAME;
constexpr bool kMainProbe = PROBE_MAIN;

// Counts the timer events an object gets, by timer, from the start of a burst of input;
// the timers seen before it are the object's periodic ones.
class CTimerCounter : public QObject
{
public:
    void StartBurst()
    {
        m_before = QSet<int>(m_seen.begin(), m_seen.end());
        m_bBurst = true;
    }
    // The states were refreshed: by the timer whose event is being handled.
    void Refreshed()
    {
        if (m_bBurst && m_nCurrent != 0)
            m_refreshIds.insert(m_nCurrent);
    }
    int RefreshEvents() const { return Count([this](int id) { return m_refreshIds.contains(id); }); }
    int StrayEvents() const
    {
        return Count([this](int id) { return !m_refreshIds.contains(id) && !m_before.contains(id); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            m_nCurrent = static_cast<QTimerEvent *>(event)->timerId();
            m_seen.append(m_nCurrent);
            if (m_bBurst)
                m_afterBurst.append(m_nCurrent);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    template<typename Pick>
    int Count(Pick pick) const
    {
        return int(std::count_if(m_afterBurst.begin(), m_afterBurst.end(), pick));
    }

    QList<int> m_seen;
    QList<int> m_afterBurst;
    QSet<int> m_before;
    QSet<int> m_refreshIds;
    int m_nCurrent = 0;
    bool m_bBurst = false;
};

// TESSEL_PROBE_THROW="<state name>:<step>[:other]": this plug-in throws in that step, an
// SDK error, or with "other" something that is no standard exception at all.
void ThrowIfAsked(const char *step)
{
    const QStringList parts = qEnvironmentVariable("TESSEL_PROBE_THROW").split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.at(0) != QString::fromWCharArray(kStateName) || parts.at(1) != QLatin1String(step))
        return;
    if (parts.value(2) == QLatin1String("other"))
        throw 42;
    throw TE::Base::CWorkError(std::string("probe refuses ") + step, __LINE__, __FILE__);
}

// Runs until asked to stop, then says so in the trace.
class CProbeJob : public IThread
{
public:
    IThreadCtrl *m_pCtrl = nullptr;

    void Release() override { delete this; }
    void Run() override
    {
        while (!(m_pCtrl && m_pCtrl->IsStopRequested()))
            QThread::msleep(10);
        Trace(QStringLiteral("probe thread stopped"));
    }
    void OnEnd() override {}
    int GetState() override { return 0; }
    std::wstring GetName() override { return L"CProbeJob"; }
};

class CProbePlugin : public CStorageImpl<IPlugin>
{
public:
    std::wstring GetPluginName() override { return kName; }
    std::wstring GetClassName() override { return L"CProbePlugin"; }
    QIcon GetIcon() override { return {}; }
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

    void AttachApplication(IApplication *app) override
    {
        m_pApp = app;
        TraceStep("attach");
        ThrowIfAsked("AttachApplication");
        if (!kMainProbe)
            return;
        // Tests against a local HTTPS server hand over its CA (Qt reads no SSL_CERT_FILE).
        const QString caFile = qEnvironmentVariable(TestHttps::CHttpsServer::ProbeCaVariable());
        m_bTrustedCa = !caFile.isEmpty() && TestHttps::CHttpsServer::TrustInThisProcess(caFile);
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_DOCK")) {
            const QJsonObject script
                = QJsonDocument::fromJson(qgetenv("TESSEL_PROBE_DOCK")).object();
            m_pDocking = std::make_unique<CProbeDocking>(app, script);
        }
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_DOCS")) {
            const QJsonObject script
                = QJsonDocument::fromJson(qgetenv("TESSEL_PROBE_DOCS")).object();
            m_pDocuments = std::make_unique<CProbeDocuments>(app, script);
            // News feeds registered as a component would, before the start-up reading.
            for (const QJsonValue &feed : script.value(QStringLiteral("feeds")).toArray()) {
                const QJsonArray parts = feed.toArray();
                app->GetRSSReader()->AddFeed(parts.at(0).toString().toStdWString(),
                                             parts.at(1).toString().toStdWString(),
                                             parts.at(2).toString().toStdWString());
            }
        }
        app->sigFirstRun.connect([this](IApplication *) { Event("sigFirstRun"); });
        app->sigAppStarted.connect([this] { OnStarted(); });
        app->sigAppClosing.connect([this] { Event("sigAppClosing"); });
        IMainFrame *frame = app->GetMainFrame();
        frame->sigMainFrameCreated.connect([this](IMainFrame *) { Event("sigMainFrameCreated"); });
        frame->sigMainFrameAddBars.connect([this](IMainFrame *) {
            Event("sigMainFrameAddBars");
            if (m_pDocking)
                m_pDocking->CreateBars();
        });
        frame->sigFillLiteMenu.connect([this](IMenu *) { Event("sigFillLiteMenu"); });
        frame->sigFillMenu.connect([this](IMenu *) { Event("sigFillMenu"); });
        frame->sigAfterFillMenu.connect([this](IMenu *) { Event("sigAfterFillMenu"); });
        frame->sigFillDSMenu.connect([this](IMenu *) { Event("sigFillDSMenu"); });
        frame->sigFillContextMenus.connect(
            [this](IContextMenuManager *) { Event("sigFillContextMenus"); });
        frame->sigFillMDIMenu.connect([this](IContextMenu *) { Event("sigFillMDIMenu"); });
        frame->sigFillToolBar.connect([this](IToolBar *) { Event("sigFillToolBar"); });
        frame->sigMainFrameLoaded.connect([this](IMainFrame *) {
            Event("sigMainFrameLoaded");
            // "early": paths opened before the program restores its last session.
            if (m_pDocuments)
                m_pDocuments->OpenEarly();
        });
    }

    void InitComponent(IApplication *app) override
    {
        TraceStep("init");
        ThrowIfAsked("InitComponent");
        if (!kMainProbe)
            return;
        // Counts the runs in a preference of its own: proves variables survive restarts.
        IASManager *prefs = app->GetASManager();
        IPreferenceVariable *runs
            = prefs->AddIntVariable(L"probe_runs", prefs->AddTab(L"Probe/Settings"), 0, L"Runs:");
        runs->SetInt(runs->GetInt() + 1);
        // TESSEL_PROBE_REFUSE_OPEN=<file name>: opening a file of that name fails with an
        // SDK error from the pre-open signal, as a plug-in that refuses the file might.
        // TESSEL_PROBE_THROWING_HELP=<kind>[,<kind>...]: a help source per kind whose
        // loading throws ("runtime", "int"), named CProbeHelp<n>.
        const QStringList throwing = qEnvironmentVariable("TESSEL_PROBE_THROWING_HELP").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const auto &component : app->GetComponents(L"IGuidepostComponent")) {
            auto *help = dynamic_cast<TE::DynHelp::IGuidepostComponent *>(component.get());
            for (int i = 0; help && i < throwing.size(); ++i) {
                help->GetGuidepostManager()->AddHandler(
                    boost::make_shared<CThrowingHelp>(QStringLiteral("CProbeHelp%1").arg(i + 1).toStdWString(), throwing.at(i)),
                    true);
            }
        }
        const QString refused = qEnvironmentVariable("TESSEL_PROBE_REFUSE_OPEN");
        if (IDocManager *documents = refused.isEmpty() ? nullptr : app->GetDocManager()) {
            documents->sigPreOpenFile.connect([refused](const std::wstring &path) -> int {
                if (QFileInfo(QString::fromStdWString(path)).fileName() == refused)
                    throw TE::Base::CWorkError("probe refuses to open " + refused.toStdString(), __LINE__, __FILE__);
                return 0;
            });
        }
    }

    void PostInitComponent(IApplication *) override
    {
        TraceStep("postinit");
        ThrowIfAsked("PostInitComponent");
    }

    void SaveState() override
    {
        TraceStep("save state");
        ThrowIfAsked("SaveState");
        m_pApp->GetRegistryManager()->SetValue(L"Plugins", kStateName, m_bActive ? L"active" : L"none");
    }

    void LoadState() override
    {
        ThrowIfAsked("LoadState");
        m_bActive = m_pApp->GetRegistryManager()->GetValue(L"Plugins", kStateName) == L"active";
        TraceStep(m_bActive ? "load state active" : "load state off");
    }

private:
    void TraceStep(const char *step)
    {
        Trace(QStringLiteral("plugin %1 %2").arg(QString::fromWCharArray(kName), QLatin1String(step)));
    }

    void Event(const char *name)
    {
        Trace(QStringLiteral("event ") + QLatin1String(name));
        m_events.append(QLatin1String(name));
        // Whether the user could see the main window when the event came.
        IMainFrame *frame = m_pApp->GetMainFrame();
        m_windowShown[QLatin1String(name)] = frame && frame->GetMainWindow() && frame->GetMainWindow()->isVisible();
        WriteReport();
    }

    void OnStarted()
    {
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_THREAD")) {
            auto *job = new CProbeJob;
            job->m_pCtrl = m_pApp->GetThreadManager()->CreateThread(job, true);
            job->m_pCtrl->Start();
        }
        if (m_pDocking) {
            m_pDocking->RunSteps();
            m_dock = m_pDocking->Report();
        }
        if (m_pDocuments) {
            m_pDocuments->RunSteps();
            m_docs = m_pDocuments->Report();
        }
        // The top-level widgets left once the main window is up: the start-up's own
        // windows (the splash) are gone by then.
        TE::Base::RunAfterWindowShown(qApp, [this] {
            QJsonArray classes;
            for (QWidget *widget : QApplication::topLevelWidgets())
                classes.append(QLatin1String(widget->metaObject()->className()));
            m_topLevelsShown = classes;
            WriteReport();
        });
        Event("sigAppStarted");
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_HOLD")) {
            Hold(qEnvironmentVariableIntValue("TESSEL_PROBE_HOLD"));
            return;
        }
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_REFRESH")) {
            MeasureRefresh();
            return;
        }
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_QUIT")) {
            // Lines posted to the output window during start-up have arrived by now.
            QTimer::singleShot(0, qApp, [this] {
                WriteReport();
                QCoreApplication::quit();
            });
        }
    }

    // Stays up (at most ms milliseconds) until a document opens after the start, which
    // another instance may hand over; the documents opened are reported under "opened".
    // With TESSEL_PROBE_HOLD_DOCS it waits instead until that many documents are open,
    // whenever they opened.
    void Hold(int ms)
    {
        const int wanted = qEnvironmentVariableIntValue("TESSEL_PROBE_HOLD_DOCS");
        const auto done = [this, wanted] {
            if (wanted > 0 && m_pApp->GetDocManager()->GetDocumentCount() < wanted)
                return;
            WriteReport();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        };
        m_pApp->GetDocManager()->sigDocumentOpened.connect([this, done](IDocument *document) {
            m_opened.append(QString::fromStdWString(document->GetTitle()));
            done();
        });
        if (wanted > 0)
            done();
        QTimer::singleShot(ms, qApp, [this] {
            WriteReport();
            QCoreApplication::quit();
        });
    }

    // A burst of key releases must lead to one refresh of the command states, by one
    // timer. Every timer event of the main window is counted: after the burst, one whose
    // timer neither ran before it nor refreshed the states is a timer left running.
    void MeasureRefresh()
    {
        IMainFrame *frame = m_pApp->GetMainFrame();
        m_timers = std::make_unique<CTimerCounter>();
        frame->GetMainWindow()->installEventFilter(m_timers.get());
        frame->sigCommandStatesUpdated.connect([this] {
            ++m_refreshes;
            m_timers->Refreshed();
        });
        // Long enough to see every periodic timer of the program fire.
        QTimer::singleShot(1500, qApp, [this, frame] {
            m_timers->StartBurst();
            m_refreshes = 0;
            for (int i = 0; i < 5; ++i) {
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(frame->GetMainWindow(), &release);
            }
            QTimer::singleShot(1000, qApp, [this] {
                m_measuredRefreshes = m_refreshes;
                m_refreshTimerEvents = m_timers->RefreshEvents();
                m_strayTimerEvents = m_timers->StrayEvents();
                WriteReport();
                QCoreApplication::quit();
            });
        });
    }

    static QStringList OutputLines() { return outputBarLines(); }

    void WriteReport()
    {
        const QString path = qEnvironmentVariable("TESSEL_PROBE_OUT");
        if (path.isEmpty())
            return;
        QJsonObject report;
        report[QStringLiteral("events")] = m_events;
        report[QStringLiteral("windowShown")] = m_windowShown;
        report[QStringLiteral("topLevelsShown")] = m_topLevelsShown;
        QJsonArray plugins;
        for (const std::wstring &name : m_pApp->GetPluginNames())
            plugins.append(QString::fromStdWString(name));
        report[QStringLiteral("plugins")] = plugins;
        QJsonObject texts;
        for (const wchar_t *english : {L"&File", L"&Help", L"Preferences...", L"No such text in any file"})
            texts[QString::fromWCharArray(english)] = m_pApp->LoadQString(english);
        report[QStringLiteral("texts")] = texts;
        IASManager *prefs = m_pApp->GetASManager();
        if (IPreferenceVariable *language = prefs->FindVariable(L"te_ls_language"))
            report[QStringLiteral("language")] = QString::fromStdWString(language->GetString());
        if (IPreferenceVariable *runs = prefs->FindVariable(L"probe_runs"))
            report[QStringLiteral("runs")] = runs->GetInt();
        report[QStringLiteral("active")] = m_bActive;
        report[QStringLiteral("trustedCa")] = m_bTrustedCa;
        report[QStringLiteral("refreshes")] = m_measuredRefreshes;
        report[QStringLiteral("refreshTimerEvents")] = m_refreshTimerEvents;
        report[QStringLiteral("strayTimerEvents")] = m_strayTimerEvents;
        if (!m_dock.isEmpty())
            report[QStringLiteral("dock")] = m_dock;
        if (!m_docs.isEmpty())
            report[QStringLiteral("docs")] = m_docs;
        if (!m_opened.isEmpty())
            report[QStringLiteral("opened")] = m_opened;
        QJsonArray documents;
        for (const std::wstring &title : m_pApp->GetDocManager()->GetDocumentTitles())
            documents.append(QString::fromStdWString(title));
        report[QStringLiteral("documents")] = documents;
        // Plug-ins are found by their exact display name.
        report[QStringLiteral("foundExact")] = m_pApp->GetPlugin(kName) == this;
        report[QStringLiteral("foundOtherCase")]
            = m_pApp->GetPlugin(QString::fromWCharArray(kName).toLower().toStdWString()) != nullptr;
        if (IMainFrame *frame = m_pApp->GetMainFrame()) {
            QMainWindow *window = frame->GetMainWindow();
            report[QStringLiteral("menus")] = dumpMenu(window->menuBar()->actions());
            QJsonObject toolBars;
            for (QToolBar *toolBar : window->findChildren<QToolBar *>())
                toolBars[toolBar->objectName()] = dumpMenu(toolBar->actions());
            report[QStringLiteral("toolbars")] = toolBars;
        }
        report[QStringLiteral("platform")] = QGuiApplication::platformName();
        report[QStringLiteral("scaleX10")] = m_pApp->GetScaleFactorX10();
        report[QStringLiteral("smallIcon")] = qApp->style()->pixelMetric(QStyle::PM_SmallIconSize);
        report[QStringLiteral("output")] = QJsonArray::fromStringList(OutputLines());
        report[QStringLiteral("appPath")] = QString::fromStdWString(m_pApp->GetAppPath());
        report[QStringLiteral("userDataPath")] = QString::fromStdWString(m_pApp->GetUserDataPath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(report).toJson());
    }

    IApplication *m_pApp = nullptr;
    std::unique_ptr<CProbeDocking> m_pDocking;
    QJsonObject m_dock;
    bool m_bTrustedCa = false;   // the CA file of TESSEL_PROBE_CA_FILE was added
    std::unique_ptr<CProbeDocuments> m_pDocuments;
    QJsonObject m_docs;
    QJsonArray m_opened;
    int m_refreshes = 0;
    int m_measuredRefreshes = -1;
    std::unique_ptr<CTimerCounter> m_timers;
    int m_refreshTimerEvents = -1;
    int m_strayTimerEvents = -1;
    QJsonArray m_events;
    QJsonObject m_windowShown;
    QJsonArray m_topLevelsShown;
    bool m_bActive = false;
};

CProbePlugin g_probe;

IPlugin *EntryPlugin()
{
    ThrowIfAsked("GetPluginComponent");
    return &g_probe;
}

} // namespace

TESSEL_PLUGIN_ENTRY(EntryPlugin())

#include "ProbePlugin.moc"

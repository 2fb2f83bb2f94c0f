// Crash reports, written by real processes that really crash: a small probe program that
// fails on request, and the real program with a plug-in that fails during start-up.

#include "App/App/CrashHandler.h"
#include "AppSandbox.h"
#include "TestHelpers.h"
#include "Lib/StringConv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <csignal>

namespace {

// Accepts lower-case digits without leading zeros, so 0x0 and 0x1f pass while 0x01f and 0x1F do
// not. It brings its own capturing group, so each %1 in the patterns below takes up a group
// number.
const QString kHex = QStringLiteral("(0|[1-9a-f][0-9a-f]*)");
const QString kProbeName = QFileInfo(QStringLiteral(TESSEL_CRASHPROBE)).fileName();
const QString kCrashBox = QStringLiteral("Crash|CRASH\r\nUnhandled Exception");

struct Module
{
    QString name;
    quint64 start = 0;
    quint64 end = 0;
};

struct Frame
{
    QString symbol;
    QString module;
    quint64 pc = 0;
};

// One parsed report. In crashModule null and empty differ: null stands for a blank crash line,
// empty for a line that has an offset but no name.
struct Report
{
    QString stamp;
    quint64 address = 0;
    QString build;
    QString crashModule; // null when the line names no module
    quint64 offset = 0;
    QVector<Module> modules;
    QString marker;
    QVector<Frame> stack;
    QString exception; // null when the report has no exception row
};

quint64 hex(const QString &digits)
{
    // toULongLong gives 0 for text it can't read, so callers pass only digits that kHex has
    // matched.
    return digits.toULongLong(nullptr, 16);
}

// Splits the log into reports. Fails unless the whole log is a run of well-formed
// reports, so a damaged earlier report shows up too.
bool parseReports(const QByteArray &log, QVector<Report> *reports, QString *error)
{
    // The groups are 1 stamp, 2 address, 3 build, 4 crash line, 5 module lines, 6 marker, 7 stack
    // lines and 8 exception; another group or %1 in between shifts these numbers. The optional
    // last part can't take in the next report, because it needs a letter after its first line
    // break where a new report has a second line break.
    static const QRegularExpression reportPattern(
        QStringLiteral("\n\n(\\d\\d\\.\\d\\d\\.\\d\\d--\\d\\d:\\d\\d)\n"
                       "crash on address :: 0x%1\n"
                       "Program build version in ([^\n]*)\n"
                       "Crash in ([^\n]*)\n"
                       "Modules ::\n"
                       "((?:Module name:: [^\n]*\n)*)"
                       "\n\n!!([A-Z_ ]+)!!\n\n"
                       "\nBEGIN UNWINDE STACK\n"
                       "((?:stack record:: [^\n]*\n)*)"
                       "\nEND UNWINDE STACK\n"
                       "(?:\nException: ([^\n]*)\n)?")
            .arg(kHex));
    static const QRegularExpression crashPattern(
        QStringLiteral("^Module name:: (?:(.+) ; )? Offset 0x%1$").arg(kHex));
    static const QRegularExpression modulePattern(
        QStringLiteral("^Module name:: (?:(.+) ; )?Start Addr :: 0x%1; End Addr 0x%1;$").arg(kHex));
    // The greedy first group lets a symbol contain spaces and commas, as in
    // CrashProbe::Recurse(int, int).
    static const QRegularExpression framePattern(
        QStringLiteral("^stack record:: (.*) ;; module -- (.*)  ; 0x%1$").arg(kHex));

    const QString text = QString::fromLocal8Bit(log);
    int at = 0;
    // An empty log gives no reports and still counts as success, so callers must check the number
    // they get.
    while (at < text.size()) {
        // The anchor option makes each match begin exactly at this position. Without it the search
        // would jump over damaged text to the next good report.
        const QRegularExpressionMatch match = reportPattern.match(
            text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!match.hasMatch()) {
            *error = QStringLiteral("no well-formed report at %1:\n%2").arg(at).arg(text.mid(at, 2000));
            return false;
        }
        Report report;
        report.stamp = match.captured(1);
        report.address = hex(match.captured(2));
        report.build = match.captured(3);
        const QString crashIn = match.captured(4);
        if (!crashIn.isEmpty()) {
            const QRegularExpressionMatch crash = crashPattern.match(crashIn);
            if (!crash.hasMatch()) {
                *error = QStringLiteral("bad crash line: ") + crashIn;
                return false;
            }
            // A missing name must become an empty string, because null already stands for a blank
            // line. "Module name:: libx.so ;  Offset 0x1a" gives libx.so and 26; without the name
            // it gives an empty string and 26.
            report.crashModule = crash.captured(1).isNull() ? QStringLiteral("") : crash.captured(1);
            report.offset = hex(crash.captured(2));
        }
        // The block ends in a line break, so a plain split would give an empty last piece that
        // modulePattern refuses.
        for (const QString &line : match.captured(5).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch module = modulePattern.match(line);
            if (!module.hasMatch()) {
                *error = QStringLiteral("bad module line: ") + line;
                return false;
            }
            // An unnamed module keeps a null name here. It still compares equal to an empty
            // crashModule, since QString comparison does not tell null from empty.
            report.modules.append({module.captured(1), hex(module.captured(2)), hex(module.captured(3))});
        }
        report.marker = match.captured(6);
        for (const QString &line : match.captured(7).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch frame = framePattern.match(line);
            if (!frame.hasMatch()) {
                *error = QStringLiteral("bad stack line: ") + line;
                return false;
            }
            report.stack.append({frame.captured(1), frame.captured(2), hex(frame.captured(3))});
        }
        // captured gives a null string when the optional group took no part, which marks a report
        // without an exception line.
        report.exception = match.captured(8);
        reports->append(report);
        at = match.capturedEnd();
    }
    return true;
}

// Gives an empty list both for a log that can't be opened and for one with damage anywhere,
// dropping even the good reports before it. Tests notice through the count, and the warning tells
// which case it was.
QVector<Report> readReports(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "no log at" << path;
        return {};
    }
    QVector<Report> reports;
    QString error;
    if (!parseReports(file.readAll(), &reports, &error)) {
        qWarning().noquote() << error;
        return {};
    }
    return reports;
}

// Both ends count as inside. The pointer leads into report.modules, so it is valid only while that
// report is kept unchanged.
const Module *moduleAt(const Report &report, quint64 address)
{
    for (const Module &module : report.modules) {
        if (module.start <= address && address <= module.end)
            return &module;
    }
    return nullptr;
}

// Finds the frame nearest the fault when a symbol occurs more than once, as in recursion; -1 means
// not found.
int frameIndex(const Report &report, const QString &symbol)
{
    for (int i = 0; i < report.stack.size(); ++i) {
        if (report.stack[i].symbol == symbol)
            return i;
    }
    return -1;
}

QString stackText(const Report &report)
{
    QStringList lines;
    for (const Frame &frame : report.stack)
        lines << frame.symbol + QStringLiteral(" @ ") + frame.module;
    return lines.join(QLatin1Char('\n'));
}

// For a process that died of a signal, code holds the signal's number and not an exit value.
struct ProbeRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray stderrText;
    QStringList boxes;
    QSet<QString> stamps; // every minute stamp the run may carry
};

QString stampOf(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yy--hh:mm"));
}

// With a zone, the probe runs with TZ set to it and the stamps are those of that zone,
// utcOffset seconds ahead of UTC.
ProbeRun runProbe(const QString &mode, const QString &logPath, const QString &zone = QString(), int utcOffset = 0)
{
    ProbeRun run;
    // The file lies one level above the log's folder, but the path goes through that folder, so it
    // can be opened only once the folder exists. With the log directly in the temporary directory
    // it lands outside that directory and outlives it, hence the removal before the run.
    const QString boxes = QFileInfo(logPath).path() + QStringLiteral("/../boxes-") + mode;
    QFile::remove(boxes);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSEL_CRASHPROBE_BOXES"), boxes);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!zone.isEmpty())
        env.insert(QStringLiteral("TZ"), zone);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // Under a zone the clock is UTC shifted by the offset and still labelled UTC, so formatting
    // prints that zone's digits without changing TZ in this process.
    const auto now = [&zone, utcOffset] {
        if (zone.isEmpty())
            return QDateTime::currentDateTime();
        // The wall clock of that zone, as plain digits.
        const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(utcOffset);
        return QDateTime(utc.date(), utc.time(), Qt::UTC);
    };
    const QDateTime before = now();
    process.start(QStringLiteral(TESSEL_CRASHPROBE), {logPath, mode});
    // A probe that hangs is killed. That also ends as CrashExit, but with the number of SIGKILL as
    // its code.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    const QDateTime after = now();
    // Rounding down to the full minute matters when a run crosses one: 10:05:58 to 10:06:03 gives
    // 10:05 and 10:06, while steps from 10:05:58 itself would go on to 10:06:58 and miss 10:06.
    for (QDateTime minute = before.addSecs(-before.time().second()); minute <= after; minute = minute.addSecs(60))
        run.stamps.insert(stampOf(minute));
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.stderrText = process.readAllStandardError();
    // QProcess has collected standard error, so sanitizer output would stay unseen unless it is
    // passed on.
    passOnSanitizerReports(run.stderrText);
    QFile file(boxes);
    if (file.open(QIODevice::ReadOnly)) {
        // Records are split at zero bytes, since line breaks occur inside them; see kCrashBox. An
        // empty piece, such as the one after a closing zero, is skipped.
        for (const QByteArray &record : file.readAll().split('\0')) {
            if (!record.isEmpty())
                run.boxes << QString::fromUtf8(record);
        }
    }
    return run;
}

// What holds for every report: the rows agree with one another.
void checkConsistent(const Report &report)
{
    // The expected text comes from this test's own GetBuildText, so the crashing program must
    // carry the same build text.
    QCOMPARE(report.build, QString::fromLatin1(GetBuildText()));
    QVERIFY(QRegularExpression(QStringLiteral("^1\\.0 -- \\d\\d-\\d\\d-\\d{4}:\\d\\d:\\d\\d$"))
                .match(report.build)
                .hasMatch());
    QVERIFY(report.modules.size() > 3);
    for (const Module &module : report.modules)
        QVERIFY2(module.start < module.end, qPrintable(module.name));
    // A module found for the address must be the one in the crash line, with the distance from its
    // start as the offset: 0x5010 in a module from 0x5000 gives 0x10. With no module found the
    // crash line must be blank.
    if (const Module *module = moduleAt(report, report.address)) {
        QCOMPARE(report.crashModule, module->name);
        QCOMPARE(report.offset, report.address - module->start);
    } else {
        QVERIFY(report.crashModule.isNull());
    }
    // The stack starts at the fault, not in the handler.
    QVERIFY(!report.stack.isEmpty());
    QCOMPARE(report.stack.first().pc, report.address);
    for (const Frame &frame : report.stack) {
        // A caller's pc is the address after its call, which can lie just past the module when the
        // call is the last instruction; one less is still within the call. For pc 0, as in the
        // nullcall row, the subtraction wraps to the largest number, no module is found and the
        // frame is passed over.
        if (const Module *module = moduleAt(report, frame.pc - 1))
            QCOMPARE(frame.module, module->name);
    }
}

} // namespace

// The crashes happen in child processes, so this test survives them and reads the logs they leave.
// The last two tests call text helpers directly.
class tst_Crash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void report_data();
    void report();
    void modulesAreTheLoadedLibraries();
    void twoCrashesAppendTwoReports();
    void timeRowFollowsTheZone_data();
    void timeRowFollowsTheZone();
    void crashInPlugin();
    void fatalQtMessageIsTold();
    void numberToWString_data();
    void numberToWString();
    void textConversions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Crash::init()
{
    // QtTest calls init before every test and data row, so each starts with an empty directory.
    // The assignment deletes the previous one together with its log.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Crash::report_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("crashModule"); // "*": any module that holds the address
    QTest::addColumn<QString>("firstFrame");   // the faulting function, when it is ours
    QTest::addColumn<QStringList>("callers");  // further frames, in this order
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QStringList>("boxes");

    const QString run = QStringLiteral("CrashProbe::Run(char const*)");
    const QString main = QStringLiteral("main");
    QTest::newRow("null write") << "segv" << SIGSEGV << "EXCEPTION_ACCESS_VIOLATION" << kProbeName
                                << "CrashProbe::NullWrite(int)" << QStringList{run, main} << QString()
                                << QStringList{kCrashBox};
#if defined(__x86_64__) || defined(__i386__)
    // Integer division by zero raises a signal on x86, but on ARM, for example, it gives 0 and the
    // probe would not crash.
    QTest::newRow("division by zero") << "divzero" << SIGFPE << "EXCEPTION_INT_DIVIDE_BY_ZERO" << kProbeName
                                      << "CrashProbe::Divide(int)" << QStringList{run, main} << QString()
                                      << QStringList{kCrashBox};
#endif
    // Reported from the alternate stack.
    QTest::newRow("stack overflow") << "overflow" << SIGSEGV << "EXCEPTION_STACK_OVERFLOW" << kProbeName
                                    << "CrashProbe::Recurse(int, int)"
                                    << QStringList{QStringLiteral("CrashProbe::Recurse(int, int)")} << QString()
                                    << QStringList{kCrashBox};
    // abort raises its signal inside the C library, so neither the module nor the first frame is
    // fixed here, only the callers.
    QTest::newRow("abort") << "abort" << SIGABRT << "USER EXEPTION" << "*" << QString()
                           << QStringList{QStringLiteral("abort"), QStringLiteral("CrashProbe::Abort()"), run, main} << QString()
                           << QStringList{kCrashBox};
    // An exception that leaves main ends in abort, hence SIGABRT. This row alone expects an
    // exception line and a second box with the same text.
    QTest::newRow("work error escapes main")
        << "throw" << SIGABRT << "USER EXEPTION" << "*" << QString()
        << QStringList{QStringLiteral("CrashProbe::Throw()"), run, main}
        << "Internal exception: probe failure"
        << QStringList{kCrashBox, QStringLiteral("Exception|Internal exception: probe failure")};
    // Jumps to address 0: no module holds it.
    QTest::newRow("address outside every module")
        << "nullcall" << SIGSEGV << "EXCEPTION_ACCESS_VIOLATION" << QString() << QString() << QStringList()
        << QString() << QStringList{kCrashBox};
    // No box off the GUI thread, and no alternate stack needed.
    QTest::newRow("fault in a worker thread")
        << "thread" << SIGSEGV << "EXCEPTION_ACCESS_VIOLATION" << kProbeName << "CrashProbe::NullWrite(int)"
        << QStringList() << QString() << QStringList();
}

void tst_Crash::report()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    QFETCH(QString, marker);
    QFETCH(QString, crashModule);
    QFETCH(QString, firstFrame);
    QFETCH(QStringList, callers);
    QFETCH(QString, exception);
    QFETCH(QStringList, boxes);

    // The handler creates the log's folder.
    const QString folder = m_dir->path() + QStringLiteral("/data/not/there/yet");
    const QString logPath = folder + QStringLiteral("/tessel.log");
    // Makes sure the folder is really missing, or the log found later would prove nothing about
    // its creation.
    QVERIFY(!QFileInfo::exists(folder));
    const ProbeRun run = runProbe(mode, logPath);

    // The process still dies of the signal.
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.code, signal);

    const QVector<Report> reports = readReports(logPath);
    // A damaged log comes back as 0 reports and stops here, before first is called on an empty
    // list.
    QCOMPARE(reports.size(), 1);
    const Report &report = reports.first();
    QVERIFY2(run.stamps.contains(report.stamp), qPrintable(report.stamp));
    checkConsistent(report);
    // A failed check inside checkConsistent returns only from that function, so the failure has to
    // be asked for here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(report.marker, marker);
    // QCOMPARE takes null and empty strings as equal. That the nullcall row names no module at all
    // is ensured by checkConsistent.
    if (crashModule == QLatin1String("*"))
        QVERIFY(!report.crashModule.isEmpty());
    else
        QCOMPARE(report.crashModule, crashModule);

    const QString stack = stackText(report);
    if (!firstFrame.isEmpty()) {
        QVERIFY2(report.stack.first().symbol == firstFrame, qPrintable(stack));
        QCOMPARE(report.stack.first().module, kProbeName);
    }
    // The callers must occur in this order, innermost first. frameIndex gives -1 for a missing
    // one, which is below any value of from, so one comparison covers both cases. Equal positions
    // pass, which the overflow row needs: Recurse is both its first frame and its caller.
    int from = 0;
    for (const QString &caller : callers) {
        const int at = frameIndex(report, caller);
        QVERIFY2(at >= from, qPrintable(caller + QStringLiteral(" missing or out of order in\n") + stack));
        from = at;
    }
    QCOMPARE(report.exception, exception);
    QCOMPARE(run.boxes, boxes);
}

void tst_Crash::modulesAreTheLoadedLibraries()
{
    const QString logPath = m_dir->path() + QStringLiteral("/tessel.log");
    runProbe(QStringLiteral("segv"), logPath);
    const QVector<Report> reports = readReports(logPath);
    QCOMPARE(reports.size(), 1);
    QSet<QString> listed;
    for (const Module &module : reports.first().modules)
        listed.insert(module.name);

    // ldd names the needed libraries without any help from the crash handler, so the two lists
    // check each other.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TESSEL_CRASHPROBE)});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    QStringList needed;
    for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The first word is a bare name or, for the loader, a full path:
        // "/lib64/ld-linux-x86-64.so.2 (0x...)" is cut at the space and then reduced to its file
        // name.
        const QString name = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!name.isEmpty())
            needed << QFileInfo(name).fileName();
    }
    // Guards the loop below: an empty or misread list would pass it without checking anything.
    QVERIFY(needed.contains(QStringLiteral("libQt5Core.so.5")));
    for (const QString &name : needed)
        QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" not in the module list")));
    // The program itself, by its file name.
    QVERIFY(listed.contains(kProbeName));
}

void tst_Crash::twoCrashesAppendTwoReports()
{
    const QString logPath = m_dir->path() + QStringLiteral("/tessel.log");
    runProbe(QStringLiteral("segv"), logPath);
    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    QVERIFY(!first.isEmpty());

    // A different way to crash makes the two reports distinguishable, so their order can be
    // checked.
    const ProbeRun second = runProbe(QStringLiteral("throw"), logPath);
    QCOMPARE(second.code, SIGABRT);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray both = file.readAll();
    // Compares bytes, so changing the first report in any way fails, not only losing it.
    QVERIFY(both.startsWith(first));
    const QVector<Report> reports = readReports(logPath);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].marker, QStringLiteral("EXCEPTION_ACCESS_VIOLATION"));
    QVERIFY(reports[0].exception.isNull());
    QCOMPARE(reports[1].marker, QStringLiteral("USER EXEPTION"));
    QCOMPARE(reports[1].exception, QStringLiteral("Internal exception: probe failure"));
}

void tst_Crash::timeRowFollowsTheZone_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("offset");
    // Far from UTC, off the whole hour, and in both directions: the date moves too.
    for (const char *mode : {"segv", "throw"}) {
        // In a POSIX TZ text the number counts west of UTC, so a zone ahead has a minus sign:
        // -13:45 goes with (13 * 60 + 45) * 60 = 49500 seconds. In the next row 9:30 goes with
        // -34200.
        QTest::addRow("%s, 13:45 ahead", mode) << mode << "<+1345>-13:45" << (13 * 60 + 45) * 60;
        QTest::addRow("%s, 9:30 behind", mode) << mode << "<-0930>9:30" << -(9 * 60 + 30) * 60;
    }
}

// The report's time row is the local time of the crashing process, also when the
// report is written from the signal handler.
void tst_Crash::timeRowFollowsTheZone()
{
    QFETCH(QString, mode);
    QFETCH(QString, zone);
    QFETCH(int, offset);
    const QString logPath = m_dir->path() + QStringLiteral("/tessel.log");
    // The probe is told only the zone; the offset just shapes the stamps that runProbe expects.
    const ProbeRun run = runProbe(mode, logPath, zone, offset);
    QCOMPARE(run.status, QProcess::CrashExit);
    const QVector<Report> reports = readReports(logPath);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(run.stamps.contains(reports.first().stamp),
             qPrintable(reports.first().stamp + QStringLiteral(" not in ") + QStringList(run.stamps.values()).join(QLatin1Char(' '))));
}

// Qt aborts after a fatal message; the program's handler, which hides the others, lets
// its words reach stderr and the report of that abort.
void tst_Crash::fatalQtMessageIsTold()
{
    const QString logPath = m_dir->path() + QStringLiteral("/data/tessel.log");
    const ProbeRun run = runProbe(QStringLiteral("qfatal"), logPath);
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.code, SIGABRT);
    QVERIFY2(run.stderrText.contains("probe fatal message 7"), run.stderrText.constData());
    QVERIFY2(!run.stderrText.contains("probe warning"), run.stderrText.constData());
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Counted in the raw text, since parseReports knows no line for a fatal message and would
    // refuse this log.
    QCOMPARE(text.count("crash on address"), 1);
    QVERIFY2(text.contains("\nFatal message: probe fatal message 7\n"),
             text.right(400).constData());
}

void tst_Crash::crashInPlugin()
{
    const QString plugin = QStringLiteral("libTesselCrashPlugin.so");
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(plugin);
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_CRASH_IN_PLUGIN"), QStringLiteral("1"));
    const AppSandbox::Run run = box.run({}, env);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, -1); // crashed
    // The crash must come before the program traces its start.
    QVERIFY2(run.trace.contains(QStringLiteral("started")) == false, qPrintable(run.trace.join(QLatin1Char('\n'))));

    const QString logPath = box.userDataDir() + QStringLiteral("/tessel.log");
    const QVector<Report> reports = readReports(logPath);
    QCOMPARE(reports.size(), 1);
    const Report &report = reports.first();
    checkConsistent(report);
    // Goes no further after a failure, because the stack may be empty and first is called on it
    // below.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(report.marker, QStringLiteral("EXCEPTION_ACCESS_VIOLATION"));
    QCOMPARE(report.crashModule, plugin);
    QVERIFY(std::any_of(report.modules.begin(), report.modules.end(), [&](const Module &module) {
        return module.name == plugin;
    }));
    QCOMPARE(report.stack.first().module, plugin);
    // The name has no parameter list, unlike the probe's symbols, which is how a function with C
    // linkage is shown.
    QCOMPARE(report.stack.first().symbol, QStringLiteral("TesselCrashPluginFault"));
    // Called from the program's own plug-in loop.
    QVERIFY2(std::any_of(report.stack.begin(), report.stack.end(),
                         [](const Frame &frame) { return frame.module == QLatin1String("Tessel"); }),
             qPrintable(stackText(report)));
}

void tst_Crash::numberToWString_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("text");
    QTest::newRow("255 in hex") << 255 << 16 << "ff";
    QTest::newRow("decimal") << 1234 << 10 << "1234";
    QTest::newRow("negative") << -42 << 10 << "-42";
    QTest::newRow("zero") << 0 << 16 << "0";
    // This value has no positive counterpart in int, so a conversion that negates first would
    // overflow.
    QTest::newRow("smallest") << int(INT32_MIN) << 10 << "-2147483648";
    QTest::newRow("binary") << 5 << 2 << "101";
}

void tst_Crash::numberToWString()
{
    QFETCH(int, number);
    QFETCH(int, base);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdWString(TE::Base::NumberToWString(number, base)), text);
}

void tst_Crash::textConversions()
{
    // The locale codec is global to the process, so a conversion that switched it and did not put
    // it back would affect other code.
    QTextCodec *locale = QTextCodec::codecForLocale();
    // Latin-1 (MIB 4) and UTF-8 (MIB 106) both ways.
    QCOMPARE(TE::Base::StringToWString("caf\xe9", 4), std::wstring(L"caf\u00e9"));
    // The letter is the one byte e9 in Latin-1 and the two bytes c3 a9 in UTF-8, so a mixed-up
    // codec would show.
    QCOMPARE(TE::Base::WStringToString(L"caf\u00e9", 4), std::string("caf\xe9"));
    QCOMPARE(TE::Base::WStringToString(L"caf\u00e9", 106), std::string("caf\xc3\xa9"));
    QCOMPARE(TE::Base::StringToWString("caf\xc3\xa9", 106), std::wstring(L"caf\u00e9"));
    // The locale codec is left as it was.
    QCOMPARE(QTextCodec::codecForLocale(), locale);
    // The 8-bit text ends at the first zero.
    QCOMPARE(TE::Base::WStringToString(std::wstring(L"ab\0cd", 5)), std::string("ab"));
    // Without a codec number only plain ASCII is checked, which comes out the same under the usual
    // locale codecs.
    QCOMPARE(TE::Base::WStringToString(L"plain"), std::string("plain"));
}

// A QCoreApplication is enough here, because boxes and windows belong to the child processes.
QTEST_GUILESS_MAIN(tst_Crash)
#include "tst_crash.moc"

// The built plug-ins as the program loads them: each exports its entry point only, and
// the kits' code lives once in their shared libraries next to the program instead of a
// copy in every plug-in. Read from the binaries with readelf.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {

QString BinDir()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR");
}

// readelf's output for a file, or an empty text with the failure in error.
QString ReadElf(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("readelf"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("readelf %1 failed: %2 %3")
                     .arg(arguments.join(QLatin1Char(' ')),
                          process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

struct SSymbol
{
    QString name;
    QString type;
    QString bind;
};

// The symbols a table defines (those with a section), from "readelf -W" output:
// "Num: Value Size Type Bind Vis Ndx Name".
QVector<SSymbol> DefinedSymbols(const QString &listing)
{
    QVector<SSymbol> symbols;
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 8 || !fields.at(0).endsWith(QLatin1Char(':')))
            continue;
        if (fields.at(6) == QLatin1String("UND") || fields.at(6) == QLatin1String("Ndx"))
            continue;
        symbols.push_back({fields.at(7), fields.at(3), fields.at(4)});
    }
    return symbols;
}

QStringList Needed(const QString &dynamic)
{
    QStringList needed;
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
    auto it = entry.globalMatch(dynamic);
    while (it.hasNext())
        needed << it.next().captured(1);
    return needed;
}

QStringList Plugins()
{
    const QDir folder(BinDir() + QStringLiteral("/Plugins"));
    return folder.entryList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name);
}

const QStringList kKits = {QStringLiteral("libTePluginLib.so"),
                           QStringLiteral("libTeGRBase.so"),
                           QStringLiteral("libTeBase.so"),
                           QStringLiteral("libTeXmlText.so")};

} // namespace

class TestPluginLinkage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsEntryPointOnly_data();
    void exportsEntryPointOnly();
    void kitsAreShared_data();
    void kitsAreShared();

private:
    // The functions each kit defines out of line, which a plug-in holding a copy of the
    // kit would define too.
    QSet<QString> m_kitFunctions;
};

void TestPluginLinkage::initTestCase()
{
    QVERIFY2(!BinDir().isEmpty(), "TESSEL_BIN_DIR is not set");
    QVERIFY2(Plugins().size() >= 10, qPrintable(BinDir() + QStringLiteral(": too few plug-ins")));
    for (const QString &kit : kKits) {
        const QString path = BinDir() + QLatin1Char('/') + kit;
        QVERIFY2(QFileInfo::exists(path), qPrintable(path + QStringLiteral(" is missing")));
        QString error;
        const QString listing
            = ReadElf({QStringLiteral("-W"), QStringLiteral("--dyn-syms"), path}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const SSymbol &symbol : DefinedSymbols(listing))
            if (symbol.type == QLatin1String("FUNC") && symbol.bind == QLatin1String("GLOBAL"))
                m_kitFunctions.insert(symbol.name);
    }
    QVERIFY(m_kitFunctions.size() > 1000);
}

void TestPluginLinkage::exportsEntryPointOnly_data()
{
    QTest::addColumn<QString>("plugin");
    for (const QString &name : Plugins())
        QTest::newRow(qPrintable(name)) << name;
}

void TestPluginLinkage::exportsEntryPointOnly()
{
    QFETCH(QString, plugin);
    QString error;
    const QString listing = ReadElf({QStringLiteral("-W"),
                                     QStringLiteral("--dyn-syms"),
                                     BinDir() + QStringLiteral("/Plugins/") + plugin},
                                    &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList exported;
    for (const SSymbol &symbol : DefinedSymbols(listing))
        if (symbol.bind != QLatin1String("LOCAL"))
            exported << symbol.name;
    QCOMPARE(exported, QStringList{QStringLiteral("GetPluginComponent")});
}

void TestPluginLinkage::kitsAreShared_data()
{
    exportsEntryPointOnly_data();
}

void TestPluginLinkage::kitsAreShared()
{
    QFETCH(QString, plugin);
    const QString path = BinDir() + QStringLiteral("/Plugins/") + plugin;
    QString error;
    const QString dynamic = ReadElf({QStringLiteral("-W"), QStringLiteral("-d"), path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A kit the plug-in loads is the one next to the program.
    for (const QString &needed : Needed(dynamic))
        if (kKits.contains(needed))
            QVERIFY2(QFileInfo::exists(BinDir() + QLatin1Char('/') + needed), qPrintable(needed));
    const QString listing = ReadElf({QStringLiteral("-W"), QStringLiteral("-s"), path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList copied;
    for (const SSymbol &symbol : DefinedSymbols(listing))
        if (symbol.type == QLatin1String("FUNC") && m_kitFunctions.contains(symbol.name))
            copied << symbol.name;
    QVERIFY2(copied.isEmpty(),
             qPrintable(QStringLiteral("%1 kit functions copied into the plug-in, e.g. %2")
                            .arg(copied.size())
                            .arg(copied.mid(0, 3).join(QStringLiteral(", ")))));
}

QTEST_GUILESS_MAIN(TestPluginLinkage)
#include "tst_pluginlinkage.moc"

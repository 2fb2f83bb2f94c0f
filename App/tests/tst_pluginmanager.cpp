/*
 * Checks how plug-ins are put in order and that files which are no libraries are turned down.
 * sort() wraps each listed name in a small plug-in, lets SortPlugins() reorder a vector of plain
 * pointers in place and reads the names back from it. A second vector owns the objects and keeps
 * the listing order, so equal names can be told apart by address. notALibrary() needs no plug-in
 * objects: it passes LoadPluginFile() a text file and a missing path and expects a false result
 * for both.
 */
#include "App/App/PluginManager.h"
#include "Interface/SDKImpl.h"

#include <QtTest>

using namespace TE::SDK;

namespace {
// Carries a name for sorting; the remaining members are empty answers that the interface requires.
class CNamedPlugin : public CStorageImpl<IPlugin>
{
public:
    explicit CNamedPlugin(const QString &name)
        : m_name(name.toStdWString())
    {}
    std::wstring GetPluginName() override { return m_name; }
    std::wstring GetClassName() override { return L"CNamedPlugin"; }
    void AttachApplication(IApplication *) override {}
    void InitComponent(IApplication *) override {}
    QIcon GetIcon() override { return {}; }
    void PostInitComponent(IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

private:
    std::wstring m_name;
};
} // namespace

class tst_PluginManager : public QObject
{
    Q_OBJECT

private slots:
    void sort_data();
    void sort();
    void notALibrary();
};

void tst_PluginManager::sort_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case ignored, ties keep listing order")
        << QStringList{"beta", "Alpha", "alpha"} << QStringList{"Alpha", "alpha", "beta"};
    QTest::newRow("ties in the other listing order")
        << QStringList{"alpha", "beta", "Alpha"} << QStringList{"alpha", "Alpha", "beta"};
    QTest::newRow("already sorted") << QStringList{"Kesmic Plugin", "Twig Plugin"}
                                    << QStringList{"Kesmic Plugin", "Twig Plugin"};
    // The accented letter comes after "Zeta", so the order is not that of a dictionary, which
    // would put it next to E.
    QTest::newRow("non-ASCII") << QStringList{"\u00c9clair", "Zeta", "apple"}
                               << QStringList{"apple", "Zeta", "\u00c9clair"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void tst_PluginManager::sort()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, sorted);
    // Must outlive the plain pointers in the other vector, which do not own anything.
    std::vector<std::unique_ptr<CNamedPlugin>> owned;
    std::vector<IPlugin *> plugins;
    for (const QString &name : listed) {
        owned.push_back(std::make_unique<CNamedPlugin>(name));
        plugins.push_back(owned.back().get());
    }
    CPluginManager::SortPlugins(plugins);
    QStringList names;
    for (IPlugin *plugin : plugins)
        names << QString::fromStdWString(plugin->GetPluginName());
    QCOMPARE(names, sorted);
    // Ties are the same objects in listing order, not merely equal names.
    if (listed == QStringList{"beta", "Alpha", "alpha"}) {
        // In this row owned[1] is "Alpha" and owned[2] is "alpha", in the order they were listed.
        QCOMPARE(plugins[0], static_cast<IPlugin *>(owned[1].get()));
        QCOMPARE(plugins[1], static_cast<IPlugin *>(owned[2].get()));
    }
}

void tst_PluginManager::notALibrary()
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("readme.so")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    // Closing writes the buffered text to disk before the loader looks at the file.
    text.close();
    QVERIFY(!CPluginManager::LoadPluginFile(text.fileName()));
    QVERIFY(!CPluginManager::LoadPluginFile(dir.filePath(QStringLiteral("missing.so"))));
}

QTEST_GUILESS_MAIN(tst_PluginManager)
#include "tst_pluginmanager.moc"

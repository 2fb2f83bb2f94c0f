// Ubo's dynamic help in-process on the real parser and project model of the plug-in
// kit: the index grammar of both editions over a fixture index, the topics through the
// class at the caret and its parents, the language at the caret, a malformed index.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"
#include "Plugins/Ubo/Components/UboDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

using namespace TE::Ubo;
using TE::DynHelp::HelpTopics;

namespace {

// The project's classes: Button extends Widget.
const char kClasses[] = "<?php\n"
                        "class Widget {}\n"
                        "class Button extends Widget {}\n"
                        "class Other {}\n";

const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<ubohelp>\n"
      "  <topic name=\"orphan\" dispname=\"Orphan topic\" location=\"l/orphan\"/>\n"
      "  <class name=\"Widget\" dispname=\"ignored name\" location=\"l/Widget\">\n"
      "    <topic name=\"render\" dispname=\"draws the widget\" location=\"l/Widget/render\"/>\n"
      "    <method name=\"paint\" dispname=\"paint\" location=\"l/Widget/paint\"/>\n"
      "  </class>\n"
      "  <namespace name=\"app\" location=\"l/app\"/>\n"
      "  <class name=\"WidgetX\" location=\"l/WidgetX\">\n"
      "    <topic name=\"render\" location=\"l/WidgetX/render\"/>\n"
      "  </class>\n"
      "  <class name=\"Other\" location=\"l/Other\">\n"
      "    <topic name=\"run\" dispname=\"runs it\" location=\"l/Other/run\"/>\n"
      "  </class>\n"
      "</ubohelp>\n";

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString Join(const HelpTopics &topics)
{
    QStringList texts;
    for (const auto &topic : topics)
        texts << QString::fromStdWString(topic.first) + QLatin1Char('=') + QString::fromStdWString(topic.second);
    return texts.join(QLatin1Char('|'));
}

} // namespace

class tst_UboHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void indexOfBothEditions();
    void topics_data();
    void topics();
    void languageAtTheCaret_data();
    void languageAtTheCaret();
    void malformedIndexWarnsInBothEditions();

private:
    QString DataFile(const QString &name) const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath()) + QStringLiteral("Plugins/UboData/") + name;
    }
    template<typename THandler> HelpTopics Search(const QString &symbol, const QString &context)
    {
        // A fresh handler: one query, its visited classes empty.
        THandler handler(m_kit->App());
        handler.Reload(m_kit->App());
        HelpTopics topics;
        handler.FindSymbolAtCaret();
        handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }

    std::unique_ptr<CPluginTestKit> m_kit;
    QStringList m_warnings;
};

void tst_UboHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp1.xml")), kIndex));
    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp2.xml")), QByteArray(kIndex).replace("l/", "l2/")));

    const QString site = m_kit->WorkDir() + QStringLiteral("/classes");
    QVERIFY(WriteFile(site + QStringLiteral("/classes.php"), kClasses));
    QVERIFY(m_kit->OpenProject(site));
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"Button").empty(), 30000);
}

void tst_UboHelp::cleanupTestCase()
{
    m_kit.reset();
}

void tst_UboHelp::init()
{
    m_warnings.clear();
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}

void tst_UboHelp::indexOfBothEditions()
{
    CUboDynHelpHandler1 one(m_kit->App());
    CUboDynHelpHandler2 two(m_kit->App());
    QCOMPARE(QString::fromStdWString(one.GetClassName()), QStringLiteral("CUboDynHelpHandler1"));
    QCOMPARE(QString::fromStdWString(two.GetClassName()), QStringLiteral("CUboDynHelpHandler2"));
    QCOMPARE(QString::fromStdWString(one.GetTitleSuffix()), QStringLiteral(" : Ubo1"));
    QCOMPARE(QString::fromStdWString(two.GetTitleSuffix()), QStringLiteral(" : Ubo2"));
    for (TE::DynHelp::CFrameworkHelpHandler *handler :
         std::initializer_list<TE::DynHelp::CFrameworkHelpHandler *>{&one, &two}) {
        handler->Reload(m_kit->App());
        QStringList entries;
        for (const auto &entry : handler->GetIndex())
            entries << QString::fromStdWString(entry.first) + QLatin1Char('=')
                           + QString::fromStdWString(entry.second.display);
        QCOMPARE(entries, (QStringList{"orphan=::orphan Orphan topic", "other=Other class",
                                       "render=Widget::render draws the widget", "render=WidgetX::render ",
                                       "run=Other::run runs it", "widget=Widget class", "widgetx=WidgetX class"}));
        // The class the index ended in stays the context; loading again starts afresh.
        QCOMPARE(QString::fromStdWString(handler->GetIndexContext()), QStringLiteral("Other"));
        handler->Reload(m_kit->App());
        QCOMPARE(handler->GetIndex().size(), size_t(7));
    }
    QCOMPARE(QString::fromStdWString(two.GetHelpLink(L"render", L"Widget::render draws the widget : Ubo2")),
             QStringLiteral("l2/Widget/render"));
    QVERIFY(m_warnings.isEmpty());
}

void tst_UboHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    QTest::newRow("through the class") << "render" << "Widget"
                                       << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("symbol in another case") << "Render" << "widget"
                                            << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("class name is whole") << "render" << "WidgetX" << "::WidgetX::render  : Ubo1=l/WidgetX/render";
    QTest::newRow("through the parent") << "render" << "Button"
                                        << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("no class") << "render" << ""
                              << "Widget::render draws the widget : Ubo1=l/Widget/render|"
                                 "WidgetX::render  : Ubo1=l/WidgetX/render";
    QTest::newRow("another class") << "run" << "Widget" << "Other::run runs it : Ubo1=l/Other/run";
    QTest::newRow("before any class") << "orphan" << "" << "::orphan Orphan topic : Ubo1=l/orphan";
    QTest::newRow("before any class, in a class") << "orphan" << "Widget" << "::orphan Orphan topic : Ubo1=l/orphan";
    // No namespace step: the whole symbol is looked up.
    QTest::newRow("namespaced symbol") << "app\\render" << "" << "";
    QTest::newRow("elements passed over") << "paint" << "Widget" << "";
    QTest::newRow("namespace passed over") << "app" << "" << "";
}

void tst_UboHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    QCOMPARE(Join(Search<CUboDynHelpHandler1>(symbol, context)), topics);
    QString two = topics;
    two.replace(QStringLiteral(" : Ubo1=l/"), QStringLiteral(" : Ubo2=l2/"));
    QCOMPARE(Join(Search<CUboDynHelpHandler2>(symbol, context)), two);
    QVERIFY(m_warnings.isEmpty());
}

void tst_UboHelp::languageAtTheCaret_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("php");
    QTest::newRow("inside the PHP block") << "$x" << true;
    QTest::newRow("in the page's HTML") << "title" << false;
    QTest::newRow("after the PHP block") << "tail" << false;
}

void tst_UboHelp::languageAtTheCaret()
{
    QFETCH(QString, marker);
    QFETCH(bool, php);
    const QString text = QStringLiteral("<html><title>t</title>\n<?php $x = 1; ?>\n<p>tail</p></html>\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("page.php"), text);
    QVERIFY(document);
    QVERIFY(m_kit->Parsed(document));
    m_kit->Activate(document);
    const TE::CTextPoint at = PointOf(text, marker, 1);
    m_kit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    CUboDynHelpHandler1 one(m_kit->App());
    CUboDynHelpHandler2 two(m_kit->App());
    QTRY_COMPARE_WITH_TIMEOUT(one.FindSymbolAtCaret(), php, 30000);
    QCOMPARE(two.FindSymbolAtCaret(), php);
    // The parsed document's own answer at the caret.
    QCOMPARE(m_kit->Parsed(document)->GetRegionAt(at).GetLanguage() == L"PHP", php);
    m_kit->Close(document);
}

void tst_UboHelp::malformedIndexWarnsInBothEditions()
{
    QByteArray cut(kIndex);
    cut.truncate(cut.indexOf("<namespace"));
    cut.append("<class name=");
    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp1.xml")), cut));
    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp2.xml")), cut));
    CUboDynHelpHandler1 one(m_kit->App());
    CUboDynHelpHandler2 two(m_kit->App());
    one.Reload(m_kit->App());
    two.Reload(m_kit->App());
    QCOMPARE(m_warnings.size(), 2);
    for (const QString &warning : m_warnings)
        QVERIFY2(warning.startsWith(QStringLiteral("Warning: ")) && warning.size() > 9, qPrintable(warning));
    // The entries before the fault stay.
    QCOMPARE(one.GetIndex().size(), size_t(3));
    QCOMPARE(two.GetIndex().size(), size_t(3));
    // A missing file: empty, no message.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("ubohelp1.xml"))));
    one.Reload(m_kit->App());
    QCOMPARE(one.GetIndex().size(), size_t(0));
    QCOMPARE(m_warnings.size(), 2);

    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp1.xml")), kIndex));
    QVERIFY(WriteFile(DataFile(QStringLiteral("ubohelp2.xml")), QByteArray(kIndex).replace("l/", "l2/")));
}

TESSEL_PLUGIN_KIT_MAIN(tst_UboHelp)
#include "tst_ubohelp.moc"

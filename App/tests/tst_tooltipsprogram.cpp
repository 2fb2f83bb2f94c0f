// Tooltips in the real program on a real display: handlers added through the SDK by the
// probe plug-in, the mouse resting over an editor view, keys typed into it.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class tst_ToolTipsProgram : public QObject
{
    Q_OBJECT

private slots:
    void handlersGiveTooltips();
    void valuesExplainThemselves();
    void classShowsItsRules();
    void hugeImageIsNotDecoded();
};

namespace {

QJsonObject tipHandler(const QString &name, int priority, const QJsonObject &more = {})
{
    QJsonObject fields = more;
    fields[QStringLiteral("name")] = name;
    fields[QStringLiteral("priority")] = priority;
    if (!fields.contains(QStringLiteral("text")))
        fields[QStringLiteral("text")] = name + QStringLiteral(" tip");
    return step(QStringLiteral("tipHandler"), fields);
}


QJsonObject hoverIn(const QString &doc, int line, int column, int ms = 1200)
{
    return step(QStringLiteral("hover"), {{QStringLiteral("doc"), doc},
                                          {QStringLiteral("line"), line},
                                          {QStringLiteral("column"), column},
                                          {QStringLiteral("ms"), ms}});
}

QJsonObject hover(int line, int column, int ms)
{
    return hoverIn(QStringLiteral("d"), line, column, ms);
}

QJsonObject tipKeys(const QStringList &keys, const QString &doc = QStringLiteral("d"))
{
    return step(QStringLiteral("tipKeys"), {{QStringLiteral("doc"), doc},
                                            {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

QJsonObject setPref(const QString &name, int value)
{
    return step(QStringLiteral("setPref"), {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
}

QStringList asked(const QJsonObject &result)
{
    QStringList names;
    for (const QJsonValue &name : result.value(QStringLiteral("tipAsked")).toArray())
        names << name.toString();
    return names;
}

QString tipText(const QJsonObject &result)
{
    const QJsonArray tips = result.value(QStringLiteral("tips")).toArray();
    return tips.size() == 1 ? tips.at(0).toObject().value(QStringLiteral("text")).toString()
                            : QStringLiteral("<%1 windows>").arg(tips.size());
}

} // namespace

void tst_ToolTipsProgram::handlersGiveTooltips()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/a.txt");
    QVERIFY(writeAll(file, "abc(def\nline two\nthird\n\n\n\nseventh line\n"));
    const QString jsFile = dir.path() + QStringLiteral("/b.js");
    QVERIFY(writeAll(jsFile, "call(a\n"));

    QJsonObject preferences = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    preferences[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("reject")}};
    // The hot rectangle covers the first line only, whatever its height.
    const QJsonArray script{
        preferences,                                                                   // 0
        open(file, QStringLiteral("d")),                                               // 1
        tipHandler(QStringLiteral("zero"), 0),                                         // 2
        tipHandler(QStringLiteral("five-a"), 5, {{QStringLiteral("answer"), false}}),  // 3
        tipHandler(QStringLiteral("five-b"), 5, {{QStringLiteral("hotLines"), 1}}),    // 4
        hover(0, 1, 1200),                                                             // 5
        hover(0, 3, 1200),                                                             // 6
        hover(6, 2, 0),                                                                // 7
        waitMs(1200),                                                                  // 8
        step(QStringLiteral("tip")),                                                   // 9
        tipKeys({QStringLiteral("Escape")}),                                           // 10
        setPref(QStringLiteral("te_enableautott"), 0),                                 // 11
        hover(2, 1, 1200),                                                             // 12
        tipHandler(QStringLiteral("off"), -5, {{QStringLiteral("alsoWhenOff"), true}}), // 13
        hover(2, 3, 1200),                                                             // 14
        tipKeys({QStringLiteral("Escape")}),                                           // 15
        setPref(QStringLiteral("te_enableautott"), 1),                                 // 16
        tipHandler(QStringLiteral("keys"), 1,
                   {{QStringLiteral("keyboard"), true}, {QStringLiteral("answer"), false}}), // 17
        setCaret(QStringLiteral("d"), 1, 4),                                           // 18
        tipKeys({QStringLiteral("(")}),                                                // 19
        step(QStringLiteral("tip")),                                                   // 20
        tipKeys({QStringLiteral("Escape")}),                                           // 21
        step(QStringLiteral("tip")),                                                   // 22
        tipHandler(QStringLiteral("boom"), 100, {{QStringLiteral("throws"), true}}),    // 23
        hover(0, 2, 1200),                                                             // 24
        hover(0, 5, 1200),                                                             // 25
        step(QStringLiteral("tipHandler"), {{QStringLiteral("name"), QStringLiteral("boom")},
                                            {QStringLiteral("remove"), true}}),         // 26
        hover(0, 1, 1200),                                                             // 27
        hover(1, 1, 0),                                                                // 28
        open(jsFile, QStringLiteral("e")),                                               // 29
        setCaret(QStringLiteral("e"), 0, 6),                                           // 30
        tipKeys({QStringLiteral("(")}, QStringLiteral("e")),                           // 31
        step(QStringLiteral("tip")),                                                   // 32
        tipHandler(QStringLiteral("later"), 50,
                   {{QStringLiteral("keyboard"), true}, {QStringLiteral("answer"), false}}), // 33
        step(QStringLiteral("reparse"), {{QStringLiteral("doc"), QStringLiteral("e")}}), // 34
        step(QStringLiteral("tip")),                                                   // 35
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The user finds the switch on the first page of the preferences.
    const QJsonObject modal = resultAt(run, 0).value(QStringLiteral("modal")).toObject();
    QVERIFY(modal.value(QStringLiteral("checks")).toArray().contains(QStringLiteral("Enable auto tooltip")));

    // A rest over the text: handlers are asked by priority, ties in the order added; the
    // first that answers shows its text below the character.
    const QJsonObject rest = resultAt(run, 5);
    QVERIFY(rest.value(QStringLiteral("focused")).toBool());
    QCOMPARE(asked(rest), (QStringList{"five-a", "five-b"}));
    QVERIFY(rest.value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(tipText(rest), QStringLiteral("five-b tip"));
    const QJsonObject shown = rest.value(QStringLiteral("tips")).toArray().at(0).toObject();
    const QJsonArray corner = rest.value(QStringLiteral("charTopLeft")).toArray();
    QCOMPARE(shown.value(QStringLiteral("x")).toInt(), corner.at(0).toInt());
    QCOMPARE(shown.value(QStringLiteral("y")).toInt(),
             corner.at(1).toInt() + rest.value(QStringLiteral("lineHeight")).toInt() + 2);

    // Moving inside the hot rectangle keeps it and asks nobody again.
    QVERIFY(resultAt(run, 6).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(asked(resultAt(run, 6)), QStringList());
    // Leaving it for another line hides the tooltip as soon as the view sees the move, and
    // restarts the timer: the next rest shows it again.
    for (int i : {5, 6, 7, 27, 28}) {
        QVERIFY2(resultAt(run, i).value(QStringLiteral("inView")).toBool(), qPrintable(QString::number(i)));
        QVERIFY2(resultAt(run, i).value(QStringLiteral("moveSeen")).toBool(), qPrintable(QString::number(i)));
    }
    QVERIFY(!resultAt(run, 7).value(QStringLiteral("tipVisible")).toBool());
    QVERIFY(resultAt(run, 9).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(asked(resultAt(run, 9)), (QStringList{"five-a", "five-b"}));

    // Escape hides it and still reaches the view.
    QVERIFY(!resultAt(run, 10).value(QStringLiteral("tipVisible")).toBool());

    // Automatic tooltips off: only handlers added with alsoWhenOff are asked.
    QVERIFY(resultAt(run, 11).value(QStringLiteral("found")).toBool());
    QVERIFY(!resultAt(run, 12).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(asked(resultAt(run, 12)), QStringList());
    QVERIFY(resultAt(run, 14).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(asked(resultAt(run, 14)), QStringList{"off"});
    QCOMPARE(tipText(resultAt(run, 14)), QStringLiteral("off tip"));

    // "(" with a keyboard handler opens the keyboard tooltip; Escape closes it and the
    // view still gets the key.
    QVERIFY(resultAt(run, 19).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(tipText(resultAt(run, 20)), QStringLiteral("keys tip"));
    QVERIFY(!resultAt(run, 21).value(QStringLiteral("tipVisible")).toBool());
    const QJsonArray keys = resultAt(run, 22).value(QStringLiteral("keys")).toArray();
    QVERIFY2(keys.contains(int(Qt::Key_Escape)), qPrintable(QJsonDocument(keys).toJson()));

    // A throwing handler ends the step silently, every time; the program goes on.
    for (int i : {24, 25}) {
        QCOMPARE(asked(resultAt(run, i)), QStringList{"boom"});
        QVERIFY(!resultAt(run, i).value(QStringLiteral("tipVisible")).toBool());
    }

    // The mouse moving down onto the tooltip, which lies over the next line, closes it.
    QVERIFY(resultAt(run, 27).value(QStringLiteral("tipVisible")).toBool());
    QVERIFY(!resultAt(run, 28).value(QStringLiteral("tipVisible")).toBool());

    // A keyboard tooltip is asked again after each pass of the parser: a handler added
    // while it shows takes over once the text is parsed, with no edit.
    QVERIFY(resultAt(run, 31).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(tipText(resultAt(run, 32)), QStringLiteral("keys tip"));
    QVERIFY(resultAt(run, 34).value(QStringLiteral("parsed")).toBool());
    QCOMPARE(tipText(resultAt(run, 35)), QStringLiteral("later tip"));

    // The mouse leaving the view for another part of the window hides the tooltip, and a
    // rest there shows none; back on the same character, the rest shows it again.
    const QJsonArray away{
        open(file, QStringLiteral("d")),
        tipHandler(QStringLiteral("five-b"), 5, {{QStringLiteral("hotLines"), 1}}),
        step(QStringLiteral("hover"), QJsonObject{{QStringLiteral("doc"), QStringLiteral("d")}, {QStringLiteral("line"), 0},
                                                  {QStringLiteral("column"), 1}, {QStringLiteral("untilTip"), true},
                                                  {QStringLiteral("ms"), 10000}}),
        step(QStringLiteral("hover"), {{QStringLiteral("doc"), QStringLiteral("d")}, {QStringLiteral("line"), 0},
                                       {QStringLiteral("column"), 1}, {QStringLiteral("ms"), 1200},
                                       {QStringLiteral("toStatusBar"), true}}),
        step(QStringLiteral("hover"), QJsonObject{{QStringLiteral("doc"), QStringLiteral("d")}, {QStringLiteral("line"), 0},
                                                  {QStringLiteral("column"), 1}, {QStringLiteral("untilTip"), true},
                                                  {QStringLiteral("ms"), 10000}}),
    };
    AppSandbox second;
    QVERIFY(second.isValid());
    const SRun left = runSteps(second, away, {}, {}, {}, onTestDisplay());
    QVERIFY(left.ok);
    QVERIFY(resultAt(left, 2).value(QStringLiteral("tipVisible")).toBool());
    QVERIFY(!resultAt(left, 3).value(QStringLiteral("inView")).toBool());
    QVERIFY(resultAt(left, 3).value(QStringLiteral("moveSeen")).toBool());
    QVERIFY(!resultAt(left, 3).value(QStringLiteral("tipVisible")).toBool());
    QVERIFY(resultAt(left, 4).value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(tipText(resultAt(left, 4)), QStringLiteral("five-b tip"));
}

void tst_ToolTipsProgram::valuesExplainThemselves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString css = dir.path() + QStringLiteral("/a.css");
    QVERIFY(writeAll(css, "a {\n  color: #ff8800;\n}\n"));
    const QString html = dir.path() + QStringLiteral("/b.html");
    QVERIFY(writeAll(html, "<p>x &copy; y</p>\n"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("img")));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.path() + QStringLiteral("/img/a.png")));
    // A server the document points at: it must never be asked.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString images = dir.path() + QStringLiteral("/c.html");
    // The local image last: its thumbnail covers the lines below it.
    QVERIFY(writeAll(images, QStringLiteral("<img src=\"//127.0.0.1:%1/a.png\">\n"
                                            "<img src=\"http://127.0.0.1:%1/a.png\">\n<img src='img/a.png'>\n")
                                 .arg(server.serverPort())
                                 .toUtf8()));

    const QJsonArray script{
        open(css, QStringLiteral("d")),                                                      // 0
        hover(1, 12, 1200),                                                                  // 1
        hover(0, 0, 1200),                                                                   // 2
        open(html, QStringLiteral("e")),                                                     // 3
        hoverIn(QStringLiteral("e"), 0, 7),                                                  // 4
        open(images, QStringLiteral("f")),                                                   // 5
        hoverIn(QStringLiteral("f"), 0, 14),                                                 // 6
        hoverIn(QStringLiteral("f"), 1, 12),                                                 // 7
        step(QStringLiteral("hover"), {{QStringLiteral("doc"), QStringLiteral("f")}, {QStringLiteral("line"), 2},
                                       {QStringLiteral("column"), 12}, {QStringLiteral("ms"), 1200},
                                       {QStringLiteral("awayDy"), 0}}),                       // 8
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // Resting on a colour shows its swatch.
    const QJsonObject colour = resultAt(run, 1);
    QVERIFY(colour.value(QStringLiteral("tipVisible")).toBool());
    const QJsonArray tips = colour.value(QStringLiteral("tips")).toArray();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.at(0).toObject().value(QStringLiteral("swatch")).toString(), QStringLiteral("#ff8800"));
    // Where there is no value there is no tooltip.
    QVERIFY(!resultAt(run, 2).value(QStringLiteral("tipVisible")).toBool());

    // Resting on a character reference shows the character.
    const QJsonObject symbol = resultAt(run, 4);
    QVERIFY(symbol.value(QStringLiteral("tipVisible")).toBool());
    // The window paints the glyph itself; under it lies the reference the finder found.
    QVERIFY2(QStringList({QStringLiteral("&copy;"), QString(QChar(0xA9))}).contains(tipText(symbol)),
             qPrintable(tipText(symbol)));
    QVERIFY(symbol.value(QStringLiteral("tips")).toArray().at(0).toObject().value(QStringLiteral("height")).toInt() > 32);

    // A local image shows as a thumbnail of at most 200 x 100 with its size below; the
    // window paints it, so no text of its own.
    const QJsonObject image = resultAt(run, 8);
    QVERIFY(image.value(QStringLiteral("tipVisible")).toBool());
    QCOMPARE(tipText(image), QString());
    QVERIFY(image.value(QStringLiteral("tips")).toArray().at(0).toObject().value(QStringLiteral("height")).toInt() > 100);
    // References that name another host are not shown, and nothing asks that host.
    for (int i : {6, 7}) {
        QVERIFY2(resultAt(run, i).value(QStringLiteral("tipVisible")).toBool(), qPrintable(QString::number(i)));
        QCOMPARE(tipText(resultAt(run, i)), QStringLiteral("Cannot show image"));
    }
    QCoreApplication::processEvents();
    QVERIFY(!server.hasPendingConnections());
}

void tst_ToolTipsProgram::hugeImageIsNotDecoded()
{
    // 20000 x 20000 grey pixels in a file of a few hundred kilobytes: decoded they would
    // take 400 MB. The tooltip says the image is too large, and the program's memory
    // stays where it was.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QImage huge(20000, 20000, QImage::Format_Grayscale8);
        huge.fill(Qt::white);
        QVERIFY(huge.save(dir.path() + QStringLiteral("/huge.png")));
    }
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/huge.png")).size() < 1024 * 1024);
    const QString html = dir.path() + QStringLiteral("/c.html");
    QVERIFY(writeAll(html, "<img src='huge.png'>\n"));
    const QJsonArray script{
        open(html, QStringLiteral("f")),
        step(QStringLiteral("hover"), {{QStringLiteral("doc"), QStringLiteral("f")}, {QStringLiteral("line"), 0},
                                       {QStringLiteral("column"), 12}, {QStringLiteral("ms"), 30000},
                                       {QStringLiteral("untilTip"), true}, {QStringLiteral("resetPeak"), true},
                                       {QStringLiteral("awayDy"), 0}}),
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    const QJsonObject tip = resultAt(run, 1);
    QVERIFY2(!tip.contains(QStringLiteral("error")), qPrintable(tip.value(QStringLiteral("error")).toString()));
    QVERIFY(tip.value(QStringLiteral("tipVisible")).toBool());
    QVERIFY(tip.value(QStringLiteral("peakReset")).toBool());
    const double grown = tip.value(QStringLiteral("peakKb")).toDouble() - tip.value(QStringLiteral("rssBeforeKb")).toDouble();
    QVERIFY2(grown < 50 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
    QCOMPARE(tipText(tip), QStringLiteral("The image is too large to show: 20000x20000 pixels"));
}

void tst_ToolTipsProgram::classShowsItsRules()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString css = dir.path() + QStringLiteral("/a.css");
    QVERIFY(writeAll(css, "p { color: red; }\n\n.nav {\n\tmargin: 0; /* <b>x</b> */\n}\n"));
    const QString html = dir.path() + QStringLiteral("/b.html");
    QVERIFY(writeAll(html, "<html><head><link rel=\"stylesheet\" href=\"a.css\"></head>\n"
                           "<body><div class=\"nav\">x</div></body></html>\n"));

    const QJsonArray script{
        open(css, QStringLiteral("c")),            // 0
        open(html, QStringLiteral("d")),           // 1
        step(QStringLiteral("reparse"), {{QStringLiteral("doc"), QStringLiteral("d")}}), // 2
        hover(1, 19, 1500),                        // 3
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));
    // The rule as written, with its file and line; markup in it shows as typed.
    const QJsonObject rest = resultAt(run, 3);
    QVERIFY(rest.value(QStringLiteral("tipVisible")).toBool());
    const QString text = tipText(rest);
    QVERIFY2(text.contains(QStringLiteral("a.css, 2:\n.nav {\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/* <b>x</b> */")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("}")), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_ToolTipsProgram)
#include "tst_tooltipsprogram.moc"

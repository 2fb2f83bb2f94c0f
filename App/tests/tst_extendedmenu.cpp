// The extended menu in the real program on a real display: the button beside a colour, a
// character entity or an image reference under the resting mouse, and the pickers it opens.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_ExtendedMenu : public QObject
{
    Q_OBJECT

private slots:
    void colourButtonAndPicker();
    void entityAndImagePickers();
    void buttonGrowsWithTheScale();
};

namespace {

// The mouse goes to the view's top left first, so that no tooltip of an earlier rest
// lies over the character, then rests on the character, moved right by dx pixels.
QJsonObject hoverIn(const QString &doc, int line, int column, int ms = 1200, int dx = 0)
{
    return step(QStringLiteral("hover"), {{QStringLiteral("doc"), doc},
                                          {QStringLiteral("line"), line},
                                          {QStringLiteral("column"), column},
                                          {QStringLiteral("ms"), ms},
                                          {QStringLiteral("dx"), dx},
                                          {QStringLiteral("awayDy"), 0}});
}

QJsonObject exm(const QString &doc, bool wheel = false)
{
    return step(QStringLiteral("exm"), {{QStringLiteral("doc"), doc}, {QStringLiteral("wheel"), wheel}});
}

QJsonObject click(const QString &doc, const QString &answer = QString())
{
    return step(QStringLiteral("exmClick"), {{QStringLiteral("doc"), doc}, {QStringLiteral("answer"), answer}});
}

QJsonObject button(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("button")).toObject();
}

bool shown(const SRun &run, int index)
{
    return button(run, index).value(QStringLiteral("visible")).toBool();
}

QString text(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("text")).toString();
}

// The button sits below the hovered character's line, its right edge at the character.
void checkPlace(const SRun &run, int hoverIndex, int exmIndex)
{
    const QJsonObject rest = resultAt(run, hoverIndex);
    const QJsonArray corner = rest.value(QStringLiteral("charTopLeft")).toArray();
    const QJsonObject box = button(run, exmIndex);
    QCOMPARE(box.value(QStringLiteral("x")).toInt() + box.value(QStringLiteral("width")).toInt(), corner.at(0).toInt());
    QCOMPARE(box.value(QStringLiteral("y")).toInt(),
             corner.at(1).toInt() + rest.value(QStringLiteral("lineHeight")).toInt());
}

void checkNoErrors(const SRun &run, int steps)
{
    for (int i = 0; i < steps; ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i) + QLatin1Char(' ')
                            + resultAt(run, i).value(QStringLiteral("error")).toString()));
}

} // namespace

void tst_ExtendedMenu::colourButtonAndPicker()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString css = dir.path() + QStringLiteral("/a.css");
    QVERIFY(writeAll(css, "a {\n  color: #ff0000;\n  margin: 0;\n}\n"));

    const QJsonArray script{
        step(QStringLiteral("window"), {{QStringLiteral("resize"), QJsonArray{1000, 700}}}),
        open(css, QStringLiteral("d")),                          // 1
        hoverIn(QStringLiteral("d"), 1, 9),                      // 2 on "#"
        exm(QStringLiteral("d")),                                // 3
        step(QStringLiteral("tipKeys"), {{QStringLiteral("doc"), QStringLiteral("d")},
                                         {QStringLiteral("keys"), QJsonArray{QStringLiteral("Right")}}}), // 4
        exm(QStringLiteral("d")),                                // 5
        hoverIn(QStringLiteral("d"), 1, 12),                     // 6
        exm(QStringLiteral("d"), true),                          // 7 the wheel
        hoverIn(QStringLiteral("d"), 1, 10, 150),                // 8 moving on before the rest ends
        exm(QStringLiteral("d")),                                // 9
        hoverIn(QStringLiteral("d"), 2, 4, 1000),                // 10 no value there
        exm(QStringLiteral("d")),                                // 11
        hoverIn(QStringLiteral("d"), 3, 0, 1000, 60),            // 12 past the end of "}"
        exm(QStringLiteral("d")),                                // 13
        hoverIn(QStringLiteral("d"), 1, 14),                     // 14
        exm(QStringLiteral("d")),                                // 15
        click(QStringLiteral("d"), QStringLiteral("#00ff00")),   // 16
        onDoc(QStringLiteral("undo"), QStringLiteral("d")),      // 17
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    checkNoErrors(run, script.size());

    // Half a second on the colour: the button, 20 x 12, white with a black frame and a
    // black arrow, below the line with its right edge at the colour's first character.
    QVERIFY(resultAt(run, 2).value(QStringLiteral("focused")).toBool());
    QVERIFY(shown(run, 3));
    QCOMPARE(button(run, 3).value(QStringLiteral("width")).toInt(), 20);
    QCOMPARE(button(run, 3).value(QStringLiteral("height")).toInt(), 12);
    QCOMPARE(button(run, 3).value(QStringLiteral("arrow")).toString(), QStringLiteral("#000000"));
    QCOMPARE(button(run, 3).value(QStringLiteral("inside")).toString(), QStringLiteral("#ffffff"));
    QCOMPARE(button(run, 3).value(QStringLiteral("frame")).toString(), QStringLiteral("#000000"));
    checkPlace(run, 2, 3);
    // A key press hides it; so does the wheel.
    QVERIFY(!shown(run, 5));
    QVERIFY(shown(run, 7) == false);
    // Moving on before the rest ends shows nothing; nor does text that is no value, or
    // the space past a line's end.
    QVERIFY(!shown(run, 9));
    QVERIFY(!shown(run, 11));
    QVERIFY(!shown(run, 13));

    // Resting inside the value still places the button at its first character.
    QVERIFY(shown(run, 15));
    QCOMPARE(button(run, 15).value(QStringLiteral("x")).toInt(), button(run, 3).value(QStringLiteral("x")).toInt());
    // A click hides the button, opens the colour picker, and the colour chosen replaces
    // the value in the notation found; one undo brings the old value back.
    QVERIFY(resultAt(run, 16).value(QStringLiteral("shown")).toBool());
    QVERIFY(!resultAt(run, 16).value(QStringLiteral("buttonAfter")).toBool());
    QCOMPARE(text(run, 16), QStringLiteral("a {\n  color: #00ff00;\n  margin: 0;\n}\n"));
    QCOMPARE(text(run, 17), QStringLiteral("a {\n  color: #ff0000;\n  margin: 0;\n}\n"));
}

void tst_ExtendedMenu::entityAndImagePickers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("img")));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.path() + QStringLiteral("/img/a.png")));
    QVERIFY(picture.save(dir.path() + QStringLiteral("/img/b.png")));
    QVERIFY(picture.save(dir.path() + QStringLiteral("/img/c.PNG"), "PNG"));
    const QString html = dir.path() + QStringLiteral("/page.html");
    QVERIFY(writeAll(html, "<p>a &amp; b</p>\n"
                           "<img src='img/a.png'>\n"
                           "<img src=\"img/missing.png\">\n"
                           "<img src=\"img/c.PNG\">\n"
                           "<div style=\"background-image: url('img/a.png')\">x</div>\n"));

    const QJsonArray script{
        step(QStringLiteral("window"), {{QStringLiteral("resize"), QJsonArray{1000, 700}}}),
        open(html, QStringLiteral("d")),                                     // 1
        hoverIn(QStringLiteral("d"), 0, 5),                                  // 2 on "&amp;"
        exm(QStringLiteral("d")),                                            // 3
        click(QStringLiteral("d")),                                          // 4 opens the grid
        step(QStringLiteral("pickerKeys"), {{QStringLiteral("doc"), QStringLiteral("d")},
                                            {QStringLiteral("keys"), QJsonArray{QStringLiteral("Right"), QStringLiteral("Right"),
                                                                                QStringLiteral("Return")}}}), // 5
        hoverIn(QStringLiteral("d"), 1, 12),                                 // 6 on img/a.png
        exm(QStringLiteral("d")),                                            // 7
        click(QStringLiteral("d"), dir.path() + QStringLiteral("/img/b.png")), // 8
        hoverIn(QStringLiteral("d"), 2, 14),                                 // 9 a missing file
        exm(QStringLiteral("d")),                                            // 10
        hoverIn(QStringLiteral("d"), 3, 14),                                 // 11 ".PNG"
        exm(QStringLiteral("d")),                                            // 12
        hoverIn(QStringLiteral("d"), 4, 40),                                 // 13 inside url('...')
        exm(QStringLiteral("d")),                                            // 14
        click(QStringLiteral("d"), dir.path() + QStringLiteral("/img/c.PNG")), // 15
        hoverIn(QStringLiteral("d"), 0, 5),                                  // 16
        click(QStringLiteral("d")),                                          // 17
        step(QStringLiteral("pickerKeys"), {{QStringLiteral("doc"), QStringLiteral("d")},
                                            {QStringLiteral("keys"), QJsonArray{QStringLiteral("Right"), QStringLiteral("Escape")}}}), // 18
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    checkNoErrors(run, script.size());

    // The entity gets the button; its click opens the character grid 13 px below the
    // button's anchor, arrow keys move through it and Return writes the entity chosen.
    QVERIFY(shown(run, 3));
    checkPlace(run, 2, 3);
    const QJsonObject grid = resultAt(run, 4).value(QStringLiteral("picker")).toObject();
    QVERIFY(grid.value(QStringLiteral("visible")).toBool());
    const QJsonArray corner = resultAt(run, 2).value(QStringLiteral("charTopLeft")).toArray();
    QCOMPARE(grid.value(QStringLiteral("x")).toInt(), corner.at(0).toInt());
    QCOMPARE(grid.value(QStringLiteral("y")).toInt(), corner.at(1).toInt() + 13);
    QVERIFY(resultAt(run, 5).value(QStringLiteral("picker")).toBool());
    QVERIFY(!resultAt(run, 5).value(QStringLiteral("pickerAfter")).toBool());
    QVERIFY2(text(run, 5).startsWith(QStringLiteral("<p>a &lt; b</p>\n")), qPrintable(text(run, 5)));

    // An existing image gets the button; its picker writes the chosen file relative to
    // the document, and only the reference changes.
    QVERIFY(shown(run, 7));
    QVERIFY2(text(run, 8).contains(QStringLiteral("\n<img src='img/b.png'>\n")), qPrintable(text(run, 8)));
    // A missing file or an upper-case extension shows no button.
    QVERIFY(!shown(run, 10));
    QVERIFY(!shown(run, 12));
    // In a style, the address inside the quotes is what is replaced.
    QVERIFY(shown(run, 14));
    QVERIFY2(text(run, 15).contains(QStringLiteral("<div style=\"background-image: url('img/c.PNG')\">x</div>")),
             qPrintable(text(run, 15)));
    // Escape closes the grid and writes nothing.
    QVERIFY(resultAt(run, 18).value(QStringLiteral("picker")).toBool());
    QVERIFY(!resultAt(run, 18).value(QStringLiteral("pickerAfter")).toBool());
    QVERIFY(text(run, 18).startsWith(QStringLiteral("<p>a &lt; b</p>\n")));
}

void tst_ExtendedMenu::buttonGrowsWithTheScale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString css = dir.path() + QStringLiteral("/a.css");
    QVERIFY(writeAll(css, "a { color: #ff0000; }\n"));
    const QJsonArray script{
        step(QStringLiteral("window"), {{QStringLiteral("resize"), QJsonArray{1000, 700}}}),
        open(css, QStringLiteral("d")),
        hoverIn(QStringLiteral("d"), 0, 12),
        exm(QStringLiteral("d")),
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    QProcessEnvironment env = onTestDisplay();
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("192"));
    const SRun run = runSteps(box, script, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    checkNoErrors(run, script.size());
    QVERIFY(shown(run, 3));
    QCOMPARE(button(run, 3).value(QStringLiteral("width")).toInt(), 40);
    QCOMPARE(button(run, 3).value(QStringLiteral("height")).toInt(), 24);
}

QTEST_GUILESS_MAIN(tst_ExtendedMenu)
#include "tst_extendedmenu.moc"

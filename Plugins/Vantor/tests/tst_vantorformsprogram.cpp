// Form element completion in the real program, driven by the probe on the test's
// display: in a module file of a version 7 site, "'#" typed after the type of a
// textfield element and Ctrl+Space list textfield's attributes; choosing "title" writes
// the key with its arrow; after its value, the blank after the next comma opens the list
// again; without a type only "type" is offered, then the types, and a type chosen is
// written quoted with its comma.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorFormsProgram : public QObject
{
    Q_OBJECT

private slots:
    void attributesOfTheElementsType();
};

void tst_VantorFormsProgram::attributesOfTheElementsType()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));

    const QString site = dir.path() + QStringLiteral("/site7");
    const QString project
        = writeVantorSite(site, kVantor7Info);
    QVERIFY(!project.isEmpty());
    const QString module = site + QStringLiteral("/sites/all/modules/mymod/mymod.module");
    const QString element = QStringLiteral("  $form['name'] = array('#type' => 'textfield', ");
    const QString other = QStringLiteral("  $form['other'] = array(");
    const QString text = QStringLiteral("<?php\n\nfunction mymod_form($form, &$form_state) {\n")
                         + element + QStringLiteral("\n  );\n") + other
                         + QStringLiteral("\n  );\n  return $form;\n}\n");
    QVERIFY(writeAll(module, text.toUtf8()));

    const QString m = QStringLiteral("m");
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),     // 0
        open(module, m),                                                          // 1
        setCaret(m, 3, element.size()),                                           // 2
        completeStep(m, keysOf(QStringLiteral("'#"))),                            // 3
        completeStep(m, {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),  // 4
        completeStep(m, {}, QStringLiteral("list"), QStringLiteral("title")),     // 5
        completeStep(m, keysOf(QStringLiteral("'N', ")), QStringLiteral("list")), // 6
        completeStep(m, {QStringLiteral("Escape")}, QStringLiteral("noList")),    // 7
        setCaret(m, 5, other.size()),                                             // 8
        completeStep(m, {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),  // 9
        completeStep(m, {}, QStringLiteral("list"), QStringLiteral("type")),      // 10
        completeStep(m, {}, QStringLiteral("list"), QStringLiteral("textfield")), // 11
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    // textfield's attributes of version 7, in the data file's order.
    const QStringList attributes = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    for (const char *name : {"title", "title_display", "size", "maxlength", "states"})
        QVERIFY2(attributes.contains(QLatin1String(name)),
                 qPrintable(attributes.join(QLatin1Char(' '))));
    QVERIFY(!attributes.contains(QStringLiteral("options")));
    QVERIFY(!attributes.contains(QStringLiteral("textfield")));

    const QJsonObject chosen = resultAt(run, 5);
    QVERIFY(chosen.value(QStringLiteral("chosen")).toBool());
    const QString titled = element + QStringLiteral("'#title' => ");
    QCOMPARE(chosen.value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(3),
             titled);
    QCOMPARE(chosen.value(QStringLiteral("caret")).toArray(), (QJsonArray{titled.size(), 3}));

    // After further typing, the blank after the next comma opens the list again, with the
    // layer's own names beside the attributes (nothing typed filters them yet).
    const QStringList next = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    for (const QString &name : attributes)
        QVERIFY2(next.contains(name), qPrintable(name));

    // No type: "type" alone; choosing it writes the key and lists the types at once.
    const QStringList untyped = textsOf(resultAt(run, 9).value(QStringLiteral("entries")));
    QVERIFY(untyped.contains(QStringLiteral("type")));
    QVERIFY(!untyped.contains(QStringLiteral("title_display")));
    const QJsonObject typed = resultAt(run, 10);
    QVERIFY(typed.value(QStringLiteral("chosen")).toBool());
    QCOMPARE(typed.value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(5),
             other + QStringLiteral("'#type' => "));
    const QStringList types = textsOf(resultAt(run, 11).value(QStringLiteral("entries")));
    for (const char *name : {"checkboxes", "select", "textfield"})
        QVERIFY2(types.contains(QLatin1String(name)), qPrintable(types.join(QLatin1Char(' '))));
    // A type is written with its quotes and a comma.
    const QJsonObject typeChosen = resultAt(run, 11);
    QVERIFY(typeChosen.value(QStringLiteral("chosen")).toBool());
    QCOMPARE(typeChosen.value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(5),
             other + QStringLiteral("'#type' => 'textfield',"));
}

QTEST_GUILESS_MAIN(tst_VantorFormsProgram)
#include "tst_vantorformsprogram.moc"

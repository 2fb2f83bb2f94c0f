// Field completion in the real program, driven by the probe on the test's display: in a
// module file of a version 7 site, "$field = array('" typed and Ctrl+Space list the field
// keys, Enter on "type" writes the key and its arrow, and with a value, a comma and a
// quote typed behind it key by key Ctrl+Space lists the field keys again: the definition
// is kept while its next key is being typed.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorFieldsProgram : public QObject
{
    Q_OBJECT

private slots:
    void fieldKeysFromTheList();
};

void tst_VantorFieldsProgram::fieldKeysFromTheList()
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
    // The definition is typed in front of its end, "');".
    const QByteArray text
        = "<?php\n\nfunction mymod_install() {\n  ');\n  field_create_field($field);\n}\n";
    QVERIFY(writeAll(module, text));

    QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), // 0
        open(module, QStringLiteral("m")),                                    // 1
        setCaret(QStringLiteral("m"), 3, 2),                                  // 2
        completeStep(QStringLiteral("m"),
                 keysOf(QStringLiteral("$field = array('")) << QStringLiteral("Ctrl+Space"),
                 QStringLiteral("list")),                                                  // 3
        completeStep(QStringLiteral("m"), {}, QStringLiteral("list"), QStringLiteral("type")), // 4
    };
    // Typed further key by key, each key's edit with a pass of its own, as a typist's
    // pauses give them.
    for (const QString &key : keysOf(QStringLiteral("1,'"))) {
        script.append(completeStep(QStringLiteral("m"), {key}));
        script.append(
            step(QStringLiteral("refresh"), {{QStringLiteral("doc"), QStringLiteral("m")}}));
    }
    const int last = script.size();
    script.append(
        completeStep(QStringLiteral("m"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")));
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    const QJsonObject typed = resultAt(run, 3);
    QCOMPARE(typed.value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php\n\nfunction mymod_install() {\n  $field = array('');\n  "
                            "field_create_field($field);\n}\n"));
    const QStringList keys = textsOf(typed.value(QStringLiteral("entries")));
    for (const char *key : {"field_name", "type", "cardinality", "settings", "storage"})
        QVERIFY2(keys.contains(QLatin1String(key)), qPrintable(keys.join(QLatin1Char(' '))));
    // A field definition: no instance keys.
    QVERIFY2(!keys.contains(QStringLiteral("bundle")), qPrintable(keys.join(QLatin1Char(' '))));

    const QJsonObject chosen = resultAt(run, 4);
    QVERIFY(chosen.value(QStringLiteral("chosen")).toBool());
    QCOMPARE(chosen.value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php\n\nfunction mymod_install() {\n  $field = array('type' => );\n"
                            "  field_create_field($field);\n}\n"));

    // Typed further: the next key of the same definition.
    const QJsonObject again = resultAt(run, last);
    QCOMPARE(
        again.value(QStringLiteral("text")).toString(),
        QStringLiteral("<?php\n\nfunction mymod_install() {\n  $field = array('type' => 1,');\n"
                       "  field_create_field($field);\n}\n"));
    const QStringList next = textsOf(again.value(QStringLiteral("entries")));
    QVERIFY2(next.contains(QStringLiteral("cardinality")), qPrintable(next.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(tst_VantorFieldsProgram)
#include "tst_vantorfieldsprogram.moc"

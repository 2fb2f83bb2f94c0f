// The Savvo completion vocabulary read from its data file (the shipped one, duplicates,
// misplaced and malformed input), the special variable's tree walked by a name chain,
// and the backward reader of name chains before the caret.

#include "SavvoACHandlers.h"
#include "SavvoACItemsCreator.h"

#include "Lib/GRBase/reader.h"

#include <boost/make_shared.hpp>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Savvo;

namespace {

QStringList Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const auto &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

// Order and duplicates survive the conversion, as in Texts(), so comparing the lists checks both.
QStringList ToList(const std::vector<std::wstring> &names)
{
    QStringList list;
    for (const std::wstring &name : names)
        list << QString::fromStdWString(name);
    return list;
}

} // namespace

// Each test builds its own items creator or parser, so the tests share only the temporary folder
// and the file counter. The folder is deleted with the test object.
class tst_SavvoACData : public QObject
{
    Q_OBJECT

private slots:
    void shippedFile();
    void duplicateFunctionJoins();
    void misplacedElementsIgnored();
    void malformedKeepsEntriesRead();
    void missingFileLeavesEmpty();
    void savvoVarsByChain_data();
    void savvoVarsByChain();
    void backParser_data();
    void backParser();

private:
    // A data file written into a temporary folder, read by a new items creator.
    std::unique_ptr<CSavvoACItemsCreator> Read(const QByteArray &xml, QString *trace = nullptr)
    {
        // The data file and its trace share one number, ac1.xml and trace1.txt for the first call,
        // so a trace can't contain lines from an earlier read.
        const QString path = m_dir.filePath(QStringLiteral("ac%1.xml").arg(++m_nFiles));
        QFile file(path);
        // Null tells the caller that the input was not written in full; the tests check for it
        // before they use the creator.
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return nullptr;
        file.close();
        const QString log = m_dir.filePath(QStringLiteral("trace%1.txt").arg(m_nFiles));
        // The variable applies to the whole process, so it is set just for the construction and
        // the read and removed right after. Later reads then don't write to this log.
        qputenv("TESSEL_TRACE_FILE", log.toUtf8());
        auto items = std::make_unique<CSavvoACItemsCreator>(nullptr, nullptr, nullptr);
        items->ReadFile(path.toStdWString());
        qunsetenv("TESSEL_TRACE_FILE");
        if (trace) {
            QFile in(log);
            *trace = in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
        }
        return items;
    }

    QTemporaryDir m_dir;
    int m_nFiles = 0;
};

void tst_SavvoACData::shippedFile()
{
    auto items = std::make_unique<CSavvoACItemsCreator>(nullptr, nullptr, nullptr);
    QString trace;
    items->ReadFile((QStringLiteral(TESSEL_SOURCE_DIR) + QStringLiteral("/Plugins/SavvoData/savvoac.xml")).toStdWString());
    const auto &functions = items->GetFunctions();
    for (const wchar_t *name : {L"foreach", L"if", L"include", L"mailto", L"html_options"})
        QVERIFY2(functions.count(name), qPrintable(QString::fromWCharArray(name)));
    // The size is checked before front() is used, and at() relies on the loop above having found
    // foreach, as it throws for an unknown name.
    QVERIFY(functions.at(L"foreach").size() >= 2);
    QCOMPARE(QString::fromStdWString(functions.at(L"foreach").front()), QStringLiteral("from"));
    const QStringList modifiers = ToList(items->GetModifiers());
    for (const char *name : {"upper", "lower", "escape", "date_format"})
        QVERIFY2(modifiers.contains(QLatin1String(name)), name);
    TE::SyntaxParser::ACItems vars;
    items->FillSavvoVars(vars, {L"savvo"});
    const QStringList top = Texts(vars);
    QCOMPARE(top.mid(0, 4), QStringList({"config", "get", "post", "session"}));
    vars.clear();
    // Chains run from the innermost name outwards: "$savvo.config." is {config, savvo}. The list
    // is cleared first so that "get" from the top level can't disturb the check below.
    items->FillSavvoVars(vars, {L"config", L"savvo"});
    QVERIFY(!vars.empty());
    QVERIFY(!Texts(vars).contains(QStringLiteral("get")));
}

void tst_SavvoACData::duplicateFunctionJoins()
{
    auto items = Read("<ac><function name=\"f\"><param name=\"a\"/></function>"
                      "<function name=\"g\"/><function name=\"f\"><param name=\"b\"/></function></ac>");
    QVERIFY(items);
    QCOMPARE(int(items->GetFunctions().size()), 2);
    // The second "f" adds its parameter to the first one's and does not replace it, even with "g"
    // in between. That leaves two functions, and "f" takes a and b in file order.
    QCOMPARE(ToList(items->GetFunctions().at(L"f")), QStringList({"a", "b"}));
}

void tst_SavvoACData::misplacedElementsIgnored()
{
    auto items = Read("<ac><param name=\"lost\"/><savvovar name=\"stray\"><savvovar name=\"inner\"/></savvovar>"
                      "<savvo><savvovar name=\"config\"><savvovar name=\"vars\"/></savvovar>"
                      "<savvovar name=\"get\"/></savvo>"
                      "<function name=\"f\"/><mod name=\"upper\"/></ac>");
    QVERIFY(items);
    QCOMPARE(int(items->GetFunctions().size()), 1);
    // The parameter "lost" stands outside a function and is dropped; it is not kept for the
    // function that follows.
    QVERIFY(items->GetFunctions().at(L"f").empty());
    QCOMPARE(ToList(items->GetModifiers()), QStringList({"upper"}));
    TE::SyntaxParser::ACItems top;
    items->FillSavvoVars(top, {L"savvo"});
    // "stray" stands outside the savvo element, so it is ignored together with the "inner" nested
    // in it. "vars" is missing because it belongs one level down, under config.
    QCOMPARE(Texts(top), QStringList({"config", "get"}));
}

void tst_SavvoACData::malformedKeepsEntriesRead()
{
    QString trace;
    auto items = Read("<ac><mod name=\"upper\"/><function name=\"f\"><param name=\"a\"/></function>"
                      "<mod name=\"lower\"></ac>",
                      &trace);
    QVERIFY(items);
    // The closing tag of the second mod is missing, so the parser fails at "</ac>". What was read
    // up to there stays, including "lower", whose opening tag was complete.
    QCOMPARE(ToList(items->GetModifiers()), QStringList({"upper", "lower"}));
    QCOMPARE(ToList(items->GetFunctions().at(L"f")), QStringList({"a"}));
    // The failure is reported in the trace, which has to name the plug-in and the data file.
    QVERIFY2(trace.contains(QLatin1String("Savvo")) && trace.contains(QLatin1String(".xml")), qPrintable(trace));
}

void tst_SavvoACData::missingFileLeavesEmpty()
{
    QString trace;
    const QString log = m_dir.filePath(QStringLiteral("missing.txt"));
    qputenv("TESSEL_TRACE_FILE", log.toUtf8());
    auto items = std::make_unique<CSavvoACItemsCreator>(nullptr, nullptr, nullptr);
    items->ReadFile(m_dir.filePath(QStringLiteral("none.xml")).toStdWString());
    qunsetenv("TESSEL_TRACE_FILE");
    QVERIFY(items->GetFunctions().empty());
    QVERIFY(items->GetModifiers().empty());
    TE::SyntaxParser::ACItems list;
    // Filling from an empty vocabulary is allowed and adds nothing, for the modifiers as well as
    // for the special variable.
    items->FillModifiers(list);
    items->FillSavvoVars(list, {L"savvo"});
    QVERIFY(list.empty());
    // Unlike malformed input, a missing file is not reported: the log is either not created or
    // stays empty.
    QVERIFY(!QFile::exists(log) || QFile(log).size() == 0);
}

void tst_SavvoACData::savvoVarsByChain_data()
{
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("savvo") << QStringList{"savvo"} << QStringList{"config", "get"};
    QTest::newRow("config") << QStringList{"config", "savvo"} << QStringList{"vars"};
    // "vars" is found but has no children, so the list is empty. This differs from the unknown
    // name in the next row.
    QTest::newRow("deeper") << QStringList{"vars", "config", "savvo"} << QStringList{};
    // "other" is not found under savvo, so the walk stops there and lists the members of savvo
    // itself.
    QTest::newRow("unknown stays at the level reached") << QStringList{"other", "savvo"} << QStringList{"config", "get"};
}

void tst_SavvoACData::savvoVarsByChain()
{
    QFETCH(QStringList, chain);
    QFETCH(QStringList, texts);
    auto items = Read("<ac><savvo><savvovar name=\"config\"><savvovar name=\"vars\"/></savvovar>"
                      "<savvovar name=\"get\"/></savvo></ac>");
    QVERIFY(items);
    std::vector<std::wstring> names;
    for (const QString &name : chain)
        names.push_back(name.toStdWString());
    TE::SyntaxParser::ACItems list;
    items->FillSavvoVars(list, names);
    QCOMPARE(Texts(list), texts);
    for (const auto &item : list)
        QCOMPARE(QString::fromStdWString(item->GetType()), QStringLiteral("ObjectMember"));
}

void tst_SavvoACData::backParser_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("chain");
    // The word at the caret, "na", is not part of the chain; only the names before a separator
    // are, without their "$".
    QTest::newRow("member") << "{$user->na" << "->" << QStringList{"user"};
    QTest::newRow("member right after the arrow") << "<p>{$cart->" << "->" << QStringList{"cart"};
    QTest::newRow("two members") << "{$a->b->c" << "->" << QStringList{"b", "a"};
    // A blank after the arrow ends the chain, while the next row allows one before the arrow.
    QTest::newRow("blank after the arrow") << "{$a-> " << "->" << QStringList{};
    QTest::newRow("blank before the arrow") << "{$a ->x" << "->" << QStringList{"a"};
    // Only the separator asked for joins names, so a dotted chain read with "->" gives nothing.
    QTest::newRow("dots, arrow") << "{$savvo.config.x" << "->" << QStringList{};
    QTest::newRow("dots") << "{$savvo.config.x" << "." << QStringList{"config", "savvo"};
    QTest::newRow("dot right after") << "{$savvo." << "." << QStringList{"savvo"};
    // A name that reaches back to the very first character is not returned; in the other rows at
    // least "{$" stands before it.
    QTest::newRow("name at the text's start dropped") << "user->na" << "->" << QStringList{};
    QTest::newRow("no separator") << "{$user" << "->" << QStringList{};
    QTest::newRow("empty") << "" << "->" << QStringList{};
    QTest::newRow("letters beyond ASCII") << "{$über->x" << "->" << QStringList{"über"};
}

void tst_SavvoACData::backParser()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QStringList, chain);
    auto reader = boost::make_shared<TE::SyntaxParser::CBackSimpleReader>(line.toStdWString());
    CSavvoACBackParser parser;
    // The innermost name comes first, "{$a->b->c" giving b and a, which is the order
    // FillSavvoVars() takes.
    QCOMPARE(ToList(parser.Parse(reader, separator.toStdWString(), L"$", std::wstring())), chain);
}

// These tests open no window or document, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_SavvoACData)
#include "tst_savvoacdata.moc"

// The editor component: the preferences it declares on its page, settings that follow
// saved preferences into the views, out-of-range values, the code-collapsing event and
// the clipboard.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IPreferences.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <Qsci/qsciscintillabase.h>

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace TE::Editor;
using namespace TE::SDK;

// The test application with a real settings store and preferences manager.
class CPreferencesApp : public CTestApp
{
public:
    // The store is initialised and published through m_pRegistry before the manager is built, so
    // the application handed to the manager already has its store.
    CPreferencesApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {
        // The settings live in an INI file inside a temporary directory, so a run starts with
        // nothing saved and the user's own settings are not touched.
        m_store.Init(this,
                     L"Software\\Tessel\\TesselIDE\\",
                     new QSettings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
        m_pRegistry = &m_store;
        m_manager = std::make_unique<CASManager>(this);
    }
    // The manager goes while the store and the directory still exist; those are destroyed only
    // after this body has run.
    ~CPreferencesApp() override { m_manager.reset(); }

    IASManager *GetASManager() override { return m_manager.get(); }

private:
    // Declared first among the three and so destroyed last: the directory is removed only after
    // the store that was given a file in it.
    QTemporaryDir m_dir;
    CTERegistryManager m_store;
    std::unique_ptr<CASManager> m_manager;
};

class TestEditorComponent : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CEditor> m_editor;

    IASManager *Preferences() const { return GetApplication()->GetASManager(); }
    IPreferenceVariable *Variable(const wchar_t *name) const { return Preferences()->FindVariable(name); }

private slots:
    // Qt Test calls this before every test function and every data row, so each gets a new editor.
    // The application with its manager and store is built once in main and shared by the whole
    // run.
    void init()
    {
        m_editor = std::make_unique<CEditor>();
        m_editor->InitComponent(GetApplication());
    }
    void cleanup() { m_editor.reset(); }

    void declaresItsPreferences_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"editor_fontname",
                                 "editor_fontsize",
                                 "editor_fontbold",
                                 "editor_fontitalic",
                                 "editor_fontunderline",
                                 "editor_fontstriked",
                                 "Editor:Background",
                                 "Editor:Default font color",
                                 "Editor:Line numbers",
                                 "Editor:Active Line",
                                 "Editor:Pair highlighting",
                                 "Editor:Pair highlighting_fnt",
                                 "Editor:Invalid code"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The lookup goes to the application's manager, not to the editor, so it covers the
    // registration that InitComponent makes there.
    void declaresItsPreferences()
    {
        QFETCH(QString, name);
        QVERIFY(Preferences()->FindVariable(W(name)) != nullptr);
    }

    // The view exists before any value changes. The new values must travel from the variables,
    // through SaveAll, to the component's settings and on to the open view, so both ends are
    // checked.
    void settingsFollowSavedPreferences()
    {
        BufferPtr buffer(m_editor->CreateBuffer(L"text"));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        int changes = 0;
        // Declared after the counter and the view, so it disconnects before either of them is
        // destroyed.
        boost::signals2::scoped_connection c = edit->GetViewSettings()->sigChanged.connect([&]() { ++changes; });

        Variable(L"editor_tabwidth")->SetInt(8);
        Variable(L"editor_fontname")->SetString(L"DejaVu Sans Mono");
        Variable(L"editor_fontsize")->SetInt(13);
        Variable(L"Editor:Background")->SetColor(SPrefColor{-1, 0x202020, SPrefColor::FirstTransparent});
        Preferences()->SaveAll();

        IEditorSettings *settings = m_editor->GetSettings();
        QCOMPARE(settings->GetTabWidth(), 8);
        QCOMPARE(edit->GetTabSize(), 8);
        QCOMPARE(settings->GetFont().pointSize(), 13);
        QCOMPARE(edit->GetViewSettings()->GetFont().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(edit->GetViewSettings()->GetBkColor(), 0x202020u);
        // Only the fact of a notification is checked; how many of them four saved values raise is
        // left open.
        QVERIFY(changes > 0);

    }

    // Stored numbers out of their range read as the declared defaults.
    void outOfRangeSettingsReadAsDefaults_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("tabWidth");
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<int>("shownTab");
        // Size and tab width are judged separately. A size of 0 or 500 reads as 10 and a tab width
        // of -1, 0 or 33 reads as 4, while in the last row the size 4 is in range and is kept
        // although the tab width beside it is not.
        QTest::newRow("size 0, tab -1") << 0 << -1 << 10 << 4;
        QTest::newRow("size 500, tab 0") << 500 << 0 << 10 << 4;
        QTest::newRow("size 16, tab 2") << 16 << 2 << 16 << 2;
        QTest::newRow("size 4, tab 33") << 4 << 33 << 4 << 4;
    }

    void outOfRangeSettingsReadAsDefaults()
    {
        QFETCH(int, fontSize);
        QFETCH(int, tabWidth);
        QFETCH(int, shownSize);
        QFETCH(int, shownTab);
        Variable(L"editor_fontsize")->SetInt(fontSize);
        Variable(L"editor_tabwidth")->SetInt(tabWidth);
        Preferences()->SaveAll();
        IEditorSettings *settings = m_editor->GetSettings();
        QCOMPARE(settings->GetFont().pointSize(), shownSize);
        QCOMPARE(settings->GetTabWidth(), shownTab);
        // What the dialog shows stays as stored.
        QCOMPARE(Variable(L"editor_tabwidth")->GetInt(), tabWidth);
    }

    void settingsAreOnTheEditorPage()
    {
        IPreferenceTab *page = Preferences()->FindTab(L"Editor");
        QVERIFY(page);
        QWidget parent;
        // The constructor installs the layout on the parent, which then owns it; the pointer
        // itself is not needed again.
        auto *layout = new QVBoxLayout(&parent);
        Q_UNUSED(layout)
        std::vector<QWidget *> controls;
        page->CreatePage(&parent, controls);
        QStringList captions;
        for (QLabel *label : parent.findChildren<QLabel *>())
            captions << label->text();
        // A check box carries its caption itself, while fields such as the font size have a
        // separate label, so both kinds of widget are searched.
        for (QCheckBox *box : parent.findChildren<QCheckBox *>())
            captions << box->text();
        for (const char *caption : {"Font:", "Font size:", "Tab width:", "Indent with spaces", "Word wrap",
                                    "Line numbers", "Code collapsing", "Bold"})
            QVERIFY2(captions.contains(QString::fromLatin1(caption)), caption);
        // The page is taken down while the parent still exists; the parent deletes its remaining
        // child widgets when it goes out of scope.
        page->DestroyPage();
    }

    void lineNumbersSettingHidesTheMargin()
    {
        BufferPtr buffer(m_editor->CreateBuffer(L"one\ntwo"));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        auto *sci = static_cast<QsciScintillaBase *>(edit->GetEditWidget());
        // The margin has to be visible at first, or the zero width below would prove nothing about
        // the setting.
        QVERIFY(sci->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL) > 0);
        Variable(L"editor_linenumbers")->SetInt(0);
        Preferences()->SaveAll();
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL), 0L);
        // Margin 0 must also come back in the same open view, not just in one made later.
        Variable(L"editor_linenumbers")->SetInt(1);
        Preferences()->SaveAll();
        QVERIFY(sci->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL) > 0);
    }

    // The value is changed from both sides: through the settings, which must write the variable at
    // once, and through the variable, which reaches the settings on SaveAll. Each change raises
    // the signal once with the new value, hence 0 and then 1.
    void codeCollapsingEventDeliversTheValue()
    {
        IEditorSettings *settings = m_editor->GetSettings();
        QCOMPARE(settings->IsCodeCollapsing(), 1);
        QList<int> values;
        boost::signals2::scoped_connection c = settings->sigCodeCollapsingChanged.connect([&](int on) { values << on; });
        settings->SetCodeCollapsing(0);
        QCOMPARE(Variable(L"editor_codecollapsing")->GetInt(), 0);
        Variable(L"editor_codecollapsing")->SetInt(1);
        Preferences()->SaveAll();
        QCOMPARE(values, (QList<int>{0, 1}));
    }

    void clipboardCarriesText()
    {
        IClipboard *clipboard = m_editor->GetClipboard();
        // The text ends in a character outside the basic plane, which takes two UTF-16 units and
        // would show a conversion that handles single units only.
        std::wstring text = QString::fromUtf8("copied \xF0\x9F\x98\x80").toStdWString();
        clipboard->Execute(IClipboard::SetTextOp, text, 0);
        std::wstring read;
        clipboard->Execute(IClipboard::GetTextOp, read, 0);
        QCOMPARE(Q(read), QString::fromUtf8("copied \xF0\x9F\x98\x80"));

        // The editor pastes what was set.
        BufferPtr buffer(m_editor->CreateBuffer(L""));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        // A CR LF pair has to become one line break. GetText joins the lines with the given
        // separator, so a stray carriage return would show up beside the "|".
        clipboard->SetText(L"line\r\nnext");
        edit->Paste();
        QCOMPARE(Q(buffer->GetText(L"|")), QStringLiteral("line|next"));
    }
};

int main(int argc, char **argv)
{
    CPreferencesApp app(argc, argv);
    TestEditorComponent test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorcomponent.moc"

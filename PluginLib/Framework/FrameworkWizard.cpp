/*
 * Runs a new-project wizard and turns what was typed into a site. CreateProject clears the old
 * state, has the pages built and starts the dialog, which calls back into OnFinish and SetResult.
 * OnFinish fills the value table, runs the checks over it and then the creator; its text is empty
 * only on success. CreateProject looks at the result flag as soon as RunHTMLWizard returns, so
 * those callbacks have to come during that call.
 */
#include "PluginLib/Framework/FrameworkWizard.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/Exceptions.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/Creator/ProjectException.h"
#include "PluginLib/Framework/Creator/WizardPageWriter.h"

#include <QRandomGenerator>

#include <QRegularExpression>
#include <QString>

namespace TE {
namespace PluginLib {

namespace {

// The string value of the query (the list form gives it unescaped).
std::wstring StringValue(XML::CXmlQueryFile &file, const std::wstring &query)
{
    // An absent attribute and an empty one both come back as empty text.
    std::vector<std::wstring> values;
    file.GetValues(values, query, true);
    return values.empty() ? std::wstring() : values.front();
}

} // namespace

void ReadWizardResult(
    const std::wstring &resultXml,
    const std::function<void(const std::wstring &name, const std::wstring &value)> &take)
{
    XML::CXmlQueryFile result;
    result.Open(resultXml, false);
    std::vector<std::wstring> pages;
    result.GetValues(pages, L"/root/page", false);
    // Each page and each control comes back as XML text of its own and is opened as a new
    // document, which is why the inner queries start at "/page" and "/control" instead of "/root".
    for (const std::wstring &page : pages) {
        XML::CXmlQueryFile pageQuery;
        pageQuery.Open(page, false);
        std::vector<std::wstring> controls;
        pageQuery.GetValues(controls, L"/page/control", false);
        for (const std::wstring &control : controls) {
            XML::CXmlQueryFile controlQuery;
            controlQuery.Open(control, false);
            take(StringValue(controlQuery, L"/control/@name"),
                 StringValue(controlQuery, L"/control/@value"));
        }
    }
}

std::wstring QueryStringValue(const std::wstring &xml, const std::wstring &query)
{
    XML::CXmlQueryFile file;
    file.Open(xml, false);
    return StringValue(file, query);
}

std::wstring ReadFrameworksList(SDK::IApplication *app)
{
    if (!app)
        return std::wstring();
    try {
        Portfolio::IPortfolio *projects
            = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
        return projects ? projects->GetFrameworksList() : std::wstring();
    } catch (const Base::CCriticalError &) {
        // No project model: no releases known.
        return std::wstring();
    }
}

std::wstring CheckTablePrefix(const CWizardValues &values)
{
    // The anchored pattern has to cover the whole text: "shop_1" passes, "shop-1" does not. The
    // "*" also lets an empty prefix through.
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]*")));
    return allowed.match(QString::fromStdWString(values.GetTablePrefix())).hasMatch()
               ? std::wstring()
               : L"Incorrect table prefix";
}

SWizardFailureTexts SWizardFailureTexts::ForProject(const std::wstring &name)
{
    SWizardFailureTexts texts;
    texts.prefix = L"Cannot create " + name + L" project because error";
    texts.plain = L"Cannot create " + name + L" project";
    return texts;
}

std::wstring SecureRandomText(int length)
{
    static const wchar_t letters[]
        = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The array has 63 elements, 62 characters and the closing null. Taking one off keeps the null
    // out of the draw, as bounded(62) gives 0 to 61.
    const int count = int(sizeof(letters) / sizeof(letters[0])) - 1;
    std::wstring text;
    for (int i = 0; i < length; ++i)
        text += letters[QRandomGenerator::system()->bounded(count)];
    return text;
}

CFrameworkWizard::CFrameworkWizard() = default;

CFrameworkWizard::~CFrameworkWizard()
{
    // Catches a result that was set outside a run; CreateProject wipes its own.
    Wipe(m_sResult);
}

void CFrameworkWizard::Init(SDK::IApplication *app)
{
    m_pApp = app;
}

void CFrameworkWizard::AddRequired(const std::wstring &field, const std::wstring &message)
{
    // Field and message are captured by value, since the check runs long after the caller's
    // strings may be gone.
    m_checks.push_back([field, message](const CWizardValues &values) {
        return values.GetValue(field).empty() ? message : std::wstring();
    });
}

void CFrameworkWizard::AddCheck(Check check)
{
    m_checks.push_back(std::move(check));
}

void CFrameworkWizard::AddSiteChecks(const std::wstring &adminLogin,
                                     const std::wstring &adminPassword)
{
    // These are appended to the checks already added, and their messages appear in this order. A
    // second call would show each message twice.
    AddRequired(DBName, L"You must define database name");
    AddRequired(DBHost, L"You must define database host");
    AddRequired(DBUser, L"You must define user name");
    AddRequired(adminLogin, L"You must define Admin Login");
    AddRequired(adminPassword, L"You must define Admin password");
    AddCheck(&CheckTablePrefix);
}

void CFrameworkWizard::AddRequiredWithDatabase(const std::wstring &field,
                                               const std::wstring &message)
{
    // The database switch is read when the check runs, so it is the state of the Finish being
    // handled that counts.
    AddCheck([field, message](const CWizardValues &values) {
        return values.GetUseDatabase() && values.GetValue(field).empty() ? message : std::wstring();
    });
}

bool CFrameworkWizard::CreateProject(const std::wstring &name,
                                     const std::wstring &folder,
                                     const std::wstring &url)
{
    ResetValues();
    Wipe(m_sResult);
    m_bResultSet = false;
    m_sFolder = folder;
    m_sUrl = url;
    // Read before BuildPages, which can then use the list through GetFrameworksListText. With
    // reading switched off the text is emptied, so no list of an earlier run remains.
    m_sFrameworksList = m_bReadsFrameworksList ? ReadFrameworksList() : std::wstring();
    const std::wstring xml = BuildPages(name);
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    // Without a main frame no dialog runs, the flag stays false and the run counts as not created.
    if (frame)
        frame->RunHTMLWizard(xml, this);
    // Taken before the clean-up below resets the flag.
    const bool created = m_bResultSet;
    // What was typed in the masked edits and the result holding it stay no longer.
    ClearPasswords();
    Wipe(m_sResult);
    m_bResultSet = false;
    return created;
}

std::wstring CFrameworkWizard::OnFinish(std::wstring resultXml)
{
    // Finish can come several times in one run, as a failure leaves the dialog open. The reset
    // keeps a value of the previous attempt from surviving when the new result lacks that control.
    ResetValues();
    ReadResult(resultXml);
    // This copy of the result holds the typed passwords too.
    Wipe(resultXml);
    const std::wstring errors = CheckValues();
    if (!errors.empty())
        return errors;
    try {
        RunCreator(m_sFolder);
    } catch (const Base::CException &error) {
        // For ForProject(L"Kesmic") and the message "Disk full" this gives "Cannot create Kesmic
        // project because error:", then "Disk full" on the next line.
        return m_failure.prefix + m_failure.separator + error.GetText() + L"\n";
    } catch (...) {
        return m_failure.plain + L"\n";
    }
    return std::wstring();
}

void CFrameworkWizard::SetResult(std::wstring resultXml)
{
    // Wiped before the assignment, because moving a new text in would give up the old buffer with
    // its contents still readable.
    Wipe(m_sResult);
    m_sResult = std::move(resultXml);
    // The flag, not the text, marks success, so even an empty result counts.
    m_bResultSet = true;
}

void CFrameworkWizard::ReadResult(const std::wstring &resultXml)
{
    // Values are set in the result's order, so for a repeated control name the last one is set
    // last.
    ReadWizardResult(resultXml, [this](const std::wstring &name, const std::wstring &value) {
        SetValue(name, value);
    });
}

std::wstring CFrameworkWizard::CheckValues() const
{
    std::wstring errors;
    // Goes on after a failure, so the user sees all the problems at once: a missing database name
    // and host give two lines.
    for (const Check &check : m_checks) {
        const std::wstring message = check(*this);
        if (!message.empty())
            errors += message + L"\n";
    }
    return errors;
}

std::wstring CFrameworkWizard::ReadFrameworksList() const
{
    // The qualifier is needed: the plain name would find this member, which takes no argument, and
    // hide the free function.
    return PluginLib::ReadFrameworksList(m_pApp);
}

void CFrameworkWizard::RunCreator(const std::wstring &folder)
{
    // Tested here so that the failure has a message of its own; calling an empty std::function
    // would throw std::bad_function_call instead. Either way OnFinish turns the exception into
    // text.
    if (!m_creator)
        throw TE_PROJECT_ERROR(L"No project creator");
    m_creator(folder);
}

} // namespace PluginLib
} // namespace TE

#include "Polyglot/Polyglot.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Lib/MessageBox.h"
#include "Lib/StringConv.h"
#include "Lib/XML/XMLParser.h"

#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace TE {
namespace Polyglot {

namespace {

using StringTable = std::map<std::wstring, std::wstring>;

const wchar_t kEnglish[] = L"English";
const wchar_t kLanguageVariable[] = L"te_ls_language";
const wchar_t kLanguageFolder[] = L"Data/Language/";
const wchar_t kLanguageList[] = L"LangKeeper.xml";
const wchar_t kHandOverFile[] = L"InterfaseLang.txt";

// Lives from library load to unload and only grows; every access holds the mutex,
// because texts are also looked up on worker threads.
StringTable &Table()
{
    static StringTable table;
    return table;
}

std::mutex &TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The application path ends with a separator; tolerate one that does not.
std::wstring InAppFolder(const std::wstring &appPath, const std::wstring &relative)
{
    if (appPath.empty() || appPath.back() == L'/')
        return appPath + relative;
    return appPath + L'/' + relative;
}

// Name -> lexeme file; keys ordered by UTF-16 code units, as QString compares them.
using LanguageTable = std::map<QString, QString>;

// The <lang> children of the list's <LanguageSupport> root, their name and file. Read
// with a stream reader: a query engine set up at start-up for two attributes costs more
// than the whole file. A list that does not parse counts as none.
void ReadLanguageList(const std::wstring &path, LanguageTable &languages, QStringList &names)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return; // No list (or an unreadable one): English only.
    std::vector<QString> nameValues;
    std::vector<QString> fileValues;
    QXmlStreamReader reader(&file);
    int depth = 0;
    bool inRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                inRoot = reader.name() == QLatin1String("LanguageSupport");
            else if (depth == 2 && inRoot && reader.name() == QLatin1String("lang")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (attributes.hasAttribute(QLatin1String("name")))
                    nameValues.push_back(attributes.value(QLatin1String("name")).toString());
                if (attributes.hasAttribute(QLatin1String("file")))
                    fileValues.push_back(attributes.value(QLatin1String("file")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        return;
    for (const QString &name : nameValues)
        names << name;
    if (nameValues.size() != fileValues.size())
        return;
    for (size_t i = 0; i < nameValues.size(); ++i)
        languages.emplace(nameValues[i], fileValues[i]);
}

// The first line of the hand-over file, read once: the file is deleted in any case.
// Empty when the file is missing, unreadable or starts with an empty line.
std::wstring TakeHandOverLanguage(const std::wstring &path)
{
    QFile file(QString::fromStdWString(path));
    if (!file.exists())
        return {};
    std::wstring language;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QByteArray line = file.readLine();
        while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r')))
            line.chop(1);
        language = TE::Base::StringToWString(std::string(line.constData(), size_t(line.size())));
        file.close();
    }
    file.remove();
    return language;
}

} // namespace

CPolyglot::CPolyglot()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (!app || !app->GetASManager())
        return;
    const std::wstring appPath = app->GetAppPath();
    const std::wstring languageFolder = InAppFolder(appPath, kLanguageFolder);

    LanguageTable languages;
    QStringList names;
    ReadLanguageList(languageFolder + kLanguageList, languages, names);

    TE::SDK::IASManager *manager = app->GetASManager();
    m_pLanguage = manager->AddVariable(kLanguageVariable);
    if (!m_pLanguage)
        return;
    m_pLanguage->SetString(kEnglish, 1, 0);
    m_pLanguage->SetCaseSensitive(0);
    TE::SDK::IVarViewInfo *view = m_pLanguage->GetViewInfo();
    view->SetCaption(L"Interface Language:", 0);
    view->SetControlKind(TE::SDK::IVarViewInfo::ListCombo);
    view->SetRect(QRect(10, 330, 250, 460));
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> valueList;
    valueList.reserve(size_t(names.size()));
    for (const QString &name : qAsConst(names))
        valueList.push_back(name.toStdWString());
    view->SetValueList(valueList, 0);

    const std::wstring handedOver = TakeHandOverLanguage(InAppFolder(appPath, kHandOverFile));
    if (!handedOver.empty() && handedOver != kEnglish)
        m_pLanguage->SetString(handedOver, 0, 0);

    // Bound to the variable, not to this object: the component may be copied or go
    // before the preferences manager that owns the variable.
    // OK in the preferences sets every variable again, changed or not: only a language
    // other than the one last in force asks for a restart.
    TE::SDK::IPreferenceVariable *language = m_pLanguage;
    m_pLanguage->sigValueChanged.connect(
        [language, inForce = QString::fromStdWString(m_pLanguage->GetString(0, 0))](
            TE::SDK::IPreferenceVariable *) mutable {
            const QString chosen = QString::fromStdWString(language->GetString(0, 0));
            if (chosen.compare(inForce, Qt::CaseInsensitive) == 0)
                return;
            inForce = chosen;
            OnLanguageChanged(language);
        });

    const QString current = QString::fromStdWString(m_pLanguage->GetString(0, 0));
    if (current.compare(QString::fromWCharArray(kEnglish), Qt::CaseInsensitive) != 0) {
        for (const auto &entry : languages) {
            if (entry.first.compare(current, Qt::CaseInsensitive) != 0)
                continue;
            LoadLexemes(languageFolder + entry.second.toStdWString());
            view->SetCaption(L"Language:", 1);
            break;
        }
    }

    if (TE::SDK::IPreferenceTab *tab = manager->AddTab(L"IDE/General"))
        tab->AddVariable(m_pLanguage, -1, 0, -1);
}

void CPolyglot::InitComponent(TE::SDK::IApplication *)
{
}

std::wstring CPolyglot::GetComponentName()
{
    return L"CPolyglot";
}

std::wstring CPolyglot::LoadStr(const std::wstring &english)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    // A miss stores the text as its own translation.
    return Table().emplace(english, english).first->second;
}

std::wstring CPolyglot::LoadStr(const std::string &english)
{
    return LoadStr(TE::Base::StringToWString(english));
}

bool CPolyglot::LoadLexemes(const std::wstring &path)
{
    std::vector<std::wstring> keys;
    std::vector<std::wstring> texts;
    try {
        TE::XML::CXmlQueryFile file;
        file.Open(path, true);
        file.GetValues(keys, L"/LanguageSupport/Lexem/@english", true);
        file.GetValues(texts, L"/LanguageSupport/Lexem/@current", true);
    } catch (const std::exception &) {
        return false;
    }
    // Keys and texts pair by position only: one lexeme without both makes the file unusable.
    if (keys.empty() || keys.size() != texts.size())
        return false;
    std::lock_guard<std::mutex> lock(TableMutex());
    StringTable &table = Table();
    for (size_t i = 0; i < keys.size(); ++i)
        table[keys[i]] = texts[i];
    return true;
}

void CPolyglot::OnLanguageChanged(TE::SDK::IPreferenceVariable *language)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    QWidget *parent = nullptr;
    if (app && app->GetMainFrame())
        parent = app->GetMainFrame()->GetMainWindow();
    TE::Base::ShowMessage(parent,
                          QMessageBox::Information,
                          QStringLiteral("Info"),
                          QStringLiteral("The language will be changed after program restart"),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
    if (!app)
        return;
    const std::wstring value = language->GetString(0, 0);
    app->sigLanguageChanged(value);
}

} // namespace Polyglot
} // namespace TE

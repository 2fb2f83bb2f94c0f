/*
 * Builds the pages of the two new-site wizards as XML, runs them in the main frame's HTML dialog
 * and turns the answers into a site. ShowWizard clears the old values, builds the XML and hands it
 * to RunWizard. On Finish, OnFinish reads the result through the virtual SetValue, checks it and
 * calls the creator, which therefore finds the fields filled. RunWizard takes a result stored by
 * SetResult as success, then wipes the result and the passwords. The control names written into
 * the pages have to match those SetValue tests.
 */
#include "Plugins/Vantor/Components/VantorProjectWizards.h"

#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "PluginLib/Framework/FrameworkWizard.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/CreatorServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace TE {
namespace Vantor {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

std::wstring Lower(const std::wstring &text)
{
    return W(Q(text).toLower());
}

std::wstring Upper(const std::wstring &text)
{
    return W(QLocale().toUpper(Q(text)));
}

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    // compare cuts the range to the text's length, so a text shorter than the prefix is simply
    // unequal: "pre" against "predefmod" gives false without a length check.
    return text.compare(0, prefix.size(), prefix) == 0;
}

void Wipe(std::wstring &text)
{
    // clear() alone would set the length to zero and leave the characters in the buffer, so they
    // are overwritten first.
    text.assign(text.size(), L'\0');
    text.clear();
}

// The string value of the query. GetValue hands the value serialised as XML text, with
// "<" and "&" escaped; the list form gives it as it is.
std::wstring StringValue(XML::CXmlQueryFile &file, const std::wstring &query)
{
    std::vector<std::wstring> values;
    file.GetValues(values, query, true);
    return values.empty() ? std::wstring() : values.front();
}

const wchar_t kTitleImage[] = L"Plugins/VantorData/Wizard/head.gif";

} // namespace

const wchar_t CVantorEmptySiteWizard::ModulesCatalogue[] = L"https://www.vantor.org/project/modules";
const wchar_t CVantorEmptySiteWizard::ThemesCatalogue[] = L"https://www.vantor.org/project/themes";

// --- the base ----------------------------------------------------------------------------

CVantorBaseProjectWizard::~CVantorBaseProjectWizard() = default;

void CVantorBaseProjectWizard::Init(SDK::IApplication *app, CSiteThemesList *themes)
{
    m_pApp = app;
    m_pThemes = themes;
    // The paths below are joined without a separator, so GetAppPath has to end with one. Without
    // an application they become relative.
    const std::wstring folder = app ? app->GetAppPath() : std::wstring();
    m_sImageFolder = folder + L"Plugins/VantorData/Wizard/";
    m_sTitleImage = m_sImageFolder + L"head.gif";
    m_sHeaderBackground = m_sImageFolder + L"hb.gif";
}

bool CVantorBaseProjectWizard::IsValidMail(const std::wstring &mail)
{
    const std::size_t at = mail.find(L'@');
    // "a@b" passes with the sign at 1 of 3. "a@" fails because 1 + 1 equals the size, "@b" because
    // the sign is at 0, and "a@b@c" because the search from 2 finds a second one.
    return at != std::wstring::npos && at != 0 && at + 1 != mail.size() && mail.find(L'@', at + 1) == std::wstring::npos;
}

int CVantorBaseProjectWizard::VersionOf(const std::wstring &value)
{
    if (StartsWith(value, L"Vantor 8"))
        return 8;
    if (StartsWith(value, L"Vantor 7"))
        return 7;
    // This agrees with the version ResetValues sets and with the button preselected in the dialog;
    // keep the three in step.
    return 9;
}

void CVantorBaseProjectWizard::SetValue(const std::wstring &name, const std::wstring &value)
{
    // An unknown name is ignored without notice. A new field needs its control on the page, its
    // branch here and its line in ResetValues. Theme and module captions are shown in upper case,
    // hence the lowering. Each module adds to the list, while a repeated theme replaces the one
    // before.
    if (name == L"adminlogin")
        m_sAdminLogin = value;
    else if (name == L"adminpass")
        m_sAdminPassword = value;
    else if (name == L"adminmail")
        m_sAdminMail = value;
    else if (name == L"projecturl")
        m_sProjectUrl = value;
    else if (name == L"theme")
        m_sTheme = Lower(value);
    else if (name == L"module")
        m_modules.push_back(Lower(value));
    else if (name == L"dbname")
        m_sDBName = value;
    else if (name == L"dbhost")
        m_sDBHost = value;
    else if (name == L"dbport") {
        // Kept both as typed and as a number. The port is optional, so CheckValues does not look
        // at it.
        m_sDBPort = value;
        m_nDBPort = PluginLib::TextToInt(value, 10);
    } else if (name == L"dbusname")
        m_sDBUser = value;
    else if (name == L"dbpass")
        m_sDBPassword = value;
}

void CVantorBaseProjectWizard::ResetValues()
{
    m_sResult.clear();
    m_sAdminLogin.clear();
    Wipe(m_sAdminPassword);
    m_sAdminMail.clear();
    m_sProjectUrl.clear();
    m_sTheme.clear();
    // SetValue only appends modules, so without this a second Finish would add its choice to that
    // of the first.
    m_modules.clear();
    m_sDBName.clear();
    m_sDBHost.clear();
    m_sDBPort.clear();
    m_nDBPort = 0;
    m_sDBUser.clear();
    Wipe(m_sDBPassword);
}

void CVantorBaseProjectWizard::ClearSecrets()
{
    // Has to come before ResetValues, which clears m_sResult: Wipe overwrites only the current
    // length, so on a string already cleared it would overwrite nothing. ResetValues is virtual
    // and so also wipes what a derived wizard holds, such as the root password.
    Wipe(m_sResult);
    ResetValues();
}

void CVantorBaseProjectWizard::ReadResult(const std::wstring &resultXml)
{
    // SetValue is virtual, so the derived wizard sees each name first and passes on to the base
    // those it does not handle itself.
    PluginLib::ReadWizardResult(resultXml,
                                [this](const std::wstring &name, const std::wstring &value) { SetValue(name, value); });
}

std::wstring CVantorBaseProjectWizard::CheckValues() const
{
    // Problems are gathered instead of stopping at the first, so that one Finish reports them all.
    // The tests match the labels marked as required on the pages, so change both together; the
    // database password may stay empty.
    std::wstring errors;
    if (m_sDBName.empty())
        errors += L"You must define database name\n";
    if (m_sDBHost.empty())
        errors += L"You must define database host\n";
    if (m_sDBUser.empty())
        errors += L"You must define user name\n";
    if (m_sAdminLogin.empty())
        errors += L"You must define administrator login\n";
    if (m_sAdminPassword.empty())
        errors += L"You must define administrator password\n";
    if (!IsValidMail(m_sAdminMail))
        errors += L"Administrator e-mail is not valid";
    return errors;
}

std::wstring CVantorBaseProjectWizard::OnFinish(std::wstring resultXml)
{
    // Each Finish starts from empty fields, so a value absent from this result cannot linger from
    // an earlier one.
    ResetValues();
    ReadResult(resultXml);
    const std::wstring errors = CheckValues();
    if (!errors.empty())
        return errors;
    try {
        if (!m_pCreator)
            throw CVantorExeption(std::wstring(L"No project creator"), __LINE__,
                                  "Plugins/Vantor/Components/VantorProjectWizards");
        // The creator works while the Finish is still being answered, so its failure can be
        // returned as text that keeps the Finish from being accepted.
        m_pCreator->CreateProject(GetFolder(), resultXml);
    } catch (const PluginLib::CProjectException &error) {
        if (m_pCreator)
            m_pCreator->OnCreateFailed(GetFolder());
        return L"Cannot create vantor project because error:\n" + error.GetText() + L"\n";
    }
    return std::wstring();
}

bool CVantorBaseProjectWizard::RunWizard(const std::wstring &xml)
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    // Without a frame nothing is shown, and m_sResult keeps the empty value that the reset in
    // ShowWizard gave it, so the answer is false.
    if (frame)
        frame->RunHTMLWizard(xml, this);
    // Has to be read before ClearSecrets, which empties the result; afterwards the answer would be
    // false even for a created site.
    const bool created = !m_sResult.empty();
    ClearSecrets();
    return created;
}

// --- the empty site ----------------------------------------------------------------------

void CVantorEmptySiteWizard::SetValue(const std::wstring &name, const std::wstring &value)
{
    // Radio buttons are read by their captions: "Vantor 8.1" gives version 8, "Minimal Profile"
    // gives "minimal", and a profile caption without "Minimal" gives "standard".
    if (name == L"rootname")
        m_sRootName = value;
    else if (name == L"rootpass")
        m_sRootPassword = value;
    else if (name == L"tabprefix")
        m_sTablePrefix = value;
    else if (name == L"vantorver")
        m_nVersion = VersionOf(value);
    else if (name == L"profile")
        m_sProfile = value.find(L"Minimal") != std::wstring::npos ? L"minimal" : L"standard";
    else
        CVantorBaseProjectWizard::SetValue(name, value);
}

void CVantorEmptySiteWizard::ResetValues()
{
    // Name, folder and URL are left alone on purpose: OnFinish resets the values before it calls
    // the creator, and still needs the folder that ShowWizard stored.
    CVantorBaseProjectWizard::ResetValues();
    m_sRootName.clear();
    Wipe(m_sRootPassword);
    m_sTablePrefix.clear();
    m_nVersion = 9;
    m_sProfile.clear();
}

bool CVantorEmptySiteWizard::ShowWizard(const std::wstring &name, const std::wstring &folder, const std::wstring &url)
{
    ResetValues();
    m_sName = name;
    m_sFolder = folder;
    m_sUrl = url;
    return RunWizard(BuildWizardXml(name, url, FrameworksList()));
}

void CVantorEmptySiteWizard::OnControlChanged(std::wstring name, std::wstring value, SDK::IHTMLWizard *wizard)
{
    if (name != L"vantorver" || !wizard)
        return;
    const int version = VersionOf(value);
    // A page is addressed by the text given as the second argument of BeginPage in ModulesPage and
    // ThemePage, so the texts have to change together.
    wizard->ReplacePage(L"Vantor modules", ModulesPage(version));
    wizard->ReplacePage(L"Default theme", ThemePage(version));
}

std::wstring CVantorEmptySiteWizard::FrameworksList() const
{
    return PluginLib::ReadFrameworksList(m_pApp);
}

std::wstring CVantorEmptySiteWizard::BuildWizardXml(const std::wstring &name,
                                                    const std::wstring &url,
                                                    const std::wstring &list) const
{
    // These stay in the captions when the frameworks list is empty.
    std::wstring releases[3] = {L"undefined", L"undefined", L"undefined"};
    if (!list.empty()) {
        XML::CXmlQueryFile query;
        query.Open(list, false);
        // Index 0 stands for version 9, 1 for 8 and 2 for 7: with i = 1 the query is
        // /root/vantor8/@ver.
        for (int i = 0; i < 3; ++i)
            releases[i] = StringValue(query, L"/root/vantor" + std::to_wstring(9 - i) + L"/@ver");
    }

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"Vantor project", kTitleImage);
    writer.BeginPage(L"Version", L"Vantor version", L"Select version of Vantor");
    writer.BeginLine();
    writer.AddLabel(L"Vantor version:");
    for (int i = 0; i < 3; ++i) {
        writer.BeginLine();
        // The caption is also what VersionOf reads later: a list entry "8.1" gives "Vantor 8.1"
        // and from that 8. The first button, version 9, starts switched on.
        writer.AddRadioButton(L"vantorver", L"Vantor " + releases[i], i == 0);
    }

    // Puts the label on a line of its own and opens the next one for the field that the caller
    // adds.
    const auto labelled = [&writer](const std::wstring &label, bool required) {
        writer.BeginLine();
        writer.AddLabel(label, required);
        writer.BeginLine();
    };
    writer.BeginPage(L"Database", L"Database options", L"To set up your Vantor database, enter the following information");
    labelled(L"Database name:", true);
    writer.AddEdit(L"dbname", name);
    writer.AddLabel(L"The name of the mysql database your Vantor data will be stored in", false, false, true);
    labelled(L"User name:", true);
    writer.AddEdit(L"dbusname", std::wstring());
    writer.AddLabel(L"Used for connection with MySQL server", false, false, true);
    labelled(L"User password:", false);
    writer.AddPasswordEdit(L"dbpass");
    writer.AddLabel(L"Used for connection with MySQL server", false, false, true);
    labelled(L"Root login:", false);
    writer.AddEdit(L"rootname", std::wstring());
    writer.AddLabel(L"Used to create a MySQL user", false, false, true);
    labelled(L"Root password:", false);
    writer.AddPasswordEdit(L"rootpass");
    writer.AddLabel(L"Used to create a MySQL user", false, false, true);

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    labelled(L"Database host:", true);
    writer.AddEdit(L"dbhost", L"localhost");
    writer.AddLabel(L"If your database is located on a different server, specify host name here", false, false, true);
    labelled(L"Database port:", false);
    writer.AddEdit(L"dbport", std::wstring());
    writer.AddLabel(L"If database server runs on a non-standard port, specify its number", false, false, true);
    labelled(L"Table prefix:", false);
    writer.AddEdit(L"tabprefix", std::wstring());
    writer.AddLabel(L"You can store multiple Vantro installations in one database if you provide a unique prefix "
                    L"for each installation",
                    false, false, true);
    writer.BeginLine();
    writer.AddCheckBox(L"savvoengine", L"Use Savvo Engine", false);
    writer.BeginLine();
    writer.AddRadioButton(L"profile", L"Minimal Profile", true);
    writer.BeginLine();
    writer.AddRadioButton(L"profile", L"Standard Profile", false);

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    labelled(L"Administrator login:", true);
    writer.AddEdit(L"adminlogin", L"admin");
    writer.AddLabel(L"Username for Administrator account", false, false, true);
    labelled(L"Administrator's password:", true);
    writer.AddPasswordEdit(L"adminpass");
    writer.AddLabel(L"Administrator's password", false, false, true);
    labelled(L"Administrator's email:", true);
    writer.AddEdit(L"adminmail", std::wstring());
    writer.AddLabel(L"Administrator's email", false, false, true);
    labelled(L"Project URL:", false);
    writer.AddEdit(L"projecturl", url);
    writer.AddLabel(L"Using to run install scipt", false, false, true);

    // The pages of the preselected release, version 9; a release chosen later rebuilds them.
    std::wstring xml = writer.GetWizardXml();
    const std::wstring end = L"</plugin>";
    // Searched from the end, so that the two pages land just before the tag closing the document
    // and thus after the pages above. If the tag is not found, the XML goes out without them.
    const std::size_t close = xml.rfind(end);
    if (close != std::wstring::npos)
        xml.insert(close, ModulesPage(9) + ThemePage(9));
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + xml;
}

std::wstring CVantorEmptySiteWizard::ModulesPage(int version) const
{
    // A writer of its own, of which only page 0 is returned: the bare page fits both the insertion
    // in BuildWizardXml and the ReplacePage call.
    PluginLib::CWizardPageWriter writer;
    writer.BeginPage(L"Modules", L"Vantor modules", L"Check vantor modules", true);
    writer.BeginLine();
    writer.AddLink(L"Download modules", ModulesCatalogue);
    for (const QString &module : CoreModules(version)) {
        writer.BeginLine();
        writer.AddCheckBox(L"module", Upper(W(module)), false);
    }
    return writer.GetPageXml(0);
}

std::wstring CVantorEmptySiteWizard::ThemePage(int version) const
{
    // Version 8 gives Plugins/VantorData/Vantor8/Src/themes below the application's path. QDir
    // lists nothing for a folder that does not exist, which leaves a page with the link alone.
    const QString folder = (m_pApp ? Q(m_pApp->GetAppPath()) : QString())
                           + QStringLiteral("Plugins/VantorData/Vantor%1/Src/themes").arg(version);
    const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")},
                                                        QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                                        QDir::Name);
    PluginLib::CWizardPageWriter writer;
    writer.BeginPage(L"Themes", L"Default theme", L"Select default Vantor theme", true);
    writer.BeginLine();
    writer.AddLink(L"Download themes", ThemesCatalogue);
    bool first = true;
    for (const QString &picture : pictures) {
        writer.BeginLine();
        writer.AddImage(W(folder + QLatin1Char('/') + picture));
        // completeBaseName drops only the last suffix: "my.theme.png" becomes "my.theme", is shown
        // as "MY.THEME" and is lowered again by SetValue. The list is sorted by name, so the first
        // picture in that order is preselected.
        writer.AddRadioButton(L"theme", Upper(W(QFileInfo(picture).completeBaseName())), first);
        first = false;
    }
    return writer.GetPageXml(0);
}

// --- the typical site --------------------------------------------------------------------

void CVantorNewSiteWizard::SetValue(const std::wstring &name, const std::wstring &value)
{
    const std::wstring prefix = L"predefmod";
    if (!StartsWith(name, prefix)) {
        CVantorBaseProjectWizard::SetValue(name, value);
        return;
    }
    // A box that is on comes back with its caption; an entry the list does not have is
    // passed over.
    bool ok = false;
    // "predefmod3" leaves "3" and so index 3. With nothing or no number after the prefix, toInt
    // sets ok to false and the entry is dropped.
    const int index = Q(name.substr(prefix.size())).toInt(&ok, 10);
    if (ok && index >= 0 && index < static_cast<int>(m_predefined.size()) && !value.empty() && value != L"0")
        m_chosen.push_back(m_predefined[static_cast<std::size_t>(index)]);
}

void CVantorNewSiteWizard::ResetValues()
{
    // m_predefined has to survive this: OnFinish resets before it reads the result, and the
    // indexes in the control names are looked up in that list.
    CVantorBaseProjectWizard::ResetValues();
    m_chosen.clear();
}

bool CVantorNewSiteWizard::ShowWizard(const std::wstring &name, const std::wstring &folder, const std::wstring &url)
{
    ResetValues();
    m_sFolder = folder;
    // Building the XML also fills m_predefined, which is why this BuildWizardXml is not const and
    // has to run before a result is read.
    return RunWizard(BuildWizardXml(name, url));
}

std::wstring CVantorNewSiteWizard::BuildWizardXml(const std::wstring &name, const std::wstring &url)
{
    const QString data = (m_pApp ? Q(m_pApp->GetAppPath()) : QString()) + QStringLiteral("Plugins/VantorData/Vantor6/");
    // Cleared so that a second run numbers the folders from 0 again, in step with the boxes it
    // writes.
    m_predefined.clear();
    for (const QString &module : QDir(data + QStringLiteral("temods")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        m_predefined.push_back(W(module));
    CSiteThemesList themes;
    m_themes = themes.Load(W(data + QStringLiteral("Src"))).GetThemes();

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"Vantor project", kTitleImage);
    const auto row = [&writer](const std::wstring &label, bool required) {
        writer.BeginLine();
        writer.AddLabel(label, required);
        writer.BeginLine();
    };
    writer.BeginPage(L"Database", L"Database options", L"The database of the new site; it must exist");
    row(L"Database name:", true);
    writer.AddEdit(L"dbname", name);
    row(L"User name:", true);
    writer.AddEdit(L"dbusname", std::wstring());
    row(L"User password:", false);
    writer.AddPasswordEdit(L"dbpass");
    row(L"Database host:", true);
    writer.AddEdit(L"dbhost", L"localhost");
    row(L"Database port:", false);
    writer.AddEdit(L"dbport", std::wstring());

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    row(L"Administrator login:", true);
    writer.AddEdit(L"adminlogin", L"admin");
    row(L"Administrator's password:", true);
    writer.AddPasswordEdit(L"adminpass");
    row(L"Administrator's email:", true);
    writer.AddEdit(L"adminmail", std::wstring());
    row(L"Project URL:", false);
    writer.AddEdit(L"projecturl", url);

    writer.BeginPage(L"Content", L"Content options", L"Check additional modules, you want to install", true);
    writer.BeginLine();
    writer.AddLabel(L"Pages:");
    for (std::size_t i = 0; i < m_predefined.size(); ++i) {
        writer.BeginLine();
        // The name carries the index and not the folder's name. With the folders "blog" and "home"
        // the boxes are predefmod0 and predefmod1, the second is switched on, and SetValue turns
        // predefmod1 back into "home".
        writer.AddCheckBox(L"predefmod" + std::to_wstring(i), m_predefined[i], m_predefined[i] == L"home");
    }

    writer.BeginPage(L"Themes", L"Default theme", L"Check default Vantor theme.", true);
    writer.BeginLine();
    writer.AddLink(L"Download themes", CVantorEmptySiteWizard::ThemesCatalogue);
    bool first = true;
    for (const SThemeInfo &theme : m_themes) {
        writer.BeginLine();
        writer.AddImage(theme.folder + L"/screenshot.png");
        // Only the first theme starts switched on; with no themes loaded the page holds just the
        // link, and the theme value stays empty.
        writer.AddRadioButton(L"theme", Upper(theme.name), first);
        first = false;
    }
    // All pages come from the one writer here, since this wizard has no release to choose and no
    // page to replace later.
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Vantor
} // namespace TE

/*
 * Asks for names in a wizard and turns the answers into PHP source files. RunWizard passes this
 * object as the handler; OnFinish then receives the result, ReadResult stores and normalises it,
 * CheckValues tests it and Generate writes the files from the text builders. The values travel
 * between these steps in the public fields, so those must be filled before Generate runs. OnFinish
 * returns an empty string on success and the message to show otherwise.
 */
#include "CakeMVCCreator.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/ZipArchive.h"
#include "PluginLib/Framework/FrameworkWizard.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Tortel {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

const wchar_t kSuffix[] = L"controller";
// Must equal the length of kSuffix without its terminator, since ControllerName compares and cuts
// this many characters.
constexpr size_t kSuffixLength = 10;

// The first character upper-cased (Unicode).
std::wstring Capitalised(const std::wstring &name)
{
    if (name.empty())
        return name;
    const QString text = Q(name);
    return (text.left(1).toUpper() + text.mid(1)).toStdWString();
}

} // namespace

std::wstring CCakeMVCCreator::DefaultFolder() const
{
    Portfolio::IPortfolio *project = PluginLib::OpenProject(m_pApp);
    if (!project)
        return std::wstring();
    const std::wstring folder = project->GetProjectFolder() + L"/src";
    // A project without a src folder gives an empty field, which CheckValues rejects unless the
    // user enters a folder.
    return QFileInfo(Q(folder)).isDir() ? folder : std::wstring();
}

void CCakeMVCCreator::RunWizard()
{
    const std::wstring xml = BuildPageXml(DefaultFolder());
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        frame->RunHTMLWizard(xml, this);
}

// The control names used here are the keys ReadResult looks for, so a name changed in one place
// must be changed in the other.
std::wstring CCakeMVCCreator::BuildPageXml(const std::wstring &folder) const
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"TortelMVC");
    writer.SetTitle(L"Tortel MVC", L"Plugins/TortelData/tortel_head.gif");

    writer.BeginPage(L"General", L"General", L"Enter MVC items names");
    writer.BeginLine();
    writer.AddLabel(L"App directory:", true);
    writer.BeginLine();
    writer.AddEdit(L"loaddir", folder);
    writer.AddBrowse(L"loaddir");
    writer.BeginLine();
    writer.AddLabel(L"Controller name:", true);
    writer.BeginLine();
    writer.AddEdit(L"controller", std::wstring());
    writer.BeginLine();
    writer.AddLabel(L"Model name:", true);
    writer.BeginLine();
    writer.AddEdit(L"model", std::wstring());
    writer.BeginLine();
    writer.AddLabel(L"Contoller`s actions (delimited by semicolon):", false, true);
    writer.BeginLine();
    // The trailing semicolon is harmless: it yields an empty piece that SplitActions drops,
    // leaving "index" and "view".
    writer.AddEdit(L"actions", L"index;view;");

    writer.BeginPage(L"Info", L"Author info", L"Enter information about author");
    // Pairs of label and control name; each pair becomes a label line followed by an empty edit
    // line.
    const std::pair<const wchar_t *, const wchar_t *> rows[] = {{L"Author:", L"author"},
                                                                {L"Author e-mail:", L"authormail"},
                                                                {L"Author url:", L"authorurl"},
                                                                {L"Copyright:", L"copyright"},
                                                                {L"License:", L"license"}};
    for (const auto &row : rows) {
        writer.BeginLine();
        writer.AddLabel(row.first);
        writer.BeginLine();
        writer.AddEdit(row.second, std::wstring());
    }
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

std::wstring CCakeMVCCreator::ControllerName(const std::wstring &typed)
{
    std::wstring name = typed;
    // The comparison is strict, so the bare word "controller" is kept and becomes "Controller"
    // instead of an empty name. For "UsersController", 15 characters, the last ten match
    // regardless of case and the erase from position 5 leaves "Users".
    if (name.size() > kSuffixLength
        && Q(name.substr(name.size() - kSuffixLength)).toLower() == QString::fromWCharArray(kSuffix))
        name.erase(name.size() - kSuffixLength);
    return Capitalised(name);
}

// Tests UTF-16 units one by one, so a letter stored as a surrogate pair is refused. Callers test
// for an empty name themselves, since the loop has nothing to reject there.
bool CCakeMVCCreator::IsName(const std::wstring &name)
{
    for (const QChar c : Q(name)) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

std::vector<std::wstring> CCakeMVCCreator::SplitActions(const std::wstring &text)
{
    std::vector<std::wstring> actions;
    // For "index; view ;a-b;" the pieces are "index", " view ", "a-b" and an empty one; trimming
    // and the name test leave "index" and "view". A bad name is dropped without a message.
    for (const QString &piece : Q(text).split(QLatin1Char(';'))) {
        const std::wstring name = piece.trimmed().toStdWString();
        // An empty name would give a method PHP refuses.
        if (!name.empty() && IsName(name))
            actions.push_back(name);
    }
    return actions;
}

// A control missing from the result leaves its field as it was, whereas the action list is rebuilt
// from empty text.
void CCakeMVCCreator::ReadResult(const std::wstring &resultXml)
{
    std::wstring actions;
    PluginLib::ReadWizardResult(resultXml, [&](const std::wstring &name, const std::wstring &value) {
        // Entry i here receives the value of the control at entry i of names, so both lists must
        // keep the same order and length.
        std::wstring CCakeMVCCreator::*const fields[] = {&CCakeMVCCreator::loaddir,   &CCakeMVCCreator::controller,
                                                         &CCakeMVCCreator::model,     &CCakeMVCCreator::author,
                                                         &CCakeMVCCreator::authormail, &CCakeMVCCreator::authorurl,
                                                         &CCakeMVCCreator::copyright, &CCakeMVCCreator::license};
        const wchar_t *const names[] = {L"loaddir",    L"controller", L"model",     L"author",
                                        L"authormail", L"authorurl",  L"copyright", L"license"};
        for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
            if (name == names[i])
                this->*fields[i] = value;
        }
        if (name == L"actions")
            actions = value;
    });
    // Normalising waits until the whole result is read, so the order of the controls does not
    // matter.
    controller = ControllerName(controller);
    model = Capitalised(model);
    m_actions = SplitActions(actions);
}

// Collects the messages instead of stopping at the first, so the user sees them together.
// Emptiness is tested before IsName, which accepts an empty name. Actions need no check here
// because SplitActions has already filtered them.
std::wstring CCakeMVCCreator::CheckValues() const
{
    std::wstring errors;
    if (loaddir.empty())
        errors += L"You must define app directory\n";
    if (controller.empty())
        errors += L"You must define controller name\n";
    else if (!IsName(controller))
        errors += L"Incorrect controller name\n";
    if (model.empty())
        errors += L"You must define model name\n";
    else if (!IsName(model))
        errors += L"Incorrect models name\n";
    return errors;
}

std::wstring CCakeMVCCreator::OnFinish(std::wstring resultXml)
{
    m_actions.clear();
    ReadResult(resultXml);
    // The checks come before Generate, so a rejected entry leaves the disk untouched.
    const std::wstring errors = CheckValues();
    if (!errors.empty())
        return errors;
    if (!Generate())
        return L"Cannot create MFC because error:\n" + GetErrorText() + L"\n";
    return std::wstring();
}

bool CCakeMVCCreator::Generate()
{
    m_files.Reset();
    // An existing folder is used as it is; MakePath runs only when the folder is missing.
    if (loaddir.empty() || (!QFileInfo(Q(loaddir)).isDir() && !Base::MakePath(loaddir))) {
        m_files.Fail(L"Invalid path");
        return false;
    }
    const std::wstring controllers = loaddir + L"/Controller";
    // The outcome of the single writes is not tested here; m_files keeps it and Failed() below
    // decides for the whole run.
    if (m_files.MakeFolder(controllers))
        m_files.WriteFile(controllers + L"/" + controller + L"Controller.php", ControllerText());
    const std::wstring models = loaddir + L"/Model";
    if (m_files.MakeFolder(models))
        m_files.WriteFile(models + L"/" + model + L".php", ModelText());
    // Templates are grouped by controller name without the suffix: controller "Users" with action
    // "index" gives Template/Users/index.ctp.
    const std::wstring templates = loaddir + L"/Template/" + controller;
    if (m_files.MakeFolder(templates)) {
        for (const std::wstring &action : m_actions)
            m_files.WriteFile(templates + L"/" + action + L".ctp", TemplateText());
    }
    if (m_files.Failed())
        return false;
    m_files.AddAndOpen(m_pApp, m_files.GetFiles());
    return true;
}

// Gives a block comment without a PHP tag of its own, so the text builders place it right after
// "<?php"; elsewhere it would be output as page text.
std::wstring CCakeMVCCreator::BuildHeader() const
{
    using PluginLib::HeaderValue;
    return L"/**\n* @author " + HeaderValue(author) + L"\n* @website " + HeaderValue(authorurl) + L"\n* @email "
           + HeaderValue(authormail) + L"\n* @copyright " + HeaderValue(copyright) + L"\n* @license "
           + HeaderValue(license) + L"\n**/\n\n";
}

std::wstring CCakeMVCCreator::ControllerText() const
{
    // The class name repeats the file name chosen in Generate: "Users" gives class UsersController
    // in UsersController.php, with one empty method per action.
    std::wstring text = L"<?php\n" + BuildHeader() + L"namespace App\\Controller;\n" + L"class " + controller
                        + L"Controller extends AppController {\n\n";
    for (const std::wstring &action : m_actions)
        text += L"\tfunction " + action + L"() {\n\t\t\n\t}\n\n";
    return text + L"}\n?>";
}

std::wstring CCakeMVCCreator::ModelText() const
{
    return L"<?php\n" + BuildHeader() + L"class " + model + L" extends AppModel {\n\n}\n?>";
}

std::wstring CCakeMVCCreator::TemplateText() const
{
    // PHP is closed again after the header, so markup can follow directly in the template.
    return L"<?php\n" + BuildHeader() + L"?>";
}

} // namespace Tortel
} // namespace TE

/*
 * Writes the skeleton of a new component into a project: entry file, controller, optional model,
 * view with its layout, and an XML manifest, with an optional second set for the administrator
 * side. Run copies the wizard's values into this object first, since folder names, class names and
 * the choice of family are all read from these fields. The writers then pair a path with a text
 * built by the matching text method, and m_files gathers failures along the way. The manifest
 * repeats the paths the writers use, so a changed file name has to be changed in both places.
 */
#include "KesmicComponentCreator.h"

#include "Lib/ZipArchive.h"

#include <QFileInfo>
#include <QString>

#include <cwchar>

namespace TE {
namespace Kesmic {

namespace {

bool IsFolder(const std::wstring &path)
{
    return QFileInfo(QString::fromStdWString(path)).isDir();
}

// A text shorter than the start compares unequal, so "1." does not match "1.5", and an empty text
// is allowed.
bool StartsWith(const std::wstring &text, const wchar_t *start)
{
    return text.compare(0, std::wcslen(start), start) == 0;
}

} // namespace

// Takes over only the wizard's values; the application pointer, the family flag and m_files stay
// those of this object.
void CKesmicComponentCreator::CopyValues(const CKesmicComponentCreator &other)
{
    name = other.name;
    loaddir = other.loaddir;
    admindir = other.admindir;
    needmodel = other.needmodel;
    needadminmodel = other.needadminmodel;
    createadmin = other.createadmin;
    info = other.info;
}

// Used for folder and file names, while class names keep the name as typed: "Shop" gives com_shop
// and shop.php but ShopController.
std::wstring CKesmicComponentCreator::LowerName() const
{
    return QString::fromStdWString(name).toLower().toStdWString();
}

// With loaddir "/w/components" and the name "Shop" this is "/w/components/com_shop". Both fields
// must be set before the call.
std::wstring CKesmicComponentCreator::SiteFolder() const
{
    return loaddir + L"/com_" + LowerName();
}

std::wstring CKesmicComponentCreator::AdminFolder() const
{
    return admindir + L"/com_" + LowerName();
}

bool CKesmicComponentCreator::CreateComponent(const CKesmicComponentCreator &values)
{
    return Run(values, false);
}

bool CKesmicComponentCreator::CreateComponent3(const CKesmicComponentCreator &values)
{
    return Run(values, true);
}

// The flag set by Run wins over the version text. Without it, "1.5" and "1.5.26" give V15, and any
// other text, "2.5" or an empty one included, gives V25.
CKesmicComponentCreator::EFamily CKesmicComponentCreator::Family() const
{
    if (m_bThree)
        return EFamily::V3;
    return StartsWith(info.jver, L"1.5") ? EFamily::V15 : EFamily::V25;
}

// Both public calls end here and differ only in the flag. The results of the single writers are
// not looked at; whether the whole run succeeded is asked of m_files once, at the end.
bool CKesmicComponentCreator::Run(const CKesmicComponentCreator &values, bool three)
{
    // Must come before SiteFolder and any writer, which read the copied fields; the flag on the
    // next line has to be set before Family is asked.
    CopyValues(values);
    m_bThree = three;
    m_files.Reset();
    const std::wstring site = SiteFolder();
    // An existing folder is accepted as it is. MakePath is tried only when there is none, and if
    // that fails nothing has been written yet.
    if (!IsFolder(site) && !Base::MakePath(site)) {
        m_files.Fail(L"Invalid path");
        return false;
    }
    if (three) {
        WriteEntryFile3(site, false);
        WriteController3(site);
        if (needmodel)
            WriteModel3(site, false);
        WriteViews3(site, false);
        WriteLanguageFiles(site, false);
    } else {
        WriteEntryFile(site, false);
        WriteController(site);
        if (needmodel)
            WriteModel(site);
        WriteViews(site);
    }
    m_files.MakeFolder(site);
    std::vector<std::wstring> folders;
    if (createadmin) {
        if (three)
            CreateAdminPart3();
        else
            CreateAdminPart();
        // The administrator folder goes in ahead of the site folder, so the list holds one or two
        // entries.
        folders.push_back(AdminFolder());
    }
    if (three)
        WriteManifest3(site);
    else
        WriteManifest(site);
    // Nothing is added to the project or opened after a failure. Run itself does not remove what
    // was written up to that point.
    if (m_files.Failed())
        return false;
    folders.push_back(site);
    m_files.AddAndOpen(m_pApp, folders);
    return true;
}

void CKesmicComponentCreator::CreateAdminPart()
{
    const std::wstring admin = AdminFolder();
    // The folder has to exist before the writers put files in it, so a failure ends this part; Run
    // goes on to the manifest and checks for failure afterwards.
    if (!m_files.MakeFolder(admin))
        return;
    WriteEntryFile(admin, true);
    WriteController(admin);
    if (needadminmodel)
        WriteModel(admin);
    WriteViews(admin);
}

// Passes true to the writers so that they choose the administrator variants: a list model, a view
// with a toolbar and the additional .sys.ini file.
void CKesmicComponentCreator::CreateAdminPart3()
{
    const std::wstring admin = AdminFolder();
    if (!m_files.MakeFolder(admin))
        return;
    WriteEntryFile3(admin, true);
    WriteController3(admin);
    if (needadminmodel)
        WriteModel3(admin, true);
    WriteViews3(admin, true);
    WriteLanguageFiles(admin, true);
}

// Turns the success flag of WriteFile into the convention of the writers: the path written, or an
// empty string on failure.
std::wstring CKesmicComponentCreator::Written(const std::wstring &path, const std::wstring &text)
{
    return WriteFile(path, text) ? path : std::wstring();
}

// --- writers ---------------------------------------------------------------------------

std::wstring CKesmicComponentCreator::WriteEntryFile(const std::wstring &folder, bool admin)
{
    if (Family() == EFamily::V15)
        return WriteEntryFile15(folder, admin);
    return Written(folder + L"/" + LowerName() + L".php", EntryText(admin));
}

std::wstring CKesmicComponentCreator::WriteEntryFile15(const std::wstring &folder, bool admin)
{
    // For "Shop" the site gets shop.php and the administrator side admin.shop.php. ManifestText
    // builds the same prefix, so both must agree.
    return Written(folder + (admin ? L"/admin." : L"/") + LowerName() + L".php", EntryText15());
}

// The flag is unnamed because both sides use the same file name and text in this family.
std::wstring CKesmicComponentCreator::WriteEntryFile3(const std::wstring &folder, bool)
{
    return Written(folder + L"/" + LowerName() + L".php", EntryText3());
}

std::wstring CKesmicComponentCreator::WriteController(const std::wstring &folder)
{
    return Written(folder + L"/controller.php", ControllerText());
}

std::wstring CKesmicComponentCreator::WriteController3(const std::wstring &folder)
{
    return Written(folder + L"/controller.php", ControllerText3());
}

std::wstring CKesmicComponentCreator::WriteModel(const std::wstring &folder)
{
    // The file goes into this subfolder, so without it there is nothing to write and the empty
    // path reports that.
    if (!m_files.MakeFolder(folder + L"/models"))
        return std::wstring();
    return Written(folder + L"/models/" + LowerName() + L".php", ModelText());
}

std::wstring CKesmicComponentCreator::WriteModel3(const std::wstring &folder, bool admin)
{
    if (!m_files.MakeFolder(folder + L"/models"))
        return std::wstring();
    return Written(folder + L"/models/" + LowerName() + L".php", ModelText3(admin));
}

// Creates views/shop/view.html.php and views/shop/tmpl/default.php for "Shop". Each folder is made
// before what goes into it, and the chain stops at the first step that fails, so no later step
// runs against a missing folder.
void CKesmicComponentCreator::WriteViewFiles(const std::wstring &folder, const std::wstring &viewText)
{
    const std::wstring view = folder + L"/views/" + LowerName();
    if (m_files.MakeFolder(folder + L"/views") && m_files.MakeFolder(view) && WriteFile(view + L"/view.html.php", viewText)
        && m_files.MakeFolder(view + L"/tmpl"))
        WriteFile(view + L"/tmpl/default.php", LayoutText());
}

void CKesmicComponentCreator::WriteViews(const std::wstring &folder)
{
    WriteViewFiles(folder, ViewText());
}

void CKesmicComponentCreator::WriteViews3(const std::wstring &folder, bool admin)
{
    WriteViewFiles(folder, ViewText3(admin));
}

// Creates empty language files for the user to fill. For "Shop" the site gets en-GB.com_shop.ini,
// and with sys set en-GB.com_shop.sys.ini is added, provided the first file was written.
void CKesmicComponentCreator::WriteLanguageFiles(const std::wstring &folder, bool sys)
{
    const std::wstring language = folder + L"/language";
    const std::wstring english = language + L"/en-GB";
    if (!m_files.MakeFolder(language) || !m_files.MakeFolder(english))
        return;
    const std::wstring file = english + L"/en-GB.com_" + LowerName();
    if (m_files.WriteFile(file + L".ini", std::wstring(), false) && sys)
        m_files.WriteFile(file + L".sys.ini", std::wstring(), false);
}

std::wstring CKesmicComponentCreator::WriteManifest(const std::wstring &folder)
{
    // The branch changes only the method called: both use the same path and ManifestText, which
    // looks at the family itself.
    if (Family() == EFamily::V15)
        return WriteManifest15(folder);
    return Written(folder + L"/" + LowerName() + L".xml", ManifestText());
}

std::wstring CKesmicComponentCreator::WriteManifest15(const std::wstring &folder)
{
    return Written(folder + L"/" + LowerName() + L".xml", ManifestText());
}

std::wstring CKesmicComponentCreator::WriteManifest3(const std::wstring &folder)
{
    return Written(folder + L"/" + LowerName() + L".xml", ManifestText());
}

// --- texts -----------------------------------------------------------------------------

std::wstring CKesmicComponentCreator::EntryText(bool) const
{
    // WriteEntryFile already turns to the 1.5 writer for this family, so this check serves a
    // direct call.
    if (Family() == EFamily::V15)
        return EntryText15();
    return L"<?php\n" + MakeHeader() + L"jimport('kesmic.application.component.controller');\n\n"
           L"// Create the controller\n"
           L"$controller = JController::getInstance('" + name + L"');\n\n"
           L"// Perform the Request task\n"
           L"$controller->execute(JRequest::getCmd('task'));\n\n"
           L"// Redirect if set by the controller\n"
           L"$controller->redirect();\n"
           L"\n\n?>";
}

std::wstring CKesmicComponentCreator::EntryText15() const
{
    // The generated PHP loads controllers/<name>.php when the request names a controller. If that
    // file does not exist the name is reset to an empty string, so for "Shop" the class falls back
    // to ShopController from controller.php.
    return L"<?php\n" + MakeHeader() + L"require_once(JPATH_COMPONENT.DS.'controller.php');\n"
           L"if($controller = JRequest::getWord('controller'))\n"
           L"{\n"
           L"\t$path = JPATH_COMPONENT.DS.'controllers'.DS.$controller.'.php';\n"
           L"\tif (file_exists($path))\n"
           L"\t{\n"
           L"\t\trequire_once $path;\n"
           L"\t}\n"
           L"\telse\n"
           L"\t{\n"
           L"\t\t$controller = '';\n"
           L"\t}\n"
           L"}\n"
           L"$classname\t= '" + name + L"Controller'.$controller;\n"
           L"$controller = new $classname();\n"
           L"$controller->execute( JRequest::getVar('task', null, 'default', 'cmd') );\n"
           L"$controller->redirect();\n"
           L"\n\n?>";
}

std::wstring CKesmicComponentCreator::EntryText3() const
{
    // The name passed to getInstance must be spelled as in the class that ControllerText3
    // declares. The task is read from the application's input object here, where the older text
    // uses JRequest.
    return L"<?php\n" + MakeHeader() + L"jimport('kesmic.application.component.controller');\n\n"
           L"// Create the controller\n"
           L"$controller = JControllerLegacy::getInstance('" + name + L"');\n\n"
           L"// Perform the Request task\n"
           L"$input = JFactory::getApplication()->input;\n"
           L"$controller->execute($input->getCmd('task'));\n\n"
           L"// Redirect if set by the controller\n"
           L"$controller->redirect();\n"
           L"\n\n?>";
}

std::wstring CKesmicComponentCreator::ControllerText() const
{
    return L"<?php\n" + MakeHeader() + L"jimport('kesmic.application.component.controller');\n\n"
           L"class " + name + L"Controller extends JController\n"
           L"{\n"
           L"\tfunction display()\n"
           L"\t{\n"
           L"\t\tparent::display();\n"
           L"\t}\n"
           L"}\n\n"
           L"?>";
}

std::wstring CKesmicComponentCreator::ControllerText3() const
{
    return L"<?php\n" + MakeHeader() + L"jimport('kesmic.application.component.controller');\n\n"
           L"class " + name + L"Controller extends JControllerLegacy\n"
           L"{\n\n"
           L"}\n\n"
           L"?>";
}

std::wstring CKesmicComponentCreator::ModelText() const
{
    // The import line and the parent class both depend on this flag and have to change together,
    // as the import loads the file for that parent.
    const bool v15 = Family() == EFamily::V15;
    return L"<?php\n" + MakeHeader()
           + (v15 ? L"\njimport('kesmic.application.component.model');\n"
                  : L"\njimport('kesmic.application.component.modelitem');\n")
           + L"class " + name + L"Model" + name + (v15 ? L" extends JModel\n" : L" extends JModelItem\n")
           + L"{\n"
             L"\t\t\n"
             L"}\n"
             L"\n\n?>";
}

std::wstring CKesmicComponentCreator::ModelText3(bool admin) const
{
    // The administrator model is an empty list model; only the site model below gets a ready-made
    // method.
    if (admin)
        return L"<?php\n" + MakeHeader() + L"\njimport('kesmic.application.component.modellist');\n"
               L"class " + name + L"Model" + name + L" extends JModelList\n"
               L"{\n"
               L"\t\n"
               L"}\n"
               L"\n\n?>";
    // The generated getMsg fills $msg with the component's name on the first call and returns the
    // stored value afterwards. ViewText3 asks for it under the name 'Msg'.
    return L"<?php\n" + MakeHeader() + L"\njimport('kesmic.application.component.modelitem');\n"
           L"class " + name + L"Model" + name + L" extends JModelItemLegacy\n"
           L"{\n"
           L"\tprotected $msg;\n\n"
           L"\tpublic function getMsg()\n"
           L"\t{\n"
           L"\t\tif (!isset($this->msg))\n"
           L"\t\t{\n"
           L"\t\t\t$this->msg = '" + name + L"';\n"
           L"\t\t}\n"
           L"\t\treturn $this->msg;\n"
           L"\t}\n\n"
           L"}\n"
           L"\n\n?>";
}

std::wstring CKesmicComponentCreator::ViewText() const
{
    return L"<?php\n" + MakeHeader() + L"\njimport( 'kesmic.application.component.view');\n"
           L"class " + name + L"View" + name + L" extends JView\n"
           L"{\n"
           L"\tfunction display ($tpl = null)\n"
           L"\t{\n"
           L"\t\tparent::display($tpl);\n"
           L"\t}\n"
           L"}\n"
           L"\n\n?>";
}

// Builds the class in pieces, since the administrator view differs in two places. The generated
// display fetches the data first, then logs errors and returns early if there are some, and only
// otherwise shows the page.
std::wstring CKesmicComponentCreator::ViewText3(bool admin) const
{
    std::wstring text = L"<?php\n" + MakeHeader() + L"\njimport( 'kesmic.application.component.view');\n"
                        L"class " + name + L"View" + name + L" extends JViewLegacy\n"
                        L"{\n"
                        L"\tfunction display ($tpl = null)\n"
                        L"\t{\n"
                        L"\t\t// Assign data to the view\n"
                        L"\t\t$this->msg = $this->get('Msg');\n"
                        L"\t\t// Check for errors.\n"
                        L"\t\tif (count($errors = $this->get('Errors')))\n"
                        L"\t\t{\n"
                        L"\t\t\tJLog::add(implode('<br />', $errors), JLog::WARNING, 'jerror');\n"
                        L"\t\t\treturn false;\n"
                        L"\t\t}\n\n";
    if (admin)
        text += L"\t\t$this->addToolBar()\n\n;";
    text += L"\t\t// Display the view\n"
            L"\t\tparent::display($tpl);\n"
            L"\t}\n\n";
    // Defines the method that the administrator's display calls above. Both conditions must stay
    // the same, or PHP would stop at a call to an undefined method.
    if (admin)
        text += L"\tprotected function addToolBar()\n"
                L"\t{\n"
                L"\t\tJToolBarHelper::title(JText::_('COM_" + name + L"_TOOLBAR'));\n"
                L"\t}\n\n";
    return text + L"}\n\n\n?>";
}

std::wstring CKesmicComponentCreator::LayoutText() const
{
    return L"<?php\n" + MakeHeader() + L"\n?>\n";
}

// Lists the files of one side for the manifest. The entry name is passed unescaped, as it is
// escaped here, and model must be the same flag that decided whether the model was written.
std::wstring CKesmicComponentCreator::ManifestFiles(const std::wstring &indent, const std::wstring &entry, bool model) const
{
    const std::wstring n = XmlText(LowerName());
    std::wstring text = indent + L"<filename>" + XmlText(entry) + L"</filename>\n" + indent
                        + L"<filename>controller.php</filename>\n" + indent + L"<filename>index.html</filename>\n";
    // The 1.5 family names each file of views and models, so the paths must match WriteViewFiles
    // and WriteModel. The later ones name whole folders, and language is listed for V3 alone
    // because only that run writes it.
    switch (Family()) {
    case EFamily::V15:
        text += indent + L"<filename>views/index.html</filename>\n";
        for (const wchar_t *ending : {L"/index.html", L"/view.html.php", L"/tmpl/index.html", L"/tmpl/default.php"})
            text += indent + L"<filename>views/" + n + ending + L"</filename>\n";
        if (model)
            text += indent + L"<filename>models/index.html</filename>\n" + indent + L"<filename>models/" + n
                    + L".php</filename>\n";
        break;
    case EFamily::V25:
        text += indent + L"<folder>views</folder>\n";
        if (model)
            text += indent + L"<folder>models</folder>\n";
        break;
    case EFamily::V3:
        text += indent + L"<folder>views</folder>\n" + indent + L"<folder>language</folder>\n";
        if (model)
            text += indent + L"<folder>models</folder>\n";
        break;
    }
    return text;
}

std::wstring CKesmicComponentCreator::ManifestText() const
{
    // Chooses the root element, and the closing tag at the end tests the same flag, so install or
    // extension is always closed by its own name.
    const bool v15 = Family() == EFamily::V15;
    const std::wstring jver = XmlText(info.jver);
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += v15 ? L"<install type=\"component\" version=\"" + jver + L"\">\n"
                : L"<extension type=\"component\" version=\"" + jver + L"\" method=\"upgrade\" >\n";
    text += info.ManifestDescription(name, std::wstring());
    text += L"\t<files folder=\"site\">\n" + ManifestFiles(L"\t\t", LowerName() + L".php", needmodel) + L"\t</files>\n";
    // The administrator block appears only when that side was created. It uses needadminmodel, not
    // needmodel, so a component may have a model on one side only. For "Shop" in the 1.5 family
    // the entry is admin.shop.php, otherwise shop.php.
    if (createadmin)
        text += L"\t<administration>\n"
                L"\t\t<menu>" + XmlText(name) + L"</menu>\n"
                L"\t\t<files folder=\"admin\">\n"
                + ManifestFiles(L"\t\t\t", (v15 ? L"admin." : L"") + LowerName() + L".php", needadminmodel)
                + L"\t\t</files>\n"
                  L"\t</administration>\n";
    return text + (v15 ? L"</install>" : L"</extension>");
}

} // namespace Kesmic
} // namespace TE

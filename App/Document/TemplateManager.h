#pragma once
// File templates: seeded templates, File > New from a template, and their editing.

#include "Interface/ITemplateManager.h"
#include "Interface/SDKImpl.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QObject;

namespace TE {
namespace SDK {
class IApplication;
class IMenu;
class IToolBar;
} // namespace SDK
} // namespace TE

class CTemplateManager;

struct STemplateInfo
{
    std::wstring name;
    std::wstring path;
    std::wstring ext;
    std::wstring content;
    std::wstring icon;
};

// "&File" > "&New" > one template: creates a new document from it.
class CTemplateCreateCommand : public TE::SDK::CEmptyCmd
{
public:
    CTemplateCreateCommand(const std::wstring &name,
                           const std::wstring &icon,
                           CTemplateManager *manager);

    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int param) override;
    std::wstring GetName() override { return L"CTemplateCreateCommand"; }
    std::wstring GetCategory() override { return L"File"; }

protected:
    CTemplateManager *m_pManager;
};

// The main toolbar's new-file button: the first template.
class CTemplateCreateCommandTB final : public CTemplateCreateCommand
{
public:
    using CTemplateCreateCommand::CTemplateCreateCommand;

    TE::SDK::HotKeys GetDefaultHotKeys() override { return {}; }
    std::wstring GetText() override { return L"NewFile"; }
    std::wstring GetName() override { return L"CTemplateCreateCommandTB"; }
    std::wstring GetCategory() override { return L"-"; }
};

// "Edit templates...": opens a file of the user's templates folder as a document.
class CEditTemplatesCmd final : public TE::SDK::CEmptyCmd
{
public:
    explicit CEditTemplatesCmd(TE::SDK::IApplication *app);

    void Execute(int param) override;
    std::wstring GetName() override { return L"CEditTemplatesCmd"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    TE::SDK::IApplication *m_pApp;
};

class CTemplateManager final : public TE::SDK::ITemplateManager
{
public:
    // Template files are read in pieces of this many bytes.
    static constexpr int kReadChunkSize = 1999;

    CTemplateManager();
    ~CTemplateManager();
    CTemplateManager(const CTemplateManager &) = delete;
    CTemplateManager &operator=(const CTemplateManager &) = delete;

    // ITemplateManager
    void AddTemplateCommands(TE::SDK::MenuItemPtr menu) override;
    std::vector<std::pair<std::wstring, std::wstring>> GetTemplateNames() override;
    std::wstring GetTemplateExt(std::wstring name) override;
    std::wstring GetTemplateContent(std::wstring name) override;
    void AddTemplate(const std::wstring &name,
                     const std::wstring &path,
                     const std::wstring &ext,
                     const std::wstring &content,
                     const std::wstring &icon) override;

    // Reads the user's templates, with the shipped ones the user's folder lacks; once,
    // after the components have added theirs. The shipped files missing from the user's
    // folder are copied there once the main window has shown.
    void Load(TE::SDK::IApplication *app);
    // Copies the shipped files missing from the user's folder (never over a user's file);
    // gives each copy made as shipped path and user path.
    std::vector<std::pair<QString, QString>> CopyDefaultTemplates();
    void FillFileNewMenu(TE::SDK::IMenu *menu);
    void AddToolbarCommands(TE::SDK::IToolBar *toolBar);
    // Only a template of exactly this name (with case) creates a document.
    void CreateFromTemplate(std::wstring name);

    const std::vector<STemplateInfo> &GetTemplates() const { return m_templates; }

    // The folder's files (no folders, no hidden or special files), by name without
    // regard to case, as full paths.
    static QStringList ListFolder(const QString &folder);
    // The file's bytes as UTF-8 text; false when it cannot be opened.
    static bool ReadTemplateFile(const QString &path, std::wstring &text);
    // Only the first kind found of CR LF, CR, LF becomes lineBreak.
    static std::wstring NormalizeLineBreaks(const std::wstring &text,
                                            const std::wstring &lineBreak);
    static void SplitTemplatePath(const std::wstring &path, std::wstring &name, std::wstring &ext);
    static std::wstring GetTemplateIcon(const std::wstring &ext);

private:
    QString ShippedFolder() const;
    // The shipped templates whose name is not in the user's folder.
    QStringList ShippedMissingFrom(const QString &user) const;
    QString UserFolder() const;
    // The files Load reads, in the order it reads them.
    QStringList ListTemplateFiles() const;
    // Copies the shipped templates into the user's folder; the entries read from the
    // shipped files go on with the user's copies.
    void SeedUserFolder();
    std::wstring DefaultLineBreak() const;
    // The entry's text, read again from its file when that still exists.
    std::wstring RefreshContent(STemplateInfo &entry);
    STemplateInfo &FindNoCase(const std::wstring &name, const char *notFound);

    TE::SDK::IApplication *m_pApp = nullptr;
    std::vector<STemplateInfo> m_templates;
    // The menu owns the actions; a rebuilt menu may drop them.
    std::vector<QPointer<QAction>> m_actions;
    // The seeding waits on it; gone with the manager.
    std::unique_ptr<QObject> m_pSeedContext;
};

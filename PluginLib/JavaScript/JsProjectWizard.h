#pragma once
// The new-project wizard of a JavaScript framework and its project type: one page asking
// for the Node.js tool folder and, where the framework's command-line package is
// installed first, whether it goes into the user data folder or is installed globally;
// Finish runs the plug-in's creator.

#include "Framework/FrameworkProjectType.h"
#include "Framework/FrameworkWizard.h"
#include "JavaScript/JsProjectCreator.h"

#include <string>

namespace TE {
namespace PluginLib {

class CTaskExecutor;

class CJsProjectWizard : public CFrameworkWizard
{
public:
    // The fields of the dialog's "loaddir" and "global" controls.
    static const wchar_t ToolFolder[];
    static const wchar_t Install[];

    explicit CJsProjectWizard(const SJsProjectRow &row);

    void Init(SDK::IApplication *app, CJsProjectCreator *creator);

    // The folder of the "loaddir" edit as the dialog gave it; empty when none came.
    std::wstring GetToolFolder() const { return GetValue(ToolFolder); }
    // Global unless the "global" choice came without "global" in its caption.
    bool IsGlobalInstall() const;

    // The page: the tool folder proposed (DefaultToolFolder) and whether the tested
    // entry is in it.
    std::wstring BuildPage() const;
    // The folder of the node on PATH with a closing "/", else "/usr/bin/".
    static std::wstring DefaultToolFolder();

    const SJsProjectRow &Row() const { return m_row; }

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;

private:
    const SJsProjectRow &m_row;
};

class CJsProjectType : public CFrameworkProjectType
{
public:
    explicit CJsProjectType(SJsProjectRow row);
    ~CJsProjectType() override;

    // The picture, the wizard and the creator set up; runner runs the creator's tools.
    void Init(SDK::IApplication *app, CTaskExecutor *runner);
    // No runner any more (the application is closing).
    void DropRunner() { Creator().SetRunner(nullptr); }

    const SJsProjectRow &Row() const { return m_row; }
    virtual CJsProjectWizard &Wizard() = 0;
    virtual CJsProjectCreator &Creator() = 0;

private:
    SJsProjectRow m_row;
};

// The type holding the plug-in's wizard and creator.
template<class TWizard, class TCreator> class CJsProjectTypeOf : public CJsProjectType
{
public:
    explicit CJsProjectTypeOf(SJsProjectRow row)
        : CJsProjectType(std::move(row))
        , m_wizard(Row())
        , m_creator(Row())
    {}

    CJsProjectWizard &Wizard() override { return m_wizard; }
    CJsProjectCreator &Creator() override { return m_creator; }
    TWizard &GetPluginWizard() { return m_wizard; }
    TCreator &GetPluginCreator() { return m_creator; }

private:
    TWizard m_wizard;
    TCreator m_creator;
};

} // namespace PluginLib
} // namespace TE

#pragma once
// Wizards: a plug-in describes a wizard in wizard XML and hands it with its handler to
// IMainFrame::RunHTMLWizard. The dialog reports control changes and the result XML to
// the handler (IWizardHandler); the handler talks back to the dialog (IHTMLWizard).

#include <QtPlugin>

#include <string>

namespace TE {
namespace SDK {

class IHTMLWizard
{
public:
    // Every line edit named "infoname" gets text; name is not consulted.
    virtual void SetInfoText(std::wstring name, std::wstring text) = 0;
    // Rebuilds the page named pageName from pageXml (one "page" element) at its place;
    // nothing happens when no page has that name.
    virtual void ReplacePage(std::wstring pageName, std::wstring pageXml) = 0;

protected:
    ~IHTMLWizard() = default;
};

class IWizardHandler
{
public:
    // The result XML of Finish; a non-empty answer is shown to the user and the dialog
    // stays open.
    virtual std::wstring OnFinish(std::wstring resultXml) = 0;
    // The accepted result XML, right before the dialog closes.
    virtual void SetResult(std::wstring resultXml) = 0;
    // A line edit when the user moves to another page, or a radio button just checked.
    virtual void OnControlChanged(std::wstring name, std::wstring value, IHTMLWizard *wizard) = 0;

protected:
    ~IWizardHandler() = default;
};

} // namespace SDK
} // namespace TE

Q_DECLARE_INTERFACE(TE::SDK::IHTMLWizard, "TE::SDK::IHTMLWizard")

#include "Components/TEPreferences/ColorTab.h"

#include "Lib/XML/XMLParser.h"
#include "Polyglot/Polyglot.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace SDK {

CColorTab::CColorTab(IASManager *manager, CColorSettings *settings)
    : m_pSettings(settings)
    , m_pManager(manager)
{}

CColorTab::~CColorTab()
{
    DestroyPage();
    m_nValid = TE::Base::IBase::Dead;
}

std::wstring CColorTab::GetName()
{
    return TE::Polyglot::CPolyglot::LoadStr(L"Editor/Colors");
}

// The page is laid out by hand: generic rows are not taken.
int CColorTab::AddGroup(int, int)
{
    return -1;
}

void CColorTab::AddVariable(IPreferenceVariable *, int, int, int) {}

void CColorTab::AddText(int, const std::wstring &) {}

void CColorTab::AddCustomControl(IPFCustomControlCreator *, int, int, int) {}

void CColorTab::AddItem(const QRect &, const std::wstring &, int)
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CColorTab::Reserved()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CColorTab::CreatePage(QWidget *, std::vector<QWidget *> &) {}

void CColorTab::DestroyPage()
{
    TE::Base::DeleteGuarded(m_aOwned);
}

template<typename Visit>
void CColorTab::ForEachVariable(Visit visit)
{
    for (CColorGroup &group : m_aGroups) {
        for (IPreferenceVariable *variable : group.aVariables)
            visit(variable);
    }
}

void CColorTab::RestoreDefaults()
{
    // Without factory values of a scheme every item shows its declared default.
    ForEachVariable([](IPreferenceVariable *variable) { variable->DefaultToSaved(); });
}

void CColorTab::Cancel()
{
    ForEachVariable([](IPreferenceVariable *variable) { variable->CurrentToSaved(); });
}

void CColorTab::Apply() {}

void CColorTab::Release()
{
    delete this;
}

void CColorTab::AddColorVariable(IPreferenceVariable *variable, const std::wstring &group)
{
    for (CColorGroup &known : m_aGroups) {
        if (known.sName == group) {
            known.aVariables.push_back(variable);
            return;
        }
    }
    CColorGroup added;
    added.aVariables.push_back(variable);
    added.sName = group;
    added.sCaption = group;
    m_aGroups.push_back(std::move(added));
}

void CColorTab::SetGroupCaption(const std::wstring &group, const std::wstring &caption)
{
    for (CColorGroup &known : m_aGroups) {
        if (known.sName == group) {
            known.sCaption = caption;
            return;
        }
    }
}

void CColorTab::RegisterColors(const std::wstring &group, const std::wstring &samplePath)
{
    TE::XML::CXmlQueryFile file;
    file.Open(samplePath, true);
    std::vector<std::wstring> names;
    std::vector<std::wstring> texts;
    file.GetValues(names, L"/root/var/@name", true);
    file.GetValues(texts, L"/root/var", true);

    std::vector<CSampleRun> runs;
    const size_t count = std::min(names.size(), texts.size());
    runs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring item = group + L":" + names[i];
        CSampleRun run;
        run.pColor = m_pManager ? m_pManager->FindVariable(item) : nullptr;
        run.pFont = m_pManager ? m_pManager->FindVariable(item + L"_fnt") : nullptr;
        QString text = QString::fromStdWString(UnescapeXmlEntities(texts[i]));
        text.replace(QStringLiteral("$$$"), QStringLiteral("\n"));
        text.replace(QStringLiteral("==="), QStringLiteral(" "));
        run.sText = text.toStdWString();
        runs.push_back(std::move(run));
    }
    m_mapSamples[group] = std::move(runs);
}

std::wstring CColorTab::UnescapeXmlEntities(const std::wstring &text)
{
    QString result = QString::fromStdWString(text);
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    result.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return result.toStdWString();
}

} // namespace SDK
} // namespace TE

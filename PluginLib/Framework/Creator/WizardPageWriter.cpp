#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace PluginLib {

void CWizardPageWriter::SetTitle(const std::wstring &, const std::wstring &) {}
int CWizardPageWriter::BeginPage(const std::wstring &, const std::wstring &, const std::wstring &, bool) { return -1; }
void CWizardPageWriter::BeginLine() {}
void CWizardPageWriter::AddLabel(const std::wstring &, bool, bool, bool) {}
void CWizardPageWriter::AddEdit(const std::wstring &, const std::wstring &) {}
void CWizardPageWriter::AddPasswordEdit(const std::wstring &) {}
void CWizardPageWriter::AddBrowse(const std::wstring &) {}
void CWizardPageWriter::AddCheckBox(const std::wstring &, const std::wstring &, bool) {}
void CWizardPageWriter::AddRadioButton(const std::wstring &, const std::wstring &, bool) {}
void CWizardPageWriter::AddLink(const std::wstring &, const std::wstring &) {}
void CWizardPageWriter::AddImage(const std::wstring &) {}
std::wstring CWizardPageWriter::GetWizardXml() const { return {}; }
std::wstring CWizardPageWriter::GetPageXml(int) const { return {}; }
void CWizardPageWriter::Clear() {}
std::wstring CWizardPageWriter::Escape(const std::wstring &) { return {}; }
void CWizardPageWriter::AddElement(const std::vector<std::pair<std::wstring, std::wstring>> &) {}

} // namespace PluginLib
} // namespace TE

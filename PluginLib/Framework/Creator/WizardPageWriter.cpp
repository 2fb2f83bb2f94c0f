/*
 * Builds the wizard as text in the order of the calls. A page call stores an opening tag,
 * BeginLine adds a row to the last page, and each control becomes a finished "<element .../>"
 * string at the end of the last row, so earlier pages and rows can no longer be added to. The
 * values are escaped on the way in, by AttributesText, and nothing is escaped again when
 * GetPageXml, GetWizardXml or GetWizardDocument joins the stored strings. These three change
 * nothing and can be called repeatedly, also between additions.
 */
#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace PluginLib {

namespace {

using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

// Whether XML 1.0 can hold the character (a UTF-32 value, or a UTF-16 unit already
// paired by the caller).
bool IsXmlCharacter(unsigned long c)
{
    // The gaps are deliberate: 0xD800 to 0xDFFF are surrogates and 0xFFFE and 0xFFFF are not
    // characters in XML. A vertical tab (0xB) fails too, while a tab (0x9) passes.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

std::wstring AttributesText(const Attributes &attributes)
{
    std::wstring text;
    // Each attribute brings its own leading space, so the result goes straight after a tag name:
    // name with a<b gives " name='a&lt;b'". Only values are escaped; attribute names must already
    // be valid XML names.
    for (const auto &attribute : attributes)
        text += L' ' + attribute.first + L"='" + CWizardPageWriter::Escape(attribute.second) + L'\'';
    return text;
}

const wchar_t *Flag(bool on)
{
    return on ? L"true" : L"false";
}

} // namespace

std::wstring CWizardPageWriter::Escape(const std::wstring &text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Each "continue" here belongs to the for loop, not to the switch, so a replaced character
        // skips the code below and is not appended a second time.
        switch (c) {
        case L'&': escaped += L"&amp;"; continue;
        case L'<': escaped += L"&lt;"; continue;
        case L'>': escaped += L"&gt;"; continue;
        case L'"': escaped += L"&quot;"; continue;
        case L'\'': escaped += L"&apos;"; continue;
        // Tab, line feed and carriage return are allowed in XML, but a parser turns literal ones
        // in an attribute value into spaces. As character references they survive, so a multi-line
        // label keeps its line breaks.
        case L'\t': escaped += L"&#9;"; continue;
        case L'\n': escaped += L"&#10;"; continue;
        case L'\r': escaped += L"&#13;"; continue;
        default: break;
        }
        unsigned long code = static_cast<unsigned long>(c);
        // With a two-byte wchar_t a character above 0xFFFF takes two units, which must be copied
        // together: D83D DE00 passes whole and i steps over the second. D83D followed by "A" is no
        // pair, so it becomes U+FFFD below and "A" gets its own turn. With a wider wchar_t one
        // unit is the whole character.
        if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            const unsigned long low = static_cast<unsigned long>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                escaped += c;
                escaped += text[++i];
                continue;
            }
        }
        // What XML cannot hold (NUL, most control characters, a lone surrogate) would
        // make the whole wizard unreadable: it becomes U+FFFD.
        escaped += IsXmlCharacter(code) ? c : L'\xFFFD';
    }
    return escaped;
}

void CWizardPageWriter::SetPluginName(const std::wstring &name)
{
    m_sName = name;
}

void CWizardPageWriter::SetTitle(const std::wstring &text, const std::wstring &image)
{
    m_sTitle = text;
    m_sImage = image;
}

// The scroll attribute is written only when asked for; without it the tag has just tab, name and
// desc, which are present even when empty.
int CWizardPageWriter::BeginPage(const std::wstring &tab, const std::wstring &name, const std::wstring &desc, bool scroll)
{
    SPage page;
    Attributes attributes{{L"tab", tab}, {L"name", name}, {L"desc", desc}};
    if (scroll)
        attributes.emplace_back(L"scroll", L"true");
    page.open = L"<page" + AttributesText(attributes) + L'>';
    m_pages.push_back(std::move(page));
    // The page just added is the last, so its index is the count less one: 0 for the first page.
    // It stays valid for GetPageXml until Clear.
    return PageCount() - 1;
}

int CWizardPageWriter::BeginNamedPage(const std::wstring &name,
                                      const std::wstring &tab,
                                      const std::wstring &desc)
{
    SPage page;
    page.open = L"<page" + AttributesText({{L"name", name}, {L"tab", tab}, {L"desc", desc}}) + L'>';
    m_pages.push_back(std::move(page));
    return PageCount() - 1;
}

void CWizardPageWriter::BeginLine()
{
    // A row needs a page to stand on, so an empty writer first gets one with empty attributes.
    if (m_pages.empty())
        BeginPage(std::wstring(), std::wstring(), std::wstring());
    m_pages.back().lines.emplace_back();
}

void CWizardPageWriter::AddElement(const Attributes &attributes)
{
    // The test for pages must come first, as back() on an empty vector is undefined. A control
    // added to an empty writer goes through BeginLine and BeginPage and ends up in the first row
    // of page 0.
    if (m_pages.empty() || m_pages.back().lines.empty())
        BeginLine();
    m_pages.back().lines.back().push_back(L"<element" + AttributesText(attributes) + L"/>");
}

void CWizardPageWriter::AddLabel(const std::wstring &text, bool required, bool fixWidth, bool multiline)
{
    // The flags are added only when set, so a plain label has just type and value. Check boxes and
    // radio buttons differ: they carry "checked" as true or false in either state.
    Attributes attributes{{L"type", L"label"}, {L"value", text}};
    if (required)
        attributes.emplace_back(L"requare", Flag(true));
    if (fixWidth)
        attributes.emplace_back(L"fixwidth", Flag(true));
    if (multiline)
        attributes.emplace_back(L"multiline", Flag(true));
    AddElement(attributes);
}

void CWizardPageWriter::AddEdit(const std::wstring &name, const std::wstring &value)
{
    AddElement({{L"type", L"edit"}, {L"name", name}, {L"value", value}});
}

void CWizardPageWriter::AddPasswordEdit(const std::wstring &name)
{
    AddElement({{L"type", L"edit"}, {L"name", name}, {L"value", std::wstring()}, {L"password", Flag(true)}});
}

void CWizardPageWriter::AddField(const std::wstring &label,
                                 bool required,
                                 const std::wstring &name,
                                 const std::wstring &value,
                                 const std::wstring &description,
                                 bool password)
{
    // The description follows the edit without a new BeginLine and so shares its row. That row
    // stays current afterwards: a control added next lands beside the description unless BeginLine
    // is called first.
    BeginLine();
    AddLabel(label, required);
    BeginLine();
    // A value passed together with password is dropped here, which keeps it out of the XML.
    if (password)
        AddPasswordEdit(name);
    else
        AddEdit(name, value);
    AddLabel(description, false, false, true);
}

void CWizardPageWriter::AddDatabaseLoginFields(const std::wstring &databaseName, const std::wstring &owner)
{
    // The control names (dbname, dbusname, dbpass, rootname, rootpass) are what the reader of the
    // result looks for, so a name changed here has to change there too. The owner is put in raw,
    // since escaping comes later in AddElement.
    AddField(L"Database name:", true, L"dbname", databaseName,
             L"The name of the MySQL database where your " + owner + L" data will be stored");
    AddField(L"User name:", true, L"dbusname", L"", L"Used for connection with MySQL server");
    AddField(L"User password:", false, L"dbpass", L"", L"Used for connection with MySQL server", true);
    AddField(L"Root login:", false, L"rootname", L"", L"Used to create a MySQL user");
    AddField(L"Root password:", false, L"rootpass", L"", L"Used to create a MySQL user", true);
}

void CWizardPageWriter::AddDatabaseServerFields(const std::wstring &host)
{
    AddField(L"Database host:", true, L"dbhost", host,
             L"If your database is located on a different server, specify host name here");
    AddField(L"Database port:", false, L"dbport", L"", L"If database server runs on a non-standard port, specify its number");
}

void CWizardPageWriter::AddTablePrefixField(const std::wstring &prefix, const std::wstring &product)
{
    AddField(L"Table prefix:", false, L"tabprefix", prefix,
             L"You can store multiple " + product
                 + L" installations in one database if you provide an unique prefix for each installation");
}

void CWizardPageWriter::AddBrowse(const std::wstring &name)
{
    AddElement({{L"type", L"browse"}, {L"name", name}});
}

void CWizardPageWriter::AddCheckBox(const std::wstring &name, const std::wstring &caption, bool checked)
{
    AddElement({{L"type", L"checkbox"}, {L"name", name}, {L"value", caption}, {L"checked", Flag(checked)}});
}

void CWizardPageWriter::AddRadioButton(const std::wstring &name, const std::wstring &caption, bool checked)
{
    AddElement({{L"type", L"radiobutton"}, {L"name", name}, {L"value", caption}, {L"checked", Flag(checked)}});
}

void CWizardPageWriter::AddLink(const std::wstring &text, const std::wstring &url)
{
    AddElement({{L"type", L"link"}, {L"value", text}, {L"url", url}});
}

void CWizardPageWriter::AddImage(const std::wstring &src)
{
    AddElement({{L"type", L"image"}, {L"src", src}});
}

void CWizardPageWriter::AddControl(const Attributes &attributes)
{
    AddElement(attributes);
}

std::wstring CWizardPageWriter::GetPageXml(int index) const
{
    // The index is tested while still signed; a cast of -1 to size_t would give a huge position.
    if (index < 0 || index >= PageCount())
        return std::wstring();
    const SPage &page = m_pages[static_cast<size_t>(index)];
    std::wstring xml = page.open + L'\n';
    // A page without rows still gives a complete element: its opening tag, a line feed and
    // "</page>".
    for (const std::vector<std::wstring> &line : page.lines) {
        xml += L"<line>\n";
        for (const std::wstring &element : line)
            xml += element + L'\n';
        xml += L"</line>\n";
    }
    xml += L"</page>";
    return xml;
}

std::wstring CWizardPageWriter::GetWizardXml() const
{
    // The parentheses around the choice are needed: "+" binds tighter than "?:", so without them
    // the title would belong to the named case alone and a wizard without a name would lose it.
    std::wstring xml = (m_sName.empty() ? std::wstring(L"<plugin>") : L"<plugin" + AttributesText({{L"name", m_sName}}) + L">")
                       + L"\n<title" + AttributesText({{L"text", m_sTitle}, {L"image", m_sImage}}) + L"/>\n";
    for (int i = 0; i < PageCount(); ++i)
        xml += GetPageXml(i) + L'\n';
    xml += L"</plugin>";
    return xml;
}

std::wstring CWizardPageWriter::GetWizardDocument() const
{
    // The declaration says UTF-8 while the text is still a wide string, so whoever saves it has to
    // encode it as UTF-8.
    std::wstring xml = L"<?xml version='1.0' encoding='UTF-8'?>\n<plugin"
                       + (m_sName.empty() ? std::wstring() : AttributesText({{L"name", m_sName}}))
                       + L"><title" + AttributesText({{L"text", m_sTitle}, {L"image", m_sImage}})
                       + L"></title>\n";
    for (int i = 0; i < PageCount(); ++i)
        xml += GetPageXml(i) + L'\n';
    xml += L"</plugin>";
    return xml;
}

void CWizardPageWriter::Clear()
{
    // The plug-in name goes as well, so SetPluginName is needed again before the next wizard. Page
    // indices restart at 0.
    m_sName.clear();
    m_sTitle.clear();
    m_sImage.clear();
    m_pages.clear();
}

} // namespace PluginLib
} // namespace TE

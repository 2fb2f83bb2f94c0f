#pragma once
// Wizard XML for IMainFrame::RunHTMLWizard and IHTMLWizard::ReplacePage: a "plugin" root
// with its "title", then "page" elements of "line" rows of "element" controls. Every
// text and attribute value handed in is escaped, so a value such as 1'<2&" stays a value;
// a password edit carries password='true' (the dialog masks it) and never a value.

#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

class CWizardPageWriter
{
public:
    CWizardPageWriter() = default;

    // "/plugin/@name"; none when empty.
    void SetPluginName(const std::wstring &name);
    // "/plugin/title/@text" and "@image".
    void SetTitle(const std::wstring &text, const std::wstring &image);

    // Starts a new page (attributes tab, name, desc, scroll); the controls that follow
    // go onto it. Returns the page's index.
    int BeginPage(const std::wstring &tab, const std::wstring &name, const std::wstring &desc, bool scroll = false);
    // The same page opened with its attributes in the order name, tab, desc.
    int BeginNamedPage(const std::wstring &name, const std::wstring &tab, const std::wstring &desc);
    // Starts a new row on the current page; a control added before any row gets one.
    void BeginLine();

    // Controls of the current row.
    void AddLabel(const std::wstring &text, bool required = false, bool fixWidth = false, bool multiline = false);
    void AddEdit(const std::wstring &name, const std::wstring &value);
    // A masked edit, always empty: what the user types reaches only the result XML.
    void AddPasswordEdit(const std::wstring &name);
    void AddBrowse(const std::wstring &name);
    void AddCheckBox(const std::wstring &name, const std::wstring &caption, bool checked);
    void AddRadioButton(const std::wstring &name, const std::wstring &caption, bool checked);
    void AddLink(const std::wstring &text, const std::wstring &url);
    void AddImage(const std::wstring &src);
    // An element of exactly these attributes, in this order (values escaped).
    void AddControl(const std::vector<std::pair<std::wstring, std::wstring>> &attributes);
    // The usual shape of one field: a row with its label (marked required when asked),
    // then a row with the edit (a masked one when password) and its description as a
    // multi-line label.
    void AddField(const std::wstring &label,
                  bool required,
                  const std::wstring &name,
                  const std::wstring &value,
                  const std::wstring &description,
                  bool password = false);

    // The fields of a framework's database page, the controls AddDatabaseRows reads: the
    // database name (given; "where your <owner> data will be stored"), the user name, its
    // password, the root login and its password (both passwords masked).
    void AddDatabaseLoginFields(const std::wstring &databaseName, const std::wstring &owner);
    // The database host (host, "localhost" unless given) and port fields of an advanced
    // page.
    void AddDatabaseServerFields(const std::wstring &host = L"localhost");
    // The table prefix field ("multiple <product> installations in one database").
    void AddTablePrefixField(const std::wstring &prefix, const std::wstring &product);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The whole wizard: "<plugin>", the title, every page, "</plugin>".
    std::wstring GetWizardXml() const;
    // The whole wizard as a document: the XML declaration, "<plugin>" with its title
    // closed by "</title>" on the same line, every page, "</plugin>"; no line feed at
    // the end.
    std::wstring GetWizardDocument() const;
    // One page alone ("<page ...>...</page>"), for IHTMLWizard::ReplacePage; empty for
    // an index out of range.
    std::wstring GetPageXml(int index) const;
    // Drops title and pages.
    void Clear();

    // text as an attribute value between single or double quotes.
    static std::wstring Escape(const std::wstring &text);

private:
    struct SPage
    {
        std::wstring open;                          // "<page ...>"
        std::vector<std::vector<std::wstring>> lines;   // the elements of each row
    };
    void AddElement(const std::vector<std::pair<std::wstring, std::wstring>> &attributes);

    std::wstring m_sName;
    std::wstring m_sTitle;
    std::wstring m_sImage;
    std::vector<SPage> m_pages;
};

} // namespace PluginLib
} // namespace TE

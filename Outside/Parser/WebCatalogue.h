#pragma once
// The catalogues of web-language names the checkers look names up in: HTML, SVG and
// MathML tags and the attributes each accepts (and the SVG and MathML standards' own,
// for names inside an svg or math element), CSS properties, and the QSS classes,
// pseudo-states, sub-controls and properties. They are the parser's data files
// (Outside/Parser/catalogues, made by scripts/make-web-catalogues.sh), built into the
// program as resources; read once, then only read, from any thread.

#include "Interface/IParserServices.h"

#include <QString>

#include <deque>
#include <map>
#include <string>

namespace TE {
namespace SyntaxParser {

class CWebCatalogue final : public IGRAttributeCatalogue
{
public:
    // The resource folder of the built-in catalogues.
    static QString BuiltInFolder();

    // Reads the catalogue files of the folder; a missing or unreadable file leaves its
    // list empty.
    explicit CWebCatalogue(const QString &folder = BuiltInFolder());

    const GRNamedItems &GetHtmlTags() const { return m_htmlTags; }
    const GRNamedItems &GetAttributes(const std::wstring &tag) const override;
    // Whether the attribute list was read (an empty one checks nothing).
    bool HasAttributes() const { return !m_html.Empty(); }
    // The elements of SVG and MathML and their attributes, as those standards define
    // them; null catalogues when their files are missing.
    const GRNamedItems &GetSvgTags() const { return m_svgTags; }
    const IGRAttributeCatalogue *GetSvgAttributes() const { return m_svg.Empty() ? nullptr : &m_svg; }
    const GRNamedItems &GetMathmlTags() const { return m_mathmlTags; }
    const IGRAttributeCatalogue *GetMathmlAttributes() const { return m_mathml.Empty() ? nullptr : &m_mathml; }
    const GRNamedItems &GetCssProperties() const { return m_cssProperties; }
    const GRNamedItems &GetQssClasses() const { return m_qssClasses; }
    const GRNamedItems &GetQssPseudoStates() const { return m_qssPseudoStates; }
    const GRNamedItems &GetQssSubControls() const { return m_qssSubControls; }
    const GRNamedItems &GetQssProperties() const { return m_qssProperties; }

private:
    class CItem final : public IGRNamedItem
    {
    public:
        explicit CItem(const std::wstring &name)
            : m_sName(name)
        {}
        std::wstring GetName() const override { return m_sName; }

    private:
        std::wstring m_sName;
    };

    // The attributes of the tags of one language.
    class CAttributes final : public IGRAttributeCatalogue
    {
    public:
        const GRNamedItems &GetAttributes(const std::wstring &tag) const override;
        bool Empty() const { return m_attributes.empty(); }

        // Per lower-case tag: its own attributes and those of every tag.
        std::map<std::wstring, GRNamedItems> m_attributes;
        // The attributes of every tag, for tags the catalogue does not list.
        GRNamedItems m_global;
    };

    const IGRNamedItem *Item(const QString &name);
    void ReadList(const QString &path, GRNamedItems &list);
    void ReadAttributes(const QString &path, const GRNamedItems &tags, CAttributes &table);

    // Owns every item; a deque keeps their addresses.
    std::deque<CItem> m_items;
    std::map<QString, const IGRNamedItem *> m_byName;
    GRNamedItems m_htmlTags;
    GRNamedItems m_cssProperties;
    GRNamedItems m_qssClasses;
    GRNamedItems m_qssPseudoStates;
    GRNamedItems m_qssSubControls;
    GRNamedItems m_qssProperties;
    GRNamedItems m_svgTags;
    GRNamedItems m_mathmlTags;
    CAttributes m_html;
    CAttributes m_svg;
    CAttributes m_mathml;
};

} // namespace SyntaxParser
} // namespace TE

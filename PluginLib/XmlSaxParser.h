#pragma once
// A one-pass reader of XML data files over QXmlStreamReader: every element start and
// end goes to a receiver with the element's name and attributes. Character data
// collected since the last tag reaches the element's end as the attribute "characters".

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <string>
#include <vector>

class QIODevice;

namespace TE {
namespace XML {

// What the receiver sees of one element. Neither the record nor the attributes may be
// kept after the call.
struct SXmlElement
{
    const QXmlStreamAttributes *attributes = nullptr;
    std::wstring name;

    // An absent attribute reads as an empty text.
    std::wstring GetAttr(const QString &attribute) const
    {
        return attributes ? attributes->value(attribute).toString().toStdWString() : std::wstring();
    }
    std::wstring GetAttr(const wchar_t *attribute) const { return GetAttr(QString::fromWCharArray(attribute)); }
};

class IXmlElementHandler
{
public:
    virtual void StartElement(const SXmlElement &element) = 0;
    virtual void EndElement(const SXmlElement &element) = 0;
    // Character data that is not all white space, as the reader meets it (a receiver
    // that expects elements only can tell text out of place).
    virtual void Characters(const QString &) {}

protected:
    virtual ~IXmlElementHandler() = default;
};

class CXmlSaxParser
{
public:
    CXmlSaxParser();
    ~CXmlSaxParser();
    CXmlSaxParser(const CXmlSaxParser &) = delete;
    CXmlSaxParser &operator=(const CXmlSaxParser &) = delete;

    // Forgets the reader's input, the text and the attribute stack.
    void Clear();
    // Reads the whole stream set on the reader; throws CXmlError when it is not well
    // formed (the receiver has had the elements before the error).
    void Parse(IXmlElementHandler *handler);
    // Parses XML text (isFile false) or the file at a path (isFile true). A file that
    // cannot be opened calls nothing and throws nothing.
    void ParseFile(IXmlElementHandler *handler, const std::wstring &source, bool isFile = true);

    QXmlStreamReader &GetReader() { return m_reader; }

private:
    QXmlStreamReader m_reader;
    std::vector<QXmlStreamAttributes> m_attributes;
    QString m_text;
};

} // namespace XML
} // namespace TE

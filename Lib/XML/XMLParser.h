#pragma once
// XQuery/XPath access to XML data and settings files: one value, a list of values, or
// the outermost elements of a result as XML texts that can be opened and queried again.

#include "Lib/Exceptions.h"

#include <QFile>
#include <QString>
#include <QXmlFormatter>
#include <QXmlQuery>

#include <memory>
#include <string>
#include <vector>

class QBuffer;

namespace TE {
namespace XML {

class CXmlError : public TE::Base::CWorkError
{
public:
    // "Xml exception: " + message; the message goes through the local 8-bit encoding.
    CXmlError(const std::wstring &message, int line, const char *sourceFile);
    CXmlError(const CXmlError &) = default;
    CXmlError &operator=(const CXmlError &) = default;
    ~CXmlError() override;
};

// The bytes of the file last opened are the focus when a file is queried; m_qsText when
// XML text is.
class CXmlQueryFile : public QFile
{
public:
    CXmlQueryFile();
    ~CXmlQueryFile() override;

    // bOpenFile: source is a file path (throws CXmlError when it cannot be opened);
    // otherwise source is XML text. An empty source keeps the current focus.
    void Open(const std::wstring &source, bool bOpenFile);

    std::wstring GetValue(const std::wstring &query);
    // bString: the string value of the result, without one line feed at each end;
    // otherwise the result serialised as XML. Empty on an invalid query or failure.
    std::wstring Evaluate(const std::wstring &query, bool bString);
    // Appends to out (never clears it): string values with bString, otherwise one XML
    // text per outermost element of the result. Appends nothing on failure.
    void GetValues(std::vector<std::wstring> &out, const std::wstring &query, bool bString);

private:
    // The query engine, made with the focus on first use: the simple paths read the XML
    // without it.
    QXmlQuery &Query();
    void SetQuery(const QString &query);
    // A path of element names from the document element down and an attribute
    // ("/root/keyword/@name"), read as the attributes' string values in document order
    // with a stream reader. False when the path is not of that form or the document has
    // a DTD (the query engine answers then); true with nothing appended when the
    // document is malformed.
    bool GetAttributePath(std::vector<std::wstring> &values, const QString &query);

    QString m_qsText;
    // The file's bytes, read when it opens.
    QByteArray m_data;
    std::unique_ptr<QBuffer> m_pData;
    bool m_bFile = false;
    bool m_bFocusSet = false;
    std::unique_ptr<QXmlQuery> m_pQuery;
};

// Cuts the serialised result into one trimmed string per outermost element. The buffer
// and the result list belong to the caller.
class CTEXMLFormatter : public QXmlFormatter
{
public:
    CTEXMLFormatter(const QXmlQuery &query, QBuffer *buffer, std::vector<std::wstring> *results);
    ~CTEXMLFormatter() override;

    void startElement(const QXmlName &name) override;
    void endElement() override;

private:
    QBuffer *m_pBuffer;
    int m_nDepth = 0;
    std::vector<std::wstring> *m_pResults;
};

} // namespace XML
} // namespace TE

#pragma once
// XQuery/XPath access to XML data and settings files: one value, a list of values, or
// the outermost elements of a result as XML texts that can be opened and queried again.

#include "Lib/Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace XML {

class IXmlQueryEngine;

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
    // The query engine (libTeXmlQuery.so, loaded on the first query), made with the
    // focus on first use: the simple paths read the XML without it. Null when the
    // library cannot be loaded (said once as a warning); the queries then answer nothing.
    IXmlQueryEngine *Query();
    // A path of element names from the document element down and an attribute
    // ("/root/keyword/@name"), read as the attributes' string values in document order
    // with a stream reader. False when the path is not of that form or the document has
    // a DTD (the query engine answers then); true with nothing appended when the
    // document is malformed.
    bool GetAttributePath(std::vector<std::wstring> &values, const QString &query);

    QString m_qsText;
    // The file's bytes, read when it opens.
    QByteArray m_data;
    bool m_bFile = false;
    bool m_bFocusSet = false;
    std::unique_ptr<IXmlQueryEngine> m_pQuery;
};

} // namespace XML
} // namespace TE

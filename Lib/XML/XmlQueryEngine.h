#pragma once
// The XQuery engine behind CXmlQueryFile (Qt XML Patterns), in a library of its own,
// libTeXmlQuery.so, which the base library loads on the first query: the program starts
// without the query library, whose own start-up is large.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace TE {
namespace XML {

class IXmlQueryEngine
{
public:
    virtual ~IXmlQueryEngine() = default;
    // The document queried: a file's bytes, or XML text.
    virtual void SetFocus(const QByteArray &data) = 0;
    virtual void SetFocus(const QString &text) = 0;
    // The result serialised as XML; false on an invalid query or a failed evaluation.
    virtual bool Serialise(const QString &query, QString &result) = 0;
    // The result's items as strings.
    virtual bool Strings(const QString &query, QStringList &values) = 0;
    // One trimmed XML text per outermost element of the result.
    virtual bool Elements(const QString &query, std::vector<std::wstring> &values) = 0;
};

} // namespace XML
} // namespace TE

// The library's one entry point: a new engine, owned by the caller.
extern "C" TE::XML::IXmlQueryEngine *TesselMakeXmlQueryEngine();

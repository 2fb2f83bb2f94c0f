/*
 * Turns the pull tokens of QXmlStreamReader into calls on a handler. ParseFile feeds the reader
 * from a text or an opened file and hands over to Parse, which keeps the attributes of the open
 * elements on a stack, so an element's end sees those of its start again. Parse leaves the
 * reader's input alone, so that must be set before it is called.
 */
#include "PluginLib/XmlSaxParser.h"

#include "Lib/XML/XMLParser.h"

#include <QFile>

namespace TE {
namespace XML {

namespace {
const char kSourceFile[] = "Lib/XML/XmlSaxParser";
const QString kCharacters = QStringLiteral("characters");
} // namespace

CXmlSaxParser::CXmlSaxParser() = default;
CXmlSaxParser::~CXmlSaxParser() = default;

void CXmlSaxParser::Clear()
{
    m_reader.clear();
    m_attributes.clear();
    m_text.clear();
}

void CXmlSaxParser::Parse(IXmlElementHandler *handler)
{
    m_attributes.clear();
    m_text.clear();
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Text before a child tag is dropped: in <a>x<b/>y</a> the end of a gets "y" only.
            m_text.clear();
            m_attributes.push_back(m_reader.attributes());
            SXmlElement element;
            // Points into the vector, so a later push or pop can invalidate it.
            element.attributes = &m_attributes.back();
            element.name = m_reader.name().toString().toStdWString();
            handler->StartElement(element);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (m_attributes.empty())
                break;
            if (!m_text.isEmpty()) {
                m_attributes.back().append(kCharacters, m_text);
                m_text.clear();
            }
            SXmlElement element;
            element.attributes = &m_attributes.back();
            element.name = m_reader.name().toString().toStdWString();
            handler->EndElement(element);
            m_attributes.pop_back();
            break;
        }
        case QXmlStreamReader::Characters:
            // Joins the pieces a comment or CDATA section splits: 1<!-- -->2 ends as "12", though
            // the handler gets two calls.
            m_text += m_reader.text();
            if (!m_reader.isWhitespace())
                handler->Characters(m_reader.text().toString());
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, as does empty input, which counts as a premature end.
    if (m_reader.hasError())
        throw CXmlError(m_reader.errorString().toStdWString(), __LINE__, kSourceFile);
}

void CXmlSaxParser::ParseFile(IXmlElementHandler *handler, const std::wstring &source, bool isFile)
{
    Clear();
    if (!isFile) {
        m_reader.addData(QString::fromStdWString(source));
        Parse(handler);
        return;
    }
    QFile file(QString::fromStdWString(source));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_reader.setDevice(&file);
    try {
        Parse(handler);
    } catch (...) {
        // The file is local, so the reader must let go of it before the exception leaves.
        m_reader.setDevice(nullptr);
        throw;
    }
    m_reader.setDevice(nullptr);
}

} // namespace XML
} // namespace TE

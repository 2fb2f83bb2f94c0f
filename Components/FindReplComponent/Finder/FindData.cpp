/*
 * Remembers the values of past searches and turns them into XML and back. A new request goes
 * through SetRequest, which puts its texts at the front of the histories with Add, then sets flags
 * and scope, announcing a changed value before it is stored. Load takes another way in: it appends
 * to what the histories already hold and does not call onChange. The scope is not part of the XML,
 * so it keeps its value across a Load.
 */
#include "FindData.h"

#include "FindText.h"
#include "Lib/XML/XmlText.h"

#include <QFile>
#include <QXmlStreamReader>

#include <stdexcept>

namespace TE {
namespace Find {

void CFDStringArray::Add(const QString &text)
{
    // Repeating the newest text changes nothing, so onChange is not called for it.
    if (!m_items.isEmpty() && m_items.first() == text)
        return;
    m_items.removeOne(text);
    m_items.prepend(text);
    // A loop, because Append and AppendMissing do not limit the count: with 25 loaded items, one
    // Add makes 26 and then cuts down to 20.
    while (m_items.size() > kMaxCount)
        m_items.removeLast();
    if (onChange)
        onChange();
}

QString CFDStringArray::GetAt(int index) const
{
    // QList checks its index only in debug builds, so a bad index is turned into an exception
    // here. GetFirst differs: it gives an empty string for an empty history.
    if (index < 0 || index >= m_items.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_items[index];
}

void CFDStringArray::Append(const QStringList &texts)
{
    m_items += texts;
}

void CFDStringArray::AppendMissing(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty() && !m_items.contains(text))
            m_items << text;
    }
}

void CFindData::SetFlags(int flags)
{
    if (flags == m_flags)
        return;
    // The call comes before the assignment, so a listener that reads GetFlags still sees the old
    // value.
    if (onStateChange)
        onStateChange();
    m_flags = flags;
}

void CFindData::SetScope(int scope)
{
    if (scope == m_scope)
        return;
    if (onStateChange)
        onStateChange();
    m_scope = scope;
}

void CFindData::SetRequest(const QString &find, const QString &replace, const QString &lookIn,
                           const QString &masks, int flags, int scope)
{
    m_find.Add(find);
    m_replace.Add(replace);
    m_lookIn.Add(lookIn);
    m_masks.Add(masks);
    // When flags and scope both change, onStateChange runs twice, the second time with the new
    // flags and the old scope. New texts alone do not trigger it.
    SetFlags(flags);
    SetScope(scope);
}

namespace {

QString ItemsXml(const CFDStringArray &history)
{
    QString out;
    for (const QString &item : history.Items()) {
        // An empty text, such as an empty replacement, lives in the history but is not written, so
        // it is gone after the next load.
        if (item.isEmpty())
            continue;
        out += QLatin1String("\t<item value = \"") + XML::XmlAttributeValue(item) + QLatin1String("\"/>\r\n");
    }
    return out;
}

} // namespace

QByteArray CFindData::ToXml() const
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<finddata>\r\n");
    text += QStringLiteral("<flags value = \"%1\"/>\r\n").arg(m_flags);
    text += QLatin1String("<find>\r\n") + ItemsXml(m_find) + QLatin1String("</find>\r\n");
    text += QLatin1String("<replace>\r\n") + ItemsXml(m_replace) + QLatin1String("</replace>\r\n");
    text += QLatin1String("<lookin>\r\n") + ItemsXml(m_lookIn) + QLatin1String("</lookin>\r\n");
    text += QLatin1String("<ext>\r\n") + ItemsXml(m_masks) + QLatin1String("</ext>\r\n");
    text += QLatin1String("</finddata>\r\n");
    return text.toUtf8();
}

bool CFindData::Save(const QString &path) const
{
    return CEditTextStore::WriteFile(path, ToXml());
}

bool CFindData::Load(const QString &path, const QStringList &extensions, QString *error)
{
    // A file that does not exist is no error: the result stays true and just the default masks are
    // added.
    bool ok = true;
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        ok = false;
        if (error)
            *error = file.errorString();
    } else if (file.isOpen()) {
        QXmlStreamReader xml(&file);
        // Items are collected here first and appended after the loop, also when the reader stopped
        // at an error.
        QStringList lists[4];
        int depth = 0;
        int list = -1;
        bool inData = false;
        bool sawData = false;
        // What reads before a damage stays; the rest of the file is ignored.
        while (!xml.atEnd() && !xml.hasError()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const QStringRef name = xml.name();
                if (depth == 1) {
                    inData = name == QLatin1String("finddata");
                    sawData = sawData || inData;
                } else if (inData && depth == 2) {
                    list = name == QLatin1String("find")      ? 0
                           : name == QLatin1String("replace") ? 1
                           : name == QLatin1String("lookin")  ? 2
                           : name == QLatin1String("ext")     ? 3
                                                              : -1;
                    if (name == QLatin1String("flags")) {
                        const QString value = xml.attributes().value(QLatin1String("value")).toString();
                        if (!value.isEmpty()) {
                            // Text that is no number gives 0 here, while a missing or empty value
                            // leaves the flags as they were.
                            const int flags = value.toInt();
                            if (flags != m_flags && onStateChange)
                                onStateChange();
                            m_flags = flags;
                        }
                    }
                } else if (inData && depth == 3 && list >= 0 && name == QLatin1String("item")) {
                    const auto attributes = xml.attributes();
                    if (attributes.hasAttribute(QLatin1String("value")))
                        lists[list] << XML::UnescapeXmlText(attributes.value(QLatin1String("value")).toString());
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 2)
                    list = -1;
                --depth;
            }
        }
        if (xml.hasError() || !sawData) {
            ok = false;
            if (error)
                *error = XML::ReadErrorText(xml, xml.hasError() ? QString() : QStringLiteral("the root element is not <finddata>"));
        }
        // Append keeps the order of the file, newest first. Add would turn items a, b into b, a
        // and call onChange for them.
        m_find.Append(lists[0]);
        m_replace.Append(lists[1]);
        m_lookIn.Append(lists[2]);
        m_masks.Append(lists[3]);
    }
    QStringList defaults{QStringLiteral("*.*")};
    for (const QString &extension : extensions)
        defaults << QStringLiteral("*.") + extension;
    // Extension "cpp" gives "*.cpp". The defaults go behind the loaded masks, so the last used
    // mask stays first; without loaded masks "*.*" is what GetMasks returns.
    m_masks.AppendMissing(defaults);
    return ok;
}

} // namespace Find
} // namespace TE

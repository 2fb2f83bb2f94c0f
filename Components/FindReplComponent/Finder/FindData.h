#pragma once
// The last search request: option bits, scope and four histories, newest first; kept
// between sessions in "find.xml".

#include <QString>
#include <QStringList>

#include <functional>

namespace TE {
namespace Find {

class CFDStringArray
{
public:
    static constexpr int kMaxCount = 20;
    virtual ~CFDStringArray() = default;

    // Puts text first, dropping an equal item and cutting to the maximum.
    void Add(const QString &text);
    QString GetAt(int index) const;
    QString GetFirst() const { return m_items.isEmpty() ? QString() : m_items.first(); }
    int GetCount() const { return m_items.size(); }
    const QStringList &Items() const { return m_items; }
    // Items of a loaded file, at the end, unchecked.
    void Append(const QStringList &texts);
    // The texts no item equals, at the end.
    void AppendMissing(const QStringList &texts);
    // Called after every change made by Add.
    std::function<void()> onChange;

private:
    QStringList m_items;
};

class CExtFDStringArray : public CFDStringArray
{
};

class CFindData
{
public:
    CFDStringArray &FindHistory() { return m_find; }
    CFDStringArray &ReplaceHistory() { return m_replace; }
    CFDStringArray &LookInHistory() { return m_lookIn; }
    CExtFDStringArray &MaskHistory() { return m_masks; }
    const CFDStringArray &FindHistory() const { return m_find; }
    const CFDStringArray &ReplaceHistory() const { return m_replace; }
    const CFDStringArray &LookInHistory() const { return m_lookIn; }
    const CExtFDStringArray &MaskHistory() const { return m_masks; }

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags);
    int GetScope() const { return m_scope; }
    void SetScope(int scope);

    QString GetFindText() const { return m_find.GetFirst(); }
    QString GetReplaceText() const { return m_replace.GetFirst(); }
    QString GetLookIn() const { return m_lookIn.GetFirst(); }
    QString GetMasks() const { return m_masks.GetFirst(); }

    // Puts the texts of a request first in their histories and sets the options and scope.
    void SetRequest(const QString &find, const QString &replace, const QString &lookIn, const QString &masks,
                    int flags, int scope);

    // The file's text: UTF-8 with a declaration.
    QByteArray ToXml() const;
    // Writes the file atomically; false on failure.
    bool Save(const QString &path) const;
    // Reads what the file holds (a damaged file as far as it reads), then adds the default
    // masks: "*.*" and "*." with each extension. False (and error says why) when the file
    // is there but does not read to its end as find data.
    bool Load(const QString &path, const QStringList &extensions, QString *error = nullptr);

    // Called when a change means a new search must start.
    std::function<void()> onStateChange;

private:
    CFDStringArray m_find;
    CFDStringArray m_replace;
    CFDStringArray m_lookIn;
    CExtFDStringArray m_masks;
    int m_flags = 0;
    int m_scope = 0;
};

} // namespace Find
} // namespace TE

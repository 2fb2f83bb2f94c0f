#pragma once
// The base of the built-in language help handlers: reads one help index file (XML naming
// a language's symbols and their manual pages) into a compact index keyed by lower-case
// name, and answers the manager's questions from it.

#include "Guidepost/HelpIndexStore.h"
#include "Interface/IGuidepost.h"

#include <QString>

#include <map>
#include <set>
#include <string>

class QXmlStreamAttributes;

namespace TE {
namespace DynHelp {

class CSimpleGuidepost : public IGuidepostHandler
{
public:
    explicit CSimpleGuidepost(TE::SDK::IApplication *app);
    ~CSimpleGuidepost() override;

    void
    GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    std::wstring GetHelpLink(const std::wstring &symbol, const std::wstring &title) override;
    // Reads the help index file; the help sources are registered before, on the GUI
    // thread (RegisterSettings).
    void Reload(TE::SDK::IApplication *app) override;
    // The whole index as a map, made at the first call (the "Index" bar's first use).
    const THelpIndex &GetIndex() override;

    virtual std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) = 0;
    virtual std::wstring GetHelpFilePath() = 0;
    virtual IGuidepostSettings *GetSettings() = 0;

    // Declares the handler's help source to the preferences, once.
    void RegisterSettings();

    // Full path of a file under the application's "Data/ContextHelp/".
    static std::wstring HelpFilePath(const std::wstring &fileName);

protected:
    // The link name a source key stands for; empty when the file named no such source.
    std::wstring GetSourceLinkName(const std::wstring &sourceKey) const;
    static std::wstring GetEntryLink(const SHelpIndexEntry &entry, const std::wstring &linkName);
    static std::wstring Lower(const std::wstring &text);

    void ReadIndexFile(const QString &path);
    virtual void StartElement(const QString &name, const QXmlStreamAttributes &attributes);
    virtual void EndElement(const QString &) {}

    // The entries of a lower-case key, in the order the file gave them.
    std::vector<SHelpIndexEntry> Entries(const std::wstring &key) const
    {
        return m_store.Find(key);
    }
    // The map GetIndex answers; handlers that keep their data otherwise fill it themselves.
    THelpIndex &FlatIndex() { return m_flat; }
    // Appends (display + title suffix, link) for every entry of the lower-case word.
    void AddAllTopics(const std::wstring &word, HelpTopics &topics);
    // Base names of a class from the parser's class records of a symbol table (0 PHP,
    // 1 JavaScript); none when it keeps none.
    std::vector<std::wstring> FindBaseNames(const std::wstring &className, int table = 0);
    // Whether an entry's display names the word as a member of the class.
    static bool IsMemberOf(const std::wstring &display,
                           const std::wstring &lowerClass,
                           const std::wstring &key);

    TE::SDK::IApplication *m_pApp = nullptr;

private:
    std::wstring m_sCurrentClass;
    CHelpIndexStore m_store;
    THelpIndex m_flat;
    std::map<std::wstring, std::wstring> m_sources;
    std::set<std::wstring> m_visitedContexts;
    int m_nDepth = 0;
    bool m_bRegistered = false;
};

} // namespace DynHelp
} // namespace TE

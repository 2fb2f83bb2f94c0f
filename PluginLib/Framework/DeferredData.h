#pragma once
// The data a plug-in reads from its files (completion lists, keyword lists, API
// catalogues), read once: on a turn of the event loop after Schedule once the main
// window has shown (Base::RunAfterWindowShown), or at the first Ensure before that,
// whichever comes first. Whatever reads the data calls Ensure first, so that nothing a user sees
// depends on which came first.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace TE {
namespace PluginLib {

class CDeferredData
{
public:
    // name: what the trace says when the data is loaded ("<name>: data loaded"); none
    // for an empty one.
    explicit CDeferredData(const QString &name = QString())
        : m_sName(name)
    {}
    ~CDeferredData();
    CDeferredData(const CDeferredData &) = delete;
    CDeferredData &operator=(const CDeferredData &) = delete;

    // A part of the loading, run in the order added. Added after the loading it runs
    // at the next Ensure.
    void Add(std::function<void()> load);
    // Loads on the next turn of the event loop; at once when there is no event loop
    // object (no application).
    void Schedule();
    // Loads now unless it is done; safe from any thread and from inside a load.
    void Ensure();
    bool IsLoaded() const;
    // The scheduled turn left out (the plug-in is going); Ensure still loads.
    void Cancel();

private:
    QString m_sName;
    std::vector<std::function<void()>> m_loads;
    std::size_t m_nDone = 0;
    std::unique_ptr<QObject> m_pContext;
    mutable std::recursive_mutex m_mutex;
};

} // namespace PluginLib
} // namespace TE

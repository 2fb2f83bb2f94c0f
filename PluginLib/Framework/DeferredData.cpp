#include "PluginLib/Framework/DeferredData.h"

#include "Lib/Trace.h"
#include "Lib/WindowShown.h"

#include <QCoreApplication>
#include <QThread>

namespace TE {
namespace PluginLib {

CDeferredData::~CDeferredData()
{
    Cancel();
}

void CDeferredData::Add(std::function<void()> load)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (load)
        m_loads.push_back(std::move(load));
}

void CDeferredData::Schedule()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        Ensure();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_pContext)
        return;
    m_pContext = std::make_unique<QObject>();
    Base::RunAfterWindowShown(m_pContext.get(), [this] { Ensure(); });
}

void CDeferredData::Ensure()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_nDone == m_loads.size())
        return;
    // A load that asks for the data again gets what is loaded so far.
    while (m_nDone < m_loads.size()) {
        const std::function<void()> load = m_loads[m_nDone++];
        load();
    }
    // The scheduled turn, if it is still to come, is left out. On another thread than
    // its context's it only finds the data loaded: an object is deleted on its own
    // thread, which may be delivering that very turn.
    if (m_pContext && m_pContext->thread() == QThread::currentThread())
        m_pContext.reset();
    if (!m_sName.isEmpty())
        Base::Trace(m_sName + QStringLiteral(": data loaded"));
}

bool CDeferredData::IsLoaded() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nDone == m_loads.size();
}

void CDeferredData::Cancel()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_pContext.reset();
}

} // namespace PluginLib
} // namespace TE

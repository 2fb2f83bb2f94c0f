#pragma once
// A hook that tests set in place of the user (message boxes, choosers). The base library
// is compiled into every deliverable, each with its own copy of the hook, so the hook in
// force is published on the application object where every copy finds it.

#include <QCoreApplication>
#include <QVariant>

#include <utility>

namespace TE {
namespace Base {

template<typename Function>
const Function *PublishedHook(const char *property, const Function &local)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QVariant published = app->property(property);
        if (published.isValid())
            return reinterpret_cast<const Function *>(published.value<quintptr>());
    }
    return local ? &local : nullptr;
}

// An empty hook withdraws the published one.
template<typename Function> void PublishHook(const char *property, Function &local, Function hook)
{
    local = std::move(hook);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(property, local ? QVariant::fromValue(quintptr(&local)) : QVariant());
}

} // namespace Base
} // namespace TE

#pragma once
// A settings store of a creator test's own (the download address, the time-out), made
// the test application's for the time of one test function.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace CreatorTest {

// A settings store in the file, made the test application's (CTestApp) until reset.
inline std::unique_ptr<CTERegistryManager> UseRegistry(const QString &file)
{
    auto registry = std::make_unique<CTERegistryManager>();
    registry->Init(static_cast<CTestApp *>(qApp), L"Software\\Tessel\\TesselIDE\\",
                   new QSettings(file, QSettings::IniFormat));
    static_cast<CTestApp *>(qApp)->m_pRegistry = registry.get();
    return registry;
}

inline void DropRegistry(std::unique_ptr<CTERegistryManager> &registry)
{
    static_cast<CTestApp *>(qApp)->m_pRegistry = nullptr;
    registry.reset();
}

} // namespace CreatorTest

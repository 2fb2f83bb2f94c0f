#pragma once
// Decides whether this instance may run and collects the files named on the command
// line.

#include <QStringList>

class CTEDocManager;

class CMultipleInstanceResolver
{
public:
    // True when this instance goes on; false when it must end at once.
    bool Check(const QStringList &arguments);
    // Opens the collected files; returns how many opened.
    int OpenFiles(CTEDocManager &docManager);
    const QStringList &GetFiles() const { return m_files; }

private:
    QStringList m_files;
};

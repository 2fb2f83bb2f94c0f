#pragma once
// What the editor tests share: buffers released through their own Release, and text
// conversions for comparisons.

#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"

#include <QString>
#include <QtTest>

#include <functional>
#include <memory>

struct SReleaseBuffer
{
    void operator()(TE::Editor::IEditorBuffer *buffer) const { buffer->Release(); }
};
using BufferPtr = std::unique_ptr<TE::Editor::IEditorBuffer, SReleaseBuffer>;

struct SReleaseEdit
{
    void operator()(TE::Editor::IViewEdit *edit) const { edit->Release(); }
};
using EditPtr = std::unique_ptr<TE::Editor::IViewEdit, SReleaseEdit>;

inline QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

inline std::wstring W(const QString &text)
{
    return text.toStdWString();
}

inline QString PointText(const TE::CTextPoint &pt)
{
    return QStringLiteral("%1,%2").arg(pt.x).arg(pt.y);
}

// The message of the CCriticalError the call throws; empty when it throws nothing.
inline QString CriticalMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const TE::Base::CCriticalError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

#pragma once
// The event that carries a checker's result from its worker thread to the Errors bar.

#include "Interface/ICAComponent.h"

#include <QEvent>

namespace TE {
namespace Linter {

class CCAErrorsEvent final : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1831);

    enum EAction : int {
        AddErrors = 0,
        ShowBar = 1, // shows the Errors bar when it has rows
        RemoveErrors = 2,
    };

    CCAErrorsEvent(int action, const std::wstring &file, const CAErrors &errors)
        : QEvent(kType)
        , m_nAction(action)
        , m_sFile(file)
        , m_errors(errors)
    {}

    int m_nAction;
    std::wstring m_sFile;
    CAErrors m_errors;
};

} // namespace Linter
} // namespace TE

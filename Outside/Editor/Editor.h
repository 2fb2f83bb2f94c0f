#pragma once
// The code editor component: buffers, views and the editing widget.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Editor {

class CEditor : public TE::SDK::CApplicationComponent
{
public:
    ~CEditor() override;
    std::wstring GetComponentName() override { return L"IEditor"; }
};

} // namespace Editor
} // namespace TE

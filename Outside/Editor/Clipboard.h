#pragma once
// The editor's clipboard: the system clipboard, which the editing widgets paste from.

#include "Interface/IEditor.h"

namespace TE {
namespace Editor {

class CClipboard final : public IClipboard
{
public:
    void Execute(int operation, std::wstring &text, int reserved) override;
};

} // namespace Editor
} // namespace TE

#include "Outside/Editor/Editor.h"

namespace TE {
namespace Editor {

CEditor::~CEditor() = default;

} // namespace Editor
} // namespace TE

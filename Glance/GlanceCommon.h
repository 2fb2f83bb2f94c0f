#pragma once
// What the preview's classes share: the generated Markdown page's place and the one
// way a failure inside a Qt slot or a command reaches the user.

#include <QString>

#include <functional>

class QWidget;

namespace TE {
namespace SDK {
class IApplication;
}

namespace Glance {

// The page generated for Markdown documents, in the user data folder; the template and
// the script and style sheet it links, in the program's Data/Markdown folder.
QString MarkdownPagePath();
QString MarkdownDataPath(const QString &fileName);

// Runs work and catches whatever it throws: true when it ran through, else false with the
// exception's text in failure.
bool RunCatching(const std::function<void()> &work, QString &failure);
// Runs work; an exception it throws is shown as a "Warning" instead of leaving the slot.
void RunGuarded(QWidget *parent, const std::function<void()> &work);

} // namespace Glance
} // namespace TE

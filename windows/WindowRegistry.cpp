/*
 * Gives the shell a factory for each window name. Most factories pass their window the shell
 * alone; the two built by BuildNotice share one class and differ in the design they carry.
 */
#include "WindowRegistry.h"

#include "AddWindow.h"
#include "DeleteWindow.h"
#include "EditWindow.h"
#include "FailureNotice.h"
#include "MenuWindow.h"
#include "Notice.h"
#include "SelectWindow.h"

namespace larderwick {

namespace {

template <typename Window>
Shell::Factory Build()
{
    return [](Shell& shell) { return std::make_unique<Window>(shell); };
}

// The factory keeps a reference to `design`, not a copy, so the design must live as long as the
// factory; a temporary passed here would leave it dangling.
Shell::Factory BuildNotice(const NoticeDesign& design)
{
    return [&design](Shell& shell) { return std::make_unique<Notice>(shell, design); };
}

} // namespace

void RegisterWindows(Shell& shell)
{
    shell.Register(WindowName::MenuWindow, Build<MenuWindow>());
    shell.Register(WindowName::AddWindow, Build<AddWindow>());
    shell.Register(WindowName::EditWindow, Build<EditWindow>());
    shell.Register(WindowName::SelectWindow, Build<SelectWindow>());
    shell.Register(WindowName::DeleteWindow, Build<DeleteWindow>());
    shell.Register(WindowName::DishTypeNotice, BuildNotice(DishTypeNoticeDesign));
    shell.Register(WindowName::NoFileNotice, BuildNotice(NoFileNoticeDesign));
    shell.Register(WindowName::FailureNotice, Build<FailureNotice>());
}

} // namespace larderwick

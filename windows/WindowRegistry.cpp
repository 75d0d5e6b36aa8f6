#include "WindowRegistry.h"

#include "AddWindow.h"
#include "DeleteWindow.h"
#include "DishTypeNotice.h"
#include "EditWindow.h"
#include "FailureNotice.h"
#include "MenuWindow.h"
#include "NoFileNotice.h"
#include "SelectWindow.h"

namespace larderwick {

namespace {

template <typename Window>
Shell::Factory Build()
{
    return [](Shell& shell) { return std::make_unique<Window>(shell); };
}

} // namespace

void RegisterWindows(Shell& shell)
{
    shell.Register(WindowName::MenuWindow, Build<MenuWindow>());
    shell.Register(WindowName::AddWindow, Build<AddWindow>());
    shell.Register(WindowName::EditWindow, Build<EditWindow>());
    shell.Register(WindowName::SelectWindow, Build<SelectWindow>());
    shell.Register(WindowName::DeleteWindow, Build<DeleteWindow>());
    shell.Register(WindowName::DishTypeNotice, Build<DishTypeNotice>());
    shell.Register(WindowName::NoFileNotice, Build<NoFileNotice>());
    shell.Register(WindowName::FailureNotice, Build<FailureNotice>());
}

} // namespace larderwick

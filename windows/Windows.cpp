#include "Windows.h"

#include "FailureNotice.h"
#include "Form2.h"
#include "Form7.h"
#include "Form9.h"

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
    shell.Register(WindowName::Form2, Build<Form2>());
    shell.Register(WindowName::Form7, Build<Form7>());
    shell.Register(WindowName::Form9, Build<Form9>());
    shell.Register(WindowName::FailureNotice, Build<FailureNotice>());
}

} // namespace larderwick

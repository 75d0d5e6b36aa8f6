#include "WindowRegistry.h"

#include "FailureNotice.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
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
    shell.Register(WindowName::Form3, Build<Form3>());
    shell.Register(WindowName::Form4, Build<Form4>());
    shell.Register(WindowName::Form5, Build<Form5>());
    shell.Register(WindowName::Form6, Build<Form6>());
    shell.Register(WindowName::Form7, Build<Form7>());
    shell.Register(WindowName::Form9, Build<Form9>());
    shell.Register(WindowName::FailureNotice, Build<FailureNotice>());
}

} // namespace larderwick

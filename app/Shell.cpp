#include "Shell.h"

#include "toolkit/Accessibility.h"
#include "toolkit/Form.h"

#include <utility>

namespace larderwick {

Shell::Shell(AppState& state, RecipeStore store) : state_(state), store_(std::move(store))
{
    // Before any window is made, so assistive technology sees each as what
    // it is from its first show.
    toolkit::InstallAccessibility();
}

Shell::~Shell()
{
    for (auto& [name, form] : loaded_)
        delete form.data();
}

void Shell::Register(WindowName name, Factory factory)
{
    factories_[name] = std::move(factory);
}

bool Shell::Show(WindowName name)
{
    ++showing_;
    const bool shown = ShowNow(name);
    // A failure told while a window was being built and shown (its list
    // read in time for its first paint) comes once that window is up, so
    // that the notice stands in front of it.
    if (--showing_ == 0 && heldFailure_)
        ShowFailure(*std::exchange(heldFailure_, std::nullopt));
    return shown;
}

bool Shell::ShowNow(WindowName name)
{
    if (ended_)
        return false;
    if (toolkit::Form* form = Loaded(name)) {
        form->show();
        form->raise();
        form->activateWindow();
        return true;
    }
    const auto factory = factories_.find(name);
    Q_ASSERT(factory != factories_.end());
    std::unique_ptr<toolkit::Form> form = factory->second(*this);
    form->FinishDesign();
    loaded_[name] = form.get();
    if (!form->Load()) {
        loaded_.erase(name);
        return false;
    }
    toolkit::Form* shown = form.release();
    shown->show();
    shown->activateWindow();
    return true;
}

void Shell::Unload(WindowName name)
{
    const auto found = loaded_.find(name);
    if (found == loaded_.end())
        return;
    QPointer<toolkit::Form> form = found->second;
    loaded_.erase(found);
    if (form) {
        form->hide();
        form->deleteLater();
    }
}

void Shell::Unload(toolkit::Form* form)
{
    for (const auto& [name, loaded] : loaded_) {
        if (loaded == form) {
            Unload(name);
            return;
        }
    }
}

void Shell::End()
{
    ended_ = true;
    while (!loaded_.empty())
        Unload(loaded_.begin()->first);
    Q_EMIT Ended();
}

toolkit::Form* Shell::Loaded(WindowName name) const
{
    const auto found = loaded_.find(name);
    return found == loaded_.end() ? nullptr : found->second.data();
}

void Shell::ShowFailure(const QString& text)
{
    if (showing_ > 0) {
        heldFailure_ = text;
        return;
    }
    Unload(WindowName::FailureNotice);
    failureText_ = text;
    Show(WindowName::FailureNotice);
}

} // namespace larderwick

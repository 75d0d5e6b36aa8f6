#pragma once

#include "AppState.h"
#include "RecipeStore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace larderwick {

namespace toolkit {
class Form;
}

enum class WindowName {
    MenuWindow,
    AddWindow,
    EditWindow,
    SelectWindow,
    DeleteWindow,
    DishTypeNotice,
    NoFileNotice,
    FailureNotice
};

// Owns the program's state and its loaded windows, and moves between them:
// show (build fresh and load, or bring to the front), unload, end.
class Shell : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<toolkit::Form>(Shell&)>;

    Shell(AppState& state, RecipeStore store);
    ~Shell() override;

    AppState& State() { return state_; }
    const RecipeStore& Store() const { return store_; }
    // What Delete does with a recipe file: removes it for good, as designed,
    // or moves it to the trash where the user's settings ask for that.
    Deleted DeleteMode() const { return deleteMode_; }
    void SetDeleteMode(Deleted mode) { deleteMode_ = mode; }

    void Register(WindowName name, Factory factory);

    // A window not loaded is built from its design, its Load runs, then it
    // is shown and made active; a loaded one is only brought to the front.
    // False when the window's Load refused to open it.
    bool Show(WindowName name);

    // Hidden and forgotten at once, destroyed when the event loop next runs,
    // so a handler can unload its own window and go on.
    void Unload(WindowName name);
    void Unload(toolkit::Form* form);

    // Unloads every window and stops the program.
    void End();
    bool HasEnded() const { return ended_; }

    toolkit::Form* Loaded(WindowName name) const;

    // Shows the failure notice with this text, replacing one already open;
    // while a window is being shown, once it is up.
    void ShowFailure(const QString& text);
    const QString& FailureText() const { return failureText_; }

Q_SIGNALS:
    void Ended();

private:
    bool ShowNow(WindowName name);

    AppState& state_;
    RecipeStore store_;
    Deleted deleteMode_ = Deleted::ForGood;
    std::map<WindowName, Factory> factories_;
    std::map<WindowName, QPointer<toolkit::Form>> loaded_;
    QString failureText_;
    // Windows being shown now, and a failure to show once they are up.
    int showing_ = 0;
    std::optional<QString> heldFailure_;
    bool ended_ = false;
};

} // namespace larderwick

#pragma once

#include <QString>

namespace larderwick {

// The one record through which the windows hand each other the chosen dish
// type, the recipe file in hand and the owner's name. One instance a run,
// owned by the shell.
struct AppState {
    QString DishTypeName;
    // Empty (no dish type chosen on the menu now shown), a list pattern such
    // as "*.app" after a menu choice, or a bare extension such as "app"
    // after a save.
    QString DishPattern;
    QString RecipePath;
    QString OwnerName;
};

} // namespace larderwick

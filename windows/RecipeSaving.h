#pragma once

#include "Outcome.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "toolkit/Controls.h"

namespace larderwick {

struct SavedRecipe {
    QString Extension;
    // The file that holds the recipe now: an existing file of that recipe
    // keeps its own name.
    QString FileName;
    // That file as saved, for the next save over it.
    RecipeFileVersion Version;
    // Empty, or a notice's text: the recipe is saved, but it may not survive
    // a power cut, or another program's version of the file went to the
    // trash. The window goes on as after any save and shows it.
    QString Warning;
};

// What both "Save Recipe" buttons do: find the dish type's extension, form
// the file name and write the record. Nothing is written unless all of it
// can be done; the reason then says what is wrong and what to do, ending
// with `unknownTypeAdvice` when the dish type names none of the eight.
// Another recipe file that the save replaces goes to the trash first; only
// `opened`, the file the window read, is replaced in place, and only while
// no other program has changed it.
Outcome<SavedRecipe> SaveRecipe(const RecipeStore& store, const RecipeRecord& record,
                                const QString& unknownTypeAdvice, const RecipeFileVersion& opened = {});

// The notice for text of that many characters, too long for a recipe file
// to hold, that was not put into a box.
QString TooLongForARecipeFile(qsizetype characters);

// Text pasted or dropped into `box` that no recipe file could hold is
// refused before it goes in, and `shell` says so; the box keeps its text.
void LimitInsertsToARecipeFile(toolkit::MultiLineTextBox& box, Shell& shell);

} // namespace larderwick

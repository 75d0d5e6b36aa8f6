#pragma once

#include "Outcome.h"

#include <QString>
#include <QStringList>

namespace larderwick {

// The four texts of one recipe, in file order.
struct RecipeRecord {
    QString RecipeName;
    QString Ingredients;
    QString Directions;
    QString TypeOfDish;

    friend bool operator==(const RecipeRecord&, const RecipeRecord&) = default;
};

// What becomes of a recipe file that a save replaces.
enum class Replaced { Overwritten, ToTrash };

// Recipe files in one directory: one file a recipe, named "<name>.<ext>",
// four CR LF-ended lines of Windows-1252 text. The store holds no open file
// between calls and takes every file name as one plain name inside its
// directory; nothing it does reaches outside that directory.
class RecipeStore {
public:
    explicit RecipeStore(QString directory);

    const QString& Directory() const { return directory_; }

    // The recipe name, a dot and the extension, joined with nothing changed.
    static QString RecipeFileName(const QString& recipeName, const QString& extension);

    // Whether `fileName` can name a recipe file here: one plain, visible file
    // name of a length the file system takes. Gives the reason when not.
    static Outcome<void> CheckFileName(const QString& fileName);

    // Replaces or creates the file atomically: on failure the earlier file,
    // if any, is left whole. With Replaced::ToTrash an earlier file goes to
    // the desktop's trash first, where there is one.
    Outcome<void> WriteRecipe(const QString& fileName, const RecipeRecord& record,
                              Replaced replaced = Replaced::Overwritten) const;

    Outcome<RecipeRecord> ReadRecipe(const QString& fileName) const;

    // Bare names of the regular, visible files matching `pattern` (such as
    // "*.des"), sorted alphabetically with letter case ignored.
    Outcome<QStringList> ListRecipeFiles(const QString& pattern) const;

    // Removes the one regular file of exactly that name from the folder: into
    // the desktop's trash, or for good where no trash can take it.
    Outcome<void> DeleteRecipeFile(const QString& fileName) const;

private:
    QString directory_;
};

} // namespace larderwick

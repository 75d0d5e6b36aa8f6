#pragma once

#include "Outcome.h"

#include <QString>
#include <QStringList>

#include <memory>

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

namespace detail {
struct RecipeFolder;
}

// Recipe files in one directory: one file a recipe, named "<name>.<ext>",
// four CR LF-ended lines of Windows-1252 text. The store holds no open file
// between calls and takes every file name as one plain name inside its
// directory; nothing it does reaches outside that directory.
//
// The directory is opened once, when the store is made, and held open by the
// store and all its copies (they share it; the last one closes it). Every
// operation works relative to it, so a folder renamed while the program runs,
// or another one put at its old path, changes nothing. A store whose folder
// could not be opened gives that reason from every operation.
//
// File names are texts that keep their bytes: a name that is valid UTF-8 is
// its UTF-8 text; a byte that is not part of valid UTF-8 stands as the lone
// surrogate U+DC80..U+DCFF of its value. So every name a listing gives names
// exactly that one file, whatever its bytes, and a typed name (no lone
// surrogates) is written as UTF-8.
class RecipeStore {
public:
    // `directory` in the file name spelling above; empty for the working
    // directory.
    explicit RecipeStore(const QString& directory);
    // The working directory, opened as ".", so no path string stands between
    // the program and the folder it was started in.
    static RecipeStore WorkingDirectory();

    // The folder's path as messages show it, as it was when opened.
    const QString& Directory() const;

    // The recipe name, a dot and the extension, joined with nothing changed.
    static QString RecipeFileName(const QString& recipeName, const QString& extension);

    // Whether `fileName` can name a new recipe file here, as a user types or
    // saves it: one plain, visible file name of printable characters and a
    // length the file system takes. Gives the reason when not.
    static Outcome<void> CheckFileName(const QString& fileName);

    // Whether `fileName` can name an existing file of this folder, as a
    // listing gives it: only what keeps it one visible entry of this folder
    // (not empty, "." or "..", no "/" or NUL, no leading dot, a name the
    // file system can hold). Any other character is fine.
    static Outcome<void> CheckListedName(const QString& fileName);

    // A file name as a person reads it: a name that is not UTF-8 is taken as
    // Windows-1252, the code page recipe files are in; control characters
    // show as their visible symbols (U+2400..U+2421) or U+FFFD. For showing
    // only: the store takes the name itself, never this.
    static QString DisplayName(const QString& fileName);

    // Replaces or creates the file atomically: on failure the earlier file,
    // if any, is left whole. The name must pass CheckFileName. With
    // Replaced::ToTrash an earlier file goes to the desktop's trash first,
    // where there is one.
    Outcome<void> WriteRecipe(const QString& fileName, const RecipeRecord& record,
                              Replaced replaced = Replaced::Overwritten) const;

    // The name must pass CheckListedName.
    Outcome<RecipeRecord> ReadRecipe(const QString& fileName) const;

    // Names of the regular, visible files matching `pattern`, sorted
    // alphabetically with letter case ignored. A pattern "*.<ext>" (a dish
    // type's) matches its extension in any ASCII letter case, as the
    // program's original platform did; other patterns match as fnmatch does.
    Outcome<QStringList> ListRecipeFiles(const QString& pattern) const;

    // Removes the one regular file of exactly that name, which must pass
    // CheckListedName, from the folder: into the desktop's trash, or for good
    // where no trash can take it.
    Outcome<void> DeleteRecipeFile(const QString& fileName) const;

private:
    std::shared_ptr<const detail::RecipeFolder> folder_;
};

} // namespace larderwick

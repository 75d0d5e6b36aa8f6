#pragma once

#include "Outcome.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace larderwick {

// The four texts of one recipe, in file order.
struct RecipeRecord {
    QString RecipeName;
    QString Ingredients;
    QString Directions;
    QString TypeOfDish;

    friend bool operator==(const RecipeRecord&, const RecipeRecord&) = default;
};

// The largest recipe file, in bytes, the whole file. A typed recipe is a few
// kilobytes; 1 MiB leaves room for very long ones, while a file far larger
// (not a recipe at all, or a damaged one) is refused unread instead of being
// taken into memory, and no save writes a file that could not be read back.
inline constexpr qint64 MaxRecipeFileBytes = qint64(1) << 20;

// What a save that went through has to say. The file is in place either way;
// `Warning` is empty, or says why the save may not survive a power cut.
struct WriteReport {
    QString Warning;
};

// Recipe files in one directory: one file a recipe, named "<name>.<ext>",
// four CR LF-ended lines of Windows-1252 text. The store holds no open file
// between calls and takes every file name as one plain name inside its
// directory; nothing it does reaches outside that directory.
class RecipeStore {
public:
    static constexpr qint64 MaxRecipeFileBytes = larderwick::MaxRecipeFileBytes;

    explicit RecipeStore(QString directory);

    const QString& Directory() const { return directory_; }

    // The recipe name, a dot and the extension, joined with nothing changed.
    static QString RecipeFileName(const QString& recipeName, const QString& extension);

    // Whether `fileName` can name a recipe file here: one plain, visible file
    // name of a length the file system takes. Gives the reason when not.
    static Outcome<void> CheckFileName(const QString& fileName);

    // Replaces or creates the file atomically: on failure the earlier file,
    // if any, is left whole. When the folder cannot be flushed after the
    // rename, the new file is in place: a success, with a warning.
    // A record whose file would exceed MaxRecipeFileBytes is refused before
    // anything is written.
    Outcome<WriteReport> WriteRecipe(const QString& fileName, const RecipeRecord& record) const;

    // A file larger than MaxRecipeFileBytes is refused unread.
    Outcome<RecipeRecord> ReadRecipe(const QString& fileName) const;

    // Bare names of the regular, visible files matching `pattern` (such as
    // "*.des"), sorted alphabetically with letter case ignored.
    Outcome<QStringList> ListRecipeFiles(const QString& pattern) const;

    // Removes the one regular file of exactly that name.
    Outcome<void> DeleteRecipeFile(const QString& fileName) const;

    // How old a save's temporary file must be before it is taken for one
    // left by a save cut short. A save holds it for milliseconds, seconds on
    // a slow disk; an hour leaves a wide margin for a stalled network disk or
    // a machine suspended mid-save, and a file so left does no harm meanwhile.
    static constexpr std::chrono::seconds StaleSaveAge = std::chrono::hours(1);

    // Removes the temporary files that saves cut short (the program killed
    // mid-write) left in the folder: regular files named exactly as a save
    // names them, last written more than `age` ago. Nothing else, and no
    // link, is ever touched. Gives how many were removed.
    Outcome<int> RemoveStaleSaves(std::chrono::seconds age) const;

    // The fsync(2) of every save, on the written file and on the folder after
    // the rename. Only tests set another, to cause failures a disk gives
    // rarely and never on demand; null puts fsync back.
    using SyncFunction = int (*)(int fd);
    static void SetSyncFunctionForTesting(SyncFunction sync);

private:
    QString directory_;
};

} // namespace larderwick

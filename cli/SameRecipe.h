#pragma once

#include "DishTypes.h"
#include "Outcome.h"
#include "RecipeFormat.h"
#include "RecipeStore.h"
#include "Recipes.h"

#include <QByteArrayView>
#include <QString>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// When two recipes are the same: the same name and ingredients once letter
// case, accents and blanks are folded, and the same dish type.
namespace larderwick::cli {

// An item's text folded as FoldForSearch folds it, in UTF-8, with every run
// of blanks (line breaks too) made one space and none at either end: so
// "Crème  Brûlée\r\n" and "creme brulee" fold alike.
std::string FoldedItem(QByteArrayView recipeBytes);
std::string FoldedText(const QString& text);

// What two recipes share when they are the same: the dish type's row, the
// folded name and the folded ingredients.
std::string ContentKey(const DishType* type, const std::string& foldedName,
                       const std::string& foldedIngredients);
std::string ContentKeyOf(const DishType* type, const RecipeRecord& record);

// The recipes of the folder by their content, to tell whether a recipe is in
// it already. The folder is read once, when the first recipe is looked up,
// and each file kept as the hash of its content key and its row: a few bytes
// a file whatever it holds. A hash found is made sure of by reading that
// file again, so two recipes whose keys share a hash are never taken for one.
class FolderContents {
public:
    explicit FolderContents(const RecipeStore& store) : store_(store) {}

    // The file that holds a recipe of this key, or empty; why the folder
    // could not be listed when it could not.
    Outcome<QString> Find(const std::string& key);
    // A file saved since under this key.
    void Add(const std::string& key, const QString& fileName, const DishType* type);
    // Whether the file, of that dish type, holds a recipe of this key.
    bool Holds(const QString& fileName, const DishType* type, const std::string& key) const;

private:
    Outcome<void> Load();

    const RecipeStore& store_;
    bool loaded_ = false;
    RecipeFiles files_;
    // (hash, index in files_), sorted.
    std::vector<std::pair<std::size_t, quint32>> hashes_;
    std::unordered_multimap<std::size_t, std::pair<QString, const DishType*>> added_;
};

} // namespace larderwick::cli

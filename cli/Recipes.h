#pragma once

#include "DishTypes.h"
#include "Outcome.h"
#include "RecipeStore.h"

#include <QList>
#include <QString>

#include <functional>

namespace larderwick::cli {

// One recipe file of the folder as a listing gives it.
struct RecipeFile {
    const DishType* Type = nullptr;
    QString FileName;
};

// The recipe files of one dish type, or of all eight when `type` is null:
// the dish types in the table's order, each one's files as its list shows
// them.
Outcome<QList<RecipeFile>> ListFiles(const RecipeStore& store, const DishType* type);

// Reads every file and hands each one's record (or why it could not be read)
// to `take`, with the file's index, from several threads at once: `take` may
// be called from any of them, never twice for the same index.
void ReadEach(const RecipeStore& store, const QList<RecipeFile>& files,
              const std::function<void(qsizetype index, Outcome<RecipeRecord> record)>& take);

} // namespace larderwick::cli

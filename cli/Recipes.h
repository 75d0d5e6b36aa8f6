#pragma once

#include "DishTypes.h"
#include "Outcome.h"
#include "RecipeStore.h"

#include <QList>
#include <QString>

#include <functional>

namespace larderwick::cli {

// One recipe file of the folder as a listing gives it: its name, and the
// listing and row it came from, by which a reader reads it.
struct RecipeFile {
    const DishType* Type = nullptr;
    QString FileName;
    RecipeFileList Listing;
    qsizetype Row = -1;
};

// The recipe files of one dish type, or of all eight when `type` is null:
// the dish types in the table's order, each one's files as its list shows
// them.
Outcome<QList<RecipeFile>> ListFiles(const RecipeStore& store, const DishType* type);

// Calls a work for every index below `count`, from several threads at once,
// each index once. Each thread first calls `start` for the work it then
// calls, so a work may keep what it needs for itself: a reader, buffers.
void InParallel(qsizetype count, const std::function<std::function<void(qsizetype index)>()>& start);

// The file's record through `reader`, as RecipeStore::ReadRecipe gives it.
Outcome<RecipeRecord> Read(RecipeFileReader& reader, const RecipeFile& file);

// Reads every file and hands each one's record (or why it could not be read)
// to `take`, with the file's index, from several threads at once: `take` may
// be called from any of them, never twice for the same index.
void ReadEach(const RecipeStore& store, const QList<RecipeFile>& files,
              const std::function<void(qsizetype index, Outcome<RecipeRecord> record)>& take);

} // namespace larderwick::cli

#pragma once

#include "DishTypes.h"
#include "Outcome.h"
#include "RecipeStore.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace larderwick::cli {

// One recipe file of the folder as a listing gives it: its dish type, and
// the listing and row it came from, by which a reader reads it and which
// give its name. It lives no longer than the RecipeFiles it came from.
struct RecipeFile {
    const DishType* Type = nullptr;
    const RecipeFileList* Listing = nullptr;
    qsizetype Row = -1;

    QString FileName() const { return Listing->Name(Row); }
};

// The recipe files of one dish type, or of all eight: the dish types in the
// table's order, each one's files as its list shows them. Held as one
// listing of the folder and a row number a file, so a large folder costs
// little more than its names.
class RecipeFiles {
public:
    qsizetype size() const { return qsizetype(rows_.size()); }
    RecipeFile operator[](qsizetype index) const;
    // How many names ListFiles handed on before the file's, when it was
    // given a handOn.
    qsizetype HandedPlace(qsizetype index) const
    {
        return listing_.HandedPlace(qsizetype(rows_[std::size_t(index)]));
    }

private:
    friend Outcome<RecipeFiles> ListFiles(
        const RecipeStore& store, const DishType* type,
        const std::function<void(QByteArrayView name, bool listed)>& handOn);
    RecipeFileList listing_;
    std::vector<quint32> rows_;
    // Where each dish type's files begin in rows_, and their end last.
    std::array<qsizetype, DishTypeTable.size() + 1> starts_{};
};

// The recipe files of one dish type, or of all eight when `type` is null.
// Each name the folder's listing takes is handed to `handOn`, when given, as
// soon as it is taken, before the files are sorted: in the order the folder
// gave them, with whether it is one of the files.
Outcome<RecipeFiles> ListFiles(const RecipeStore& store, const DishType* type,
                               const std::function<void(QByteArrayView name, bool listed)>& handOn = {});

// Calls a work for every index below `count`, from several threads at once,
// each index once. Each thread first calls `start` for the work it then
// calls, so a work may keep what it needs for itself: a reader, buffers.
void InParallel(qsizetype count, const std::function<std::function<void(qsizetype index)>()>& start);

// Runs make(b) for every batch b below `batches`, on several threads at
// once, and take(b) on this thread for each in turn, as soon as its make is
// done, so taking overlaps making. No make runs more than `window` batches
// ahead of the take, so the caller keeps a batch's results in slot
// b % window. Each thread first calls `start` for its make, as InParallel
// does. A take that gives false stops it: makes under way finish, no other
// starts.
void InOrder(qsizetype batches, qsizetype window,
             const std::function<std::function<void(qsizetype batch)>()>& start,
             const std::function<bool(qsizetype batch)>& take);

// The file's record through `reader`, as RecipeStore::ReadRecipe gives it.
Outcome<RecipeRecord> Read(RecipeFileReader& reader, const RecipeFile& file);

// Reads every file and hands each one's record (or why it could not be read)
// to `take`, with the file's index, from several threads at once: `take` may
// be called from any of them, never twice for the same index.
void ReadEach(const RecipeStore& store, const RecipeFiles& files,
              const std::function<void(qsizetype index, Outcome<RecipeRecord> record)>& take);

} // namespace larderwick::cli

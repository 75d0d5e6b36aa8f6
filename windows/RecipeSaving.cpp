/*
 * Saves a recipe record in stages, each of which can end the save with a reason, and keeps text
 * too long for a recipe file out of a box. The dish type gives the extension, extension and recipe
 * name give the file name, and only a name that passes its check reaches the store's write. What
 * went amiss in a save that succeeded comes back in the result's warning.
 */
#include "RecipeSaving.h"

#include "DishTypes.h"

namespace larderwick {

Outcome<SavedRecipe> SaveRecipe(const RecipeStore& store, const RecipeRecord& record,
                                const QString& unknownTypeAdvice, const RecipeFileVersion& opened)
{
    // An unknown dish type is refused before any file name is formed, so a
    // name never takes the menu's list pattern in place of an extension.
    const DishType* dishType = FindByDisplayName(record.TypeOfDish);
    if (!dishType)
        return Outcome<SavedRecipe>::Failure(
            QStringLiteral("The recipe could not be saved: \"%1\" is not one of the dish types. %2")
                .arg(record.TypeOfDish, unknownTypeAdvice));

    const QString fileName = RecipeStore::RecipeFileName(record.RecipeName, dishType->Extension);
    if (const Outcome<void> checked = RecipeStore::CheckFileName(fileName); !checked)
        return Outcome<SavedRecipe>::Failure(
            QStringLiteral("The recipe could not be saved. %1 Change the recipe name and save again.")
                .arg(checked.Reason()));
    const Outcome<WriteReport> written = store.WriteRecipe(fileName, record, opened);
    if (!written)
        return Outcome<SavedRecipe>::Failure(
            QStringLiteral("The recipe could not be saved. %1 Nothing was saved and the recipe is "
                           "still here as typed: put this right and save again.")
                .arg(written.Reason()));
    const WriteReport& report = written.Value();
    // Name and version come from the report, not from `fileName`, since the store may have written
    // under another name.
    SavedRecipe saved{dishType->Extension, report.FileName, report.Version, QString()};
    QStringList notes;
    if (report.Earlier == EarlierFile::ChangedAndTrashed)
        notes.append(QStringLiteral("\"%1\" had been changed by another program since it was opened; that "
                                    "version is in the trash.")
                         .arg(RecipeStore::DisplayName(report.FileName)));
    if (!report.Warning.isEmpty())
        notes.append(report.Warning);
    // Both notes can apply to one save, so they are joined after a single opening sentence; with
    // neither, the warning stays empty.
    if (!notes.isEmpty())
        saved.Warning = QStringLiteral("The recipe was saved. %1").arg(notes.join(u' '));
    return saved;
}

QString TooLongForARecipeFile(qsizetype characters)
{
    // Each `arg` fills the lowest marker left, so the calls must keep this order. Characters count
    // as bytes: 1572864 of them read as "1.5 MiB". The shift drops any part of a MiB from the
    // limit.
    return QStringLiteral(
               "The text is %1 MiB (%2 characters); a recipe file may hold at most %3 MiB (%4 bytes), so "
               "the text was not put into the box. The box is as it was.")
        .arg(QString::number(double(characters) / (1 << 20), 'f', 1))
        .arg(characters)
        .arg(MaxRecipeFileBytes >> 20)
        .arg(MaxRecipeFileBytes);
}

void LimitInsertsToARecipeFile(toolkit::MultiLineTextBox& box, Shell& shell)
{
    // A character takes one byte in the file's code page.
    box.SetLongestInsert(qsizetype(MaxRecipeFileBytes));
    // With the box as context, the connection ends when the box does; the shell is held by
    // reference and must outlive it.
    QObject::connect(&box, &toolkit::MultiLineTextBox::InsertRefused, &box, [&shell](qsizetype characters) {
        shell.ShowFailure(TooLongForARecipeFile(characters));
    });
}

} // namespace larderwick

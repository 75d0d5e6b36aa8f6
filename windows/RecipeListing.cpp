#include "RecipeListing.h"

namespace larderwick {

toolkit::FileLister RecipeFileLister(const RecipeStore& store)
{
    return [store](const QString& pattern) {
        toolkit::FileListing listing;
        Outcome<QStringList> names = store.ListRecipeFiles(pattern);
        if (!names) {
            listing.Failure = names.Reason();
            return listing;
        }
        listing.Entries.reserve(names.Value().size());
        for (const QString& name : names.Value())
            listing.Entries.append({RecipeStore::DisplayName(name), name});
        return listing;
    };
}

QString ListingFailure(const QString& reason)
{
    return QStringLiteral("The recipe files could not be listed. %1").arg(reason);
}

} // namespace larderwick

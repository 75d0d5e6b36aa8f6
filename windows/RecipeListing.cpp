/*
 * Turns a store's listing of file names into the rows of a file list, and words the notice for a
 * listing that failed. A lister reports a failed read in the listing it returns; otherwise the
 * listing gets rows that own the names.
 */
#include "RecipeListing.h"

#include <memory>
#include <utility>

namespace larderwick {

namespace {

// A listing's names as a file list's rows, each made into text when shown.
class RecipeFileRows : public toolkit::FileListRows {
public:
    explicit RecipeFileRows(RecipeFileList names) : names_(std::move(names)) {}
    qsizetype Count() const override { return names_.Count(); }
    QString Text(qsizetype row) const override { return names_.Text(row); }
    QString Name(qsizetype row) const override { return names_.Name(row); }
    qsizetype IndexOfName(const QString& name) const override { return names_.IndexOf(name); }

private:
    RecipeFileList names_;
};

FileListerWrap& ListerWrap()
{
    static FileListerWrap wrap;
    return wrap;
}

} // namespace

toolkit::FileLister RecipeFileLister(const RecipeStore& store)
{
    toolkit::FileLister lister = [store](const QString& pattern) {
        toolkit::FileListing listing;
        Outcome<RecipeFileList> names = store.ListRecipeFilesCompactly(pattern);
        if (!names) {
            listing.Failure = names.Reason();
            return listing;
        }
        // Reached only once `names` is known to hold a list; the move uses it up, so nothing may
        // read it afterwards.
        listing.Entries =
            toolkit::FileListEntries(std::make_shared<RecipeFileRows>(std::move(names).Value()));
        return listing;
    };
    // The wrap is looked up as the lister is made, so setting one later leaves listers already
    // handed out unchanged.
    if (const FileListerWrap& wrap = ListerWrap())
        return wrap(std::move(lister));
    return lister;
}

void SetFileListerWrapForTesting(FileListerWrap wrap)
{
    ListerWrap() = std::move(wrap);
}

QString ListingFailure(const QString& reason)
{
    return QStringLiteral("The recipe files could not be listed. %1").arg(reason);
}

} // namespace larderwick

/*
 * Holds what the windows share: their fonts, the lister behind their recipe file lists, the notice
 * for a failed listing, and the factories given to the shell. A lister asks the store for the
 * names that fit a pattern and returns either a failure or rows that make their text from those
 * names on demand.
 */
#include "Windows.h"

#include "FailureNotice.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form7.h"
#include "Form9.h"

namespace larderwick {

namespace {

// A listing's names as a file list's rows, each made into text when shown.
class RecipeFileRows : public toolkit::FileListRows {
public:
    explicit RecipeFileRows(RecipeFileList names) : names_(std::move(names)) {}
    qsizetype Count() const override { return names_.Count(); }
    QString Text(qsizetype row) const override { return names_.Text(row); }
    QString Name(qsizetype row) const override { return names_.Name(row); }
    // The text follows from the name, so the name alone finds the entry.
    qsizetype IndexOf(const toolkit::FileListEntry& entry) const override
    {
        const qsizetype row = names_.IndexOf(entry.Name);
        // The sign is tested first, so a name not found never reaches Text as a row. A name found
        // at row 3 whose text differs from the entry's gives -1 too.
        return row >= 0 && names_.Text(row) == entry.Text ? row : -1;
    }

private:
    RecipeFileList names_;
};

FileListerWrap& ListerWrap()
{
    // One slot serves both the setter and RecipeFileLister; it starts empty, which means no wrap.
    static FileListerWrap wrap;
    return wrap;
}

// `Window` must be constructible from a Shell reference alone.
template <typename Window>
Shell::Factory Build()
{
    return [](Shell& shell) { return std::make_unique<Window>(shell); };
}

} // namespace

QFont CourierNew(qreal points, toolkit::FontSlant slant)
{
    return toolkit::DesignFont(QStringLiteral("Courier New"), points, toolkit::FontWeight::Bold, slant);
}

QFont ButtonFont()
{
    return toolkit::DesignFont(QStringLiteral("MS Sans Serif"), 12);
}

toolkit::FileLister RecipeFileLister(const RecipeStore& store)
{
    // The store is captured by value, so the lister can run after the caller's reference has gone.
    toolkit::FileLister lister = [store](const QString& pattern) {
        toolkit::FileListing listing;
        Outcome<RecipeFileList> names = store.ListRecipeFilesCompactly(pattern);
        if (!names) {
            listing.Failure = names.Reason();
            return listing;
        }
        listing.Entries = toolkit::FileListEntries(std::make_shared<RecipeFileRows>(std::move(names).Value()));
        return listing;
    };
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
    // The reason follows a full stop, so it should read as a sentence of its own.
    return QStringLiteral("The recipe files could not be listed. %1").arg(reason);
}

void RegisterWindows(Shell& shell)
{
    shell.Register(WindowName::Form2, Build<Form2>());
    shell.Register(WindowName::Form3, Build<Form3>());
    shell.Register(WindowName::Form4, Build<Form4>());
    shell.Register(WindowName::Form5, Build<Form5>());
    shell.Register(WindowName::Form6, Build<Form6>());
    shell.Register(WindowName::Form7, Build<Form7>());
    shell.Register(WindowName::Form9, Build<Form9>());
    shell.Register(WindowName::FailureNotice, Build<FailureNotice>());
}

} // namespace larderwick

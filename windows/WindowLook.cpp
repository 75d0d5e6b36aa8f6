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

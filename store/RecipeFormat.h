#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace larderwick {

// The four texts of one recipe, in file order.
struct RecipeRecord {
    QString RecipeName;
    QString Ingredients;
    QString Directions;
    QString TypeOfDish;

    friend bool operator==(const RecipeRecord&, const RecipeRecord&) = default;
};

// One item of a recipe file: the record's text it holds, in file order, and
// how messages speak of it.
struct RecipeItem {
    QString RecipeRecord::*Field;
    // The start of a message about what the item holds: "The recipe name holds".
    QLatin1StringView Subject;
    // Its name in the list of the items a file has.
    QLatin1StringView Name;
    // Whether a search for words looks in it.
    bool Searched;
};

inline constexpr std::array<RecipeItem, 4> RecipeItems{{
    {&RecipeRecord::RecipeName, QLatin1StringView("The recipe name holds"), QLatin1StringView("name"), true},
    {&RecipeRecord::Ingredients, QLatin1StringView("The ingredients hold"), QLatin1StringView("ingredients"),
     true},
    {&RecipeRecord::Directions, QLatin1StringView("The directions hold"), QLatin1StringView("directions"),
     true},
    {&RecipeRecord::TypeOfDish, QLatin1StringView("The type of dish holds"),
     QLatin1StringView("type of dish"), false},
}};

// The place in the item table of the item that holds `field`, found while
// compiling: a field no item holds does not compile.
consteval std::size_t ItemOf(QString RecipeRecord::*field)
{
    for (std::size_t i = 0; i < RecipeItems.size(); ++i)
        if (RecipeItems[i].Field == field)
            return i;
    // Reached only for a field no item holds; not a constant expression.
    throw "no item holds this field";
}

// The largest recipe file, in bytes, the whole file. A typed recipe is a few
// kilobytes; 1 MiB leaves room for very long ones, while a file far larger
// (not a recipe at all, or a damaged one) is refused unread instead of being
// taken into memory, and no save writes a file that could not be read back.
inline constexpr qint64 MaxRecipeFileBytes = qint64(1) << 20;

// The recipe file format, bytes to record and back, with no file system:
// one item a text, each ended by CR LF, in Windows-1252. `shownAs` is how
// the reasons name the file ("\"Apple Pie.des\"").

// The file's bytes. A line break inside a text is written as a bare LF
// (a CR LF, or a run of CRs before an LF, becomes LF; a lone CR stays). A
// character the code page cannot hold, or a file larger than
// MaxRecipeFileBytes, is refused with the reason.
Outcome<QByteArray> EncodeRecipe(const RecipeRecord& record, const QString& shownAs);

// The record a file's bytes hold. Items split on CR LF when the file holds
// one (the items may then hold bare LFs), otherwise on LF, as a Unix editor
// writes it; the last line end is optional and empty lines after the last
// item are an editor's, not the recipe's. Any other number of items, or more
// than MaxRecipeFileBytes, is refused with the reason.
Outcome<RecipeRecord> DecodeRecipe(QByteArrayView bytes, const QString& shownAs);

// The bytes of a file's four items, in file order, in the code page.
using RecipeItemBytes = std::array<QByteArrayView, RecipeItems.size()>;

// The items of a file DecodeRecipe reads, split as it splits them, with no
// text made; nothing for a file it refuses, whose reason DecodeRecipe gives.
// For reading many files, most of which need no text at all.
std::optional<RecipeItemBytes> SplitRecipe(QByteArrayView bytes);

// Whether a file of `size` bytes may be read at all, before it is read.
Outcome<void> CheckRecipeFileSize(qint64 size, const QString& shownAs);

// The limit as messages give it: "1 MiB (1048576 bytes)".
QString MaxRecipeFileText();

} // namespace larderwick

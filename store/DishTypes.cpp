/*
 * Checks the dish type table while the program compiles and looks up rows by name at run time. The
 * constexpr predicates feed the static_asserts, so a row that breaks a rule stops the build. As
 * names are proved distinct, the lookup can return its first match.
 */
#include "DishTypes.h"

namespace larderwick {

namespace {

// Changes only A to Z; spaces and bytes above 127 pass through, whatever the locale.
constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

constexpr bool PatternIsStarDotExtension(const DishType& row)
{
    const QLatin1StringView pattern = row.ListPattern;
    const QLatin1StringView extension = row.Extension;
    // The size test comes first and keeps the reads at 0 and 1 in bounds: "*.app" has 5
    // characters, 3 + 2.
    if (pattern.size() != extension.size() + 2 || pattern.data()[0] != '*' || pattern.data()[1] != '.')
        return false;
    for (qsizetype i = 0; i < extension.size(); ++i)
        if (pattern.data()[i + 2] != extension.data()[i])
            return false;
    return true;
}

constexpr bool ExtensionIsFirstThreeLettersLowered(const DishType& row)
{
    if (row.Extension.size() != 3 || row.DisplayName.size() < 3)
        return false;
    for (qsizetype i = 0; i < 3; ++i)
        if (row.Extension.data()[i] != AsciiLower(row.DisplayName.data()[i]))
            return false;
    return true;
}

constexpr bool EqualIgnoringCase(QLatin1StringView a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a.data()[i]) != AsciiLower(b.data()[i]))
            return false;
    return true;
}

// The first differing letter decides: "Dessert" sorts before "Drinks" because 'e' is less than
// 'r'. If one name begins the other, the shorter is less; equal names give false.
constexpr bool LessIgnoringCase(QLatin1StringView a, QLatin1StringView b)
{
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        const char x = AsciiLower(a.data()[i]);
        const char y = AsciiLower(b.data()[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

constexpr bool TableHoldsItsRules()
{
    for (const DishType& row : DishTypeTable)
        if (!PatternIsStarDotExtension(row) || !ExtensionIsFirstThreeLettersLowered(row))
            return false;
    return true;
}

// So at most one row ever matches a name or an extension.
constexpr bool NamesAndExtensionsDistinct()
{
    for (std::size_t i = 0; i < DishTypeTable.size(); ++i)
        for (std::size_t j = i + 1; j < DishTypeTable.size(); ++j)
            if (EqualIgnoringCase(DishTypeTable[i].DisplayName, DishTypeTable[j].DisplayName)
                || EqualIgnoringCase(DishTypeTable[i].Extension, DishTypeTable[j].Extension))
                return false;
    return true;
}

constexpr bool InAlphabeticalOrder()
{
    // Comparing neighbours is enough, as the order is transitive. Equal neighbours fail too, since
    // neither is less.
    for (std::size_t i = 1; i < DishTypeTable.size(); ++i)
        if (!LessIgnoringCase(DishTypeTable[i - 1].DisplayName, DishTypeTable[i].DisplayName))
            return false;
    return true;
}

static_assert(TableHoldsItsRules(),
              "each ListPattern is \"*.\" and the Extension; each Extension the first three "
              "letters of the name in lower case");
static_assert(NamesAndExtensionsDistinct(), "names and extensions are distinct, also ignoring case");
static_assert(InAlphabeticalOrder(), "rows are in alphabetical order of their names");

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not delete it.
const DishType* FindByDisplayName(QStringView name)
{
    for (const DishType& row : DishTypeTable)
        if (name == row.DisplayName)
            return &row;
    return nullptr;
}

} // namespace larderwick

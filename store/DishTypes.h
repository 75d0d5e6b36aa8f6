#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <string_view>

namespace larderwick {

// One dish type: the name the user sees and stores, and the three-letter
// extension of its recipe files. ListPattern selects its files in a listing.
struct DishType {
    QLatin1StringView DisplayName;
    QLatin1StringView Extension;
    QLatin1StringView ListPattern;
};

// The eight dish types in alphabetical order of their names, which is also
// the order of the menu's option buttons and of the edit window's list.
inline constexpr std::array<DishType, 8> DishTypeTable{{
    {QLatin1StringView("Appetizer"), QLatin1StringView("app"), QLatin1StringView("*.app")},
    {QLatin1StringView("Breads"), QLatin1StringView("bre"), QLatin1StringView("*.bre")},
    {QLatin1StringView("Dessert"), QLatin1StringView("des"), QLatin1StringView("*.des")},
    {QLatin1StringView("Drinks"), QLatin1StringView("dri"), QLatin1StringView("*.dri")},
    {QLatin1StringView("Entrees"), QLatin1StringView("ent"), QLatin1StringView("*.ent")},
    {QLatin1StringView("Ethnic"), QLatin1StringView("eth"), QLatin1StringView("*.eth")},
    {QLatin1StringView("Side Dish"), QLatin1StringView("sid"), QLatin1StringView("*.sid")},
    {QLatin1StringView("Vegetable"), QLatin1StringView("veg"), QLatin1StringView("*.veg")},
}};

// The row of the dish type whose extension is `extension`, found while the
// program compiles: an extension no row has is a compile error, so code
// names a dish type by its extension and never by a row number.
consteval const DishType& DishTypeOf(std::string_view extension)
{
    for (const DishType& row : DishTypeTable)
        if (std::string_view(row.Extension.data(), std::size_t(row.Extension.size())) == extension)
            return row;
    // Reached only for an extension no row has; not a constant expression.
    throw "no dish type has this extension";
}

// The row whose DisplayName is exactly `name`, character for character, or
// nullptr. Nothing is trimmed and letter case counts.
const DishType* FindByDisplayName(QStringView name);

} // namespace larderwick

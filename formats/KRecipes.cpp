/*
 * Turns a KRecipes XML file into candidates. ImportKRecipes describes the format in an
 * xml::Layout, with the element names to look for, how to find a title and how to settle one
 * recipe, and xml::ReadRecipes does the reading. For one recipe element, SettleRecipe gathers the
 * fields into a ForeignRecipe, building its ingredient lines with IngredientLine and Amount, and
 * passes it to Settle, as the JSON-LD import does.
 */
#include "Foreign.h"
#include "Formats.h"
#include "Xml.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// "1.5", or a range written as its least and its most: "1-2".
QString Amount(const xml::Element& amount)
{
    const xml::Element* least = amount.First(u"min");
    if (!least)
        return TidyBlanks(amount.AllText());
    const QString low = TidyBlanks(least->AllText());
    const QString high = TidyBlanks(amount.TextOf(u"max"));
    // Compared as text: 1 and 2 give "1-2", but a most that is empty, "0" or the same as the least
    // leaves the least alone, so 3 and 0 give "3".
    return high.isEmpty() || high == low || high == "0"_L1 ? low : low + u'-' + high;
}

QString IngredientLine(const xml::Element& ingredient)
{
    QStringList parts;
    if (const xml::Element* amount = ingredient.First(u"amount"))
        parts.append(Amount(*amount));
    parts.append(TidyBlanks(ingredient.TextOf(u"unit")));
    parts.append(TidyBlanks(ingredient.TextOf(u"name")));
    // Empty parts go before the join, or a missing unit would leave two blanks in "2 eggs".
    parts.removeAll(QString());
    QString line = parts.join(u' ');
    if (const QString preparation = TidyBlanks(ingredient.TextOf(u"prep")); !preparation.isEmpty())
        line += u", "_s + preparation;
    return line;
}

Candidate SettleRecipe(const xml::Element& element, const ImportOptions& options)
{
    ForeignRecipe recipe;
    // Not taken: pictures, ratings, nutrient properties, substitutes.
    if (const xml::Element* description = element.First(u"krecipe-description")) {
        recipe.Name = description->TextOf(u"title");
        for (const xml::Element* author : description->All(u"author"))
            recipe.Authors.append(author->AllText());
        for (const xml::Element* category : description->All(u"category"))
            for (const xml::Element* term : category->All(u"cat"))
                recipe.Categories.append(term->AllText());
        // The serving element is looked at only when there is no yield element at all; a yield
        // without an amount gives its words as they stand.
        if (const xml::Element* yield = description->First(u"yield"))
            recipe.Yield = yield->First(u"amount")
                ? Amount(*yield->First(u"amount")) + u' ' + yield->TextOf(u"type")
                : yield->Words();
        else if (const xml::Element* serving = description->First(u"serving"))
            recipe.Yield = serving->Words();
        recipe.PrepTime = xml::ClockAsDuration(TidyBlanks(description->TextOf(u"preparation-time")));
    }
    if (const xml::Element* ingredients = element.First(u"krecipe-ingredients")) {
        // Walked child by child, so that loose ingredients and groups keep their order in the
        // file; a group's name becomes a line ahead of its ingredients.
        for (const xml::Element& child : ingredients->Children) {
            if (child.Name == "ingredient"_L1) {
                recipe.Ingredients.append(IngredientLine(child));
            } else if (child.Name == "ingredient-group"_L1) {
                recipe.Ingredients.append(child.Attribute(u"name"));
                for (const xml::Element* ingredient : child.All(u"ingredient"))
                    recipe.Ingredients.append(IngredientLine(*ingredient));
            }
        }
    }
    // The instructions go in as one entry, however many steps they hold.
    recipe.Directions.append(element.TextOf(u"krecipe-instructions"));
    return Settle(recipe, options);
}

} // namespace

Outcome<QList<Candidate>> ImportKRecipes(QByteArrayView bytes, const ImportOptions& options)
{
    // The second function holds `options` by reference, so the layout must not outlive this call.
    const xml::Layout layout{
        u"KRecipes"_s,
        {u"krecipes"_s},
        u"krecipe-recipe"_s,
        [](const xml::Element& recipe) {
            const xml::Element* description = recipe.First(u"krecipe-description");
            return description ? description->TextOf(u"title") : QString();
        },
        [&options](const xml::Element& recipe) { return SettleRecipe(recipe, options); }};
    return xml::ReadRecipes(bytes, layout);
}

} // namespace larderwick::formats

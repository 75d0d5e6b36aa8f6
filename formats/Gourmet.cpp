/*
 * Reads recipes from Gourmet's XML. ImportGourmet hands the shared XML reader a layout: element
 * names, and two callbacks that take one recipe element each. SettleRecipe sorts that element's
 * children into a ForeignRecipe, ingredient groups flattened on the way, and Settle makes the
 * candidate from it. Nothing is kept between recipes.
 */
#include "Foreign.h"
#include "Formats.h"
#include "Xml.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

QString IngredientLine(const xml::Element& ingredient)
{
    QStringList parts;
    for (const char16_t* name : {u"amount", u"unit", u"item"})
        parts.append(TidyBlanks(ingredient.TextOf(QStringView(name))));
    // Also removes empty strings that are not null, since Qt compares them equal; "2", "" and
    // "eggs" thus join as "2 eggs" with a single space.
    parts.removeAll(QString());
    QString line = parts.join(u' ');
    if (ingredient.Attribute(u"optional").compare("yes"_L1, Qt::CaseInsensitive) == 0)
        line += u" (optional)"_s;
    return line;
}

void AddIngredients(const xml::Element& list, QStringList& ingredients)
{
    for (const xml::Element& child : list.Children) {
        if (child.Name == "ingredient"_L1) {
            ingredients.append(IngredientLine(child));
        } else if (child.Name == "inggroup"_L1) {
            // The group's name goes in ahead of its members as an entry of its own; the recursion
            // appends to the same list, so nested groups keep document order.
            ingredients.append(child.TextOf(u"groupname"));
            AddIngredients(child, ingredients);
        }
    }
}

Candidate SettleRecipe(const xml::Element& element, const ImportOptions& options)
{
    ForeignRecipe recipe;
    QStringList sources;
    QStringList notes;
    // Not taken: rating, image, thumbnail, description.
    for (const xml::Element& child : element.Children) {
        const QString& name = child.Name;
        // Between yields and servings the order does not matter: yields overwrites, servings only
        // fills an empty Yield.
        if (name == "title"_L1)
            recipe.Name = child.AllText();
        else if (name == "category"_L1)
            recipe.Categories.append(child.AllText());
        else if (name == "cuisine"_L1)
            recipe.Cuisines.append(child.AllText());
        else if (name == "yields"_L1 || (name == "servings"_L1 && recipe.Yield.isEmpty()))
            recipe.Yield = child.Words();
        else if (name == "preptime"_L1)
            recipe.PrepTime = child.Words();
        else if (name == "cooktime"_L1)
            recipe.CookTime = child.Words();
        else if (name == "source"_L1 || name == "link"_L1)
            sources.append(child.Words());
        else if (name == "ingredient-list"_L1)
            AddIngredients(child, recipe.Ingredients);
        else if (name == "instructions"_L1)
            recipe.Directions.append(child.AllText());
        else if (name == "modifications"_L1)
            notes.append(child.AllText());
    }
    sources.removeAll(QString());
    recipe.Source = sources.join(u", "_s);
    // Waits for the end of the loop, when Directions holds every instructions element, wherever
    // modifications stood.
    xml::AppendNotes(notes, recipe.Directions);
    return Settle(recipe, options);
}

} // namespace

Outcome<QList<Candidate>> ImportGourmet(QByteArrayView bytes, const ImportOptions& options)
{
    // The last callback holds options by reference, so the layout must not outlive this call.
    const xml::Layout layout{
        u"Gourmet"_s,
        {u"gourmetDoc"_s},
        u"recipe"_s,
        [](const xml::Element& recipe) { return recipe.TextOf(u"title"); },
        [&options](const xml::Element& recipe) { return SettleRecipe(recipe, options); }};
    return xml::ReadRecipes(bytes, layout);
}

} // namespace larderwick::formats

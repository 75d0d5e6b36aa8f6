/*
 * Turns RecipeML's elements into the fields of a ForeignRecipe, which Settle makes a candidate.
 * The import itself only describes the format to xml::ReadRecipes: the element names, how to find
 * a recipe's title and how to convert one recipe. The conversion walks nested amounts, ingredient
 * divisions and steps recursively and flattens them into lines in document order.
 */
#include "Foreign.h"
#include "Formats.h"
#include "Xml.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// A quantity, a range of two ("1-2") or an amount of several parts.
QString Amount(const xml::Element& element)
{
    // An element without a name is a run of text, where the recursion ends.
    if (element.Name.isEmpty())
        return TidyBlanks(element.Text);
    QStringList parts;
    for (const xml::Element& child : element.Children)
        if (const QString part = Amount(child); !part.isEmpty())
            parts.append(part);
    // Only the parts of a range are joined by a hyphen: a range of 1 and 2 followed by the unit
    // "cups" gives "1-2 cups". Blank text between elements was dropped above, so it adds no
    // separators.
    return parts.join(element.Name == "range"_L1 ? u"-"_s : u" "_s);
}

QString IngredientLine(const xml::Element& ing)
{
    QStringList parts;
    if (const xml::Element* amount = ing.First(u"amt"))
        parts.append(Amount(*amount));
    parts.append(TidyBlanks(ing.TextOf(u"item")));
    // A missing amount or item must not leave a stray blank in the line. With all three parts the
    // result reads "2 cups onions, chopped".
    parts.removeAll(QString());
    QString line = parts.join(u' ');
    if (const QString preparation = TidyBlanks(ing.TextOf(u"prep")); !preparation.isEmpty())
        line += u", "_s + preparation;
    return line;
}

// Ingredients and divisions of them, each division's title a line of its own.
void AddIngredients(const xml::Element& list, QStringList& ingredients)
{
    for (const xml::Element& child : list.Children) {
        if (child.Name == "ing"_L1) {
            ingredients.append(IngredientLine(child));
        } else if (child.Name == "ing-div"_L1) {
            // The title goes in before the recursion so that it stands above its own ingredients;
            // the recursion passes over the title element, so it is not added twice.
            ingredients.append(child.TextOf(u"title"));
            AddIngredients(child, ingredients);
        } else if (child.Name == "note"_L1) {
            ingredients.append(child.AllText());
        }
    }
}

// Looks for steps at any depth, but not inside a step, whose whole text is one entry. Text outside
// the steps is passed over.
void AddSteps(const xml::Element& element, QStringList& steps)
{
    for (const xml::Element& child : element.Children) {
        if (child.Name == "step"_L1)
            steps.append(child.AllText());
        else if (!child.Name.isEmpty())
            AddSteps(child, steps);
    }
}

Candidate SettleRecipe(const xml::Element& element, const ImportOptions& options)
{
    ForeignRecipe recipe;
    // Not taken: description, nutrition, equipment.
    if (const xml::Element* head = element.First(u"head")) {
        recipe.Name = head->TextOf(u"title");
        if (const xml::Element* categories = head->First(u"categories"))
            for (const xml::Element* category : categories->All(u"cat"))
                recipe.Categories.append(category->AllText());
        if (const xml::Element* yield = head->First(u"yield"))
            recipe.Yield = yield->Words();
        for (const xml::Element* time : head->All(u"preptime")) {
            const QString type = time->Attribute(u"type").toLower();
            // "cook" is tested first, so a type naming both cooking and total counts as cooking
            // time; a missing or other type counts as preparation. The first time with words fills
            // a field, and later ones of that kind are ignored.
            QString& field = type.contains("cook"_L1) ? recipe.CookTime
                : type.contains("total"_L1)           ? recipe.TotalTime
                                                      : recipe.PrepTime;
            if (field.isEmpty())
                field = time->Words();
        }
        if (const xml::Element* source = head->First(u"source")) {
            QStringList items;
            for (const xml::Element* item : source->All(u"srcitem"))
                items.append(item->Words());
            // A source without items gives its own words instead.
            recipe.Source = items.isEmpty() ? source->Words() : items.join(u", "_s);
        }
    }
    if (const xml::Element* ingredients = element.First(u"ingredients"))
        AddIngredients(*ingredients, recipe.Ingredients);
    if (const xml::Element* directions = element.First(u"directions")) {
        AddSteps(*directions, recipe.Directions);
        // Directions written without any step are kept as one entry. This must come before the
        // notes are added, as they would make the list non-empty and the text would be lost.
        if (recipe.Directions.isEmpty())
            recipe.Directions.append(directions->AllText());
    }
    QStringList notes;
    for (const xml::Element* note : element.All(u"note"))
        notes.append(note->AllText());
    xml::AppendNotes(notes, recipe.Directions);
    return Settle(recipe, options);
}

} // namespace

Outcome<QList<Candidate>> ImportRecipeMl(QByteArrayView bytes, const ImportOptions& options)
{
    // The last function holds the options by reference, which works because the layout is a local
    // used within this call.
    const xml::Layout layout{
        u"RecipeML"_s,
        {u"recipeml"_s},
        u"recipe"_s,
        [](const xml::Element& recipe) {
            const xml::Element* head = recipe.First(u"head");
            return head ? head->TextOf(u"title") : QString();
        },
        [&options](const xml::Element& recipe) { return SettleRecipe(recipe, options); }};
    return xml::ReadRecipes(bytes, layout);
}

} // namespace larderwick::formats

// Writes large, deep and wide inputs for the fuzz targets of MasterCook
// (text and XML), RecipeML, KRecipes and Gourmet: many recipes, long ones,
// deep nesting, entities that multiply, long lines, documents cut short,
// eight-bit text under a Latin-1 declaration. Each holds a real recipe
// somewhere, so that the reader goes on past its first look.
#include "Seeds.h"

#include <string>

using namespace larderwick::fuzzseeds;

namespace {

// Ends with a blank line, so a recipe's title can follow directly.
const std::string Header = "                     *  Exported from  MasterCook  *\r\n\r\n";
// The dashes mark the columns: amount in 0 to 7, measure from 10, ingredient from 24.
const std::string Columns = "  Amount  Measure       Ingredient -- Preparation Method\r\n"
                            "--------  ------------  --------------------------------\r\n";
// Padded to fit Columns: "1/2" ends at column 7, "cup" starts at 10 and "flour" at 24. Changing a
// word means adjusting the spaces after it. The preparation follows " -- ".
const std::string Ingredient = "     1/2  cup           flour -- sifted\r\n";

std::string TextRecipe(const std::string& title, const std::string& ingredients,
                       const std::string& directions)
{
    // The second line of categories is indented to the column where the first one's values start,
    // so "Italian" continues the list. Source has its value in quotes on the next line and NOTES
    // on the same line, which gives the reader both layouts. Ingredients bring their own line
    // ends, directions do not.
    return Header + "                            " + title
        + "\r\n\r\nRecipe By     : Ada Crumb\r\nServing Size  : 4     Preparation Time :0:45\r\n"
          "Categories    : Main Dish                        Poultry\r\n                Italian\r\n\r\n"
        + Columns + ingredients + "\r\n" + directions
        + "\r\n\r\n                   - - - - - - - - - - - - - - - - - - - \r\n\r\nSource:\r\n  \"Farm\"\r\n"
          "NOTES : Keeps a day.\r\n\r\n";
}

std::string Mx2Recipe(int number, const std::string& inside = "")
{
    const std::string n = std::to_string(number);
    // The bytes are single eight-bit characters, as the ISO-8859-1 declaration in Mx2() says, and
    // would be malformed as UTF-8. \x93, \x94 and \x96 are control codes in strict Latin-1 but
    // quotes and a dash in Windows-1252. `inside` lands after the ingredient and before the
    // directions, so it can hold ingredients or notes.
    return "<RcpE name=\"Cr\xE8me " + n + "\" author=\"Ada\"><Serv qty=\"6\"/><PrpT elapsed=\"0:30\"/>"
        + "<CatS><CatT>Desserts</CatT></CatS><IngR name=\"cream\" unit=\"cups\" "
          "qty=\"2\"><IPrp>cold</IPrp></IngR>"
        + inside + "<DirS><DirT>Bake \x93" + n + "\x94 \x96 chill.</DirT></DirS><Note>Ahead.</Note></RcpE>\n";
}

std::string Mx2(const std::string& recipes, const std::string& subset = "")
{
    // `subset` goes inside the DOCTYPE, before its closing bracket, so it has to bring its own
    // leading space and square brackets, as in " [<!ENTITY e \"...\">]". Left empty, it declares
    // no entities.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n<!DOCTYPE mx2 SYSTEM "
           "\"mx2.dtd\""
        + subset + ">\n<mx2 source=\"MasterCook\">\n" + recipes + "</mx2>\n";
}

Shapes MasterCookShapes()
{
    // entities.mx2 stays modest: 4,000 characters, four times in each of 200 recipes, expand to
    // 3.2 million. In attributes.mx2, substr(6) cuts "<RcpE " off a finished recipe so that its
    // children and end tag complete the element opened by hand with the very long name; the
    // attributes left over become plain text. deep.mx2 and cut-short.mx2 are malformed by design,
    // with whole recipes ahead of the break.
    return {
        {"many-recipes.mxp",
         Join(
             800, [](int i) { return TextRecipe("Marsala " + std::to_string(i), Ingredient, "Dredge."); },
             "")},
        {"long-recipe.mxp",
         TextRecipe("Long", Repeat(Ingredient, 5000), Repeat("Simmer the sauce.\r\n\r\n", 5000))},
        {"gaps-in-ingredients.mxp", TextRecipe("Gaps", Repeat(Ingredient + "\r\n\r\n", 20000), "Dredge.")},
        {"long-lines.mxp",
         TextRecipe(Repeat("Marsala ", 40000), Ingredient, Repeat("Dredge the chicken. ", 30000))},
        {"headers-without-line-ends.mxp",
         Repeat("*  Exported from  MasterCook  * ", 30000) + TextRecipe("End", Ingredient, "x")},
        {"words-without-headers.mxp",
         Repeat("exported from ", 60000) + "\r\n" + TextRecipe("End", Ingredient, "x")},
        {"fields-without-values.mxp",
         TextRecipe("Fields", Ingredient, "Dredge.") + Repeat("Source:\r\n  \"", 15000)},
        {"many-recipes.mx2",
         Mx2(Join(
             1500, [](int i) { return Mx2Recipe(i); }, ""))},
        {"deep.mx2", Mx2(Mx2Recipe(0) + "<RcpE name=\"Deep\">" + Repeat("<DirS>", 100000))},
        {"wide-recipe.mx2", Mx2(Mx2Recipe(0, Repeat("<IngR name=\"salt\" qty=\"1\"/>", 25000)))},
        {"entities.mx2",
         Mx2(Join(
                 200, [](int i) { return Mx2Recipe(i, "<Note>&e;&e;&e;&e;</Note>"); }, ""),
             " [<!ENTITY e \"" + Repeat("Bake and chill. ", 250) + "\">]")},
        {"laughs.mx2",
         Mx2(Mx2Recipe(0, "<Note>&l9;</Note>"),
             " [<!ENTITY l0 \"lol\">"
                 + Join(
                     9,
                     [](int i) {
                         // Each entity is ten of the one before. With i from 0 to 8 this declares
                         // l1 to l9, so the single &l9; in the note stands for 10^9 times "lol", 3
                         // GB of text from a file of a few KB.
                         const std::string below = "&l" + std::to_string(i) + ";";
                         return "<!ENTITY l" + std::to_string(i + 1) + " \"" + Repeat(below, 10) + "\">";
                     },
                     "")
                 + "]")},
        {"cut-short.mx2",
         Mx2(Join(
                 500, [](int i) { return Mx2Recipe(i); }, ""))
             .substr(0, 100000)},
        {"attributes.mx2",
         Mx2("<RcpE name=\"" + Repeat("Cr\xE8me ", 100000) + "\"" + Repeat(" a=\"b\"", 1) + ">"
             + Mx2Recipe(1).substr(6))},
    };
}

std::string RecipeMlRecipe(int number, const std::string& ingredients = "")
{
    // `ingredients` goes in after the flour, still inside the ingredients element, so a caller may
    // add items or divisions but has to balance its own tags. The amount is a range, 2 to 3, and
    // not a single number.
    return "<recipe><head><title>Bread " + std::to_string(number)
        + "</title><categories><cat>Breads</cat></categories><yield><qty>1</qty><unit>loaf</unit></yield>"
          "<preptime type=\"cooking\"><time><qty>1</qty><timeunit>hour</timeunit></time></preptime></head>"
          "<ingredients><ing><amt><qty><range><q1>2</q1><q2>3</q2></range></qty><unit>cup</unit></amt>"
          "<item>flour</item><prep>sifted</prep></ing>"
        + ingredients + "</ingredients><directions><step>Bake &amp; cool.</step></directions></recipe>\n";
}

std::string RecipeMl(const std::string& recipes, const std::string& subset = "")
{
    // Takes `subset` as Mx2() does, here after the public and system identifiers. The text is
    // declared UTF-8, so a recipe added here must not carry the eight-bit bytes of the MasterCook
    // shapes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE recipeml PUBLIC \"-//FormatData//DTD "
           "RecipeML "
           "0.5//EN\" \"http://www.formatdata.com/recipeml/recipeml.dtd\""
        + subset + ">\n<recipeml version=\"0.5\">\n" + recipes + "</recipeml>\n";
}

Shapes RecipeMlShapes()
{
    // nested-divisions.xml closes its 250 levels and is well-formed; too-deep.xml opens 100,000
    // and closes none, after one complete recipe. &frac12; and &nbsp; are not among the five
    // entities XML predefines, and nothing in the document itself declares them. In entities.xml,
    // 3,600 characters three times in each of 200 recipes make about 2.2 million.
    return {
        {"many-recipes.xml",
         RecipeMl(Join(
             2000, [](int i) { return RecipeMlRecipe(i); }, ""))},
        {"nested-divisions.xml",
         RecipeMl(
             RecipeMlRecipe(0, Repeat("<ing-div><title>Part</title>", 250) + Repeat("</ing-div>", 250)))},
        {"too-deep.xml", RecipeMl(RecipeMlRecipe(0) + "<recipe>" + Repeat("<ing-div>", 100000))},
        {"many-steps.xml",
         RecipeMl("<recipe><head><title>Steps</title></head><directions>"
                  + Repeat("<step>Stir.</step><dirs><step>Stir again.</step></dirs>", 10000)
                  + "</directions></recipe>")},
        {"undeclared-entities.xml",
         RecipeMl(RecipeMlRecipe(0, Repeat("<ing><item>&frac12; &nbsp;</item></ing>", 10000)))},
        {"entities.xml",
         RecipeMl(Join(
                      200, [](int i) { return RecipeMlRecipe(i, "<ing><item>&e;&e;&e;</item></ing>"); }, ""),
                  " [<!ENTITY e \"" + Repeat("flour ", 600) + "\">]")},
        {"cut-short.xml",
         RecipeMl(Join(
                      500, [](int i) { return RecipeMlRecipe(i); }, ""))
             .substr(0, 150000)},
    };
}

std::string KRecipesRecipe(int number, const std::string& more = "")
{
    // `more` follows the group of toppings but stands outside it, directly in the ingredients
    // element. The instructions are one text whose line break parts the steps, not one element a
    // step.
    return "<krecipe-recipe><krecipe-description><title>Pancakes " + std::to_string(number)
        + "</title><author>Kit</author><category><cat>Breads</cat></category><yield><amount>4</amount>"
          "<type>servings</type></yield><preparation-time>00:25</preparation-time></krecipe-description>"
          "<krecipe-ingredients><ingredient><name>flour</name><amount><min>1</min><max>2</max></amount>"
          "<unit>cups</unit><prep>sifted</prep></ingredient><ingredient-group "
          "name=\"Top\"><ingredient><name>syrup"
          "</name></ingredient></ingredient-group>"
        + more
        + "</krecipe-ingredients><krecipe-instructions>Whisk.\nFry.</krecipe-instructions></"
          "krecipe-recipe>\n";
}

std::string KRecipes(const std::string& recipes)
{
    // The root declares a default namespace, so every element below belongs to it although none
    // has a prefix. A reader that compares names has to allow for that.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<krecipes version=\"2.0-beta2\" lang=\"en\" "
           "xmlns=\"http://www.krecipes.org/krecipes\">\n"
        + recipes + "</krecipes>\n";
}

Shapes KRecipesShapes()
{
    // The picture sits in a CDATA section, so its text must not contain "]]>". Its recipe has only
    // a title, and the complete recipe comes after it, so the reader must get past the whole
    // picture to reach that one.
    return {
        {"many-recipes.kreml",
         KRecipes(Join(
             1500, [](int i) { return KRecipesRecipe(i); }, ""))},
        {"big-picture.kreml",
         KRecipes("<krecipe-recipe><krecipe-description><title>Photo</title><pictures><pic format=\"JPEG\" "
                  "id=\"1\">"
                  "<![CDATA["
                  + Repeat("/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////\n", 15000)
                  + "]]></pic></pictures></krecipe-description></krecipe-recipe>" + KRecipesRecipe(1))},
        {"many-groups.kreml",
         KRecipes(
             KRecipesRecipe(0,
                            Repeat("<ingredient-group name=\"G\"><ingredient><name>salt</name></ingredient>"
                                   "</ingredient-group>",
                                   10000)))},
        {"cut-short.kreml",
         KRecipes(Join(
                      500, [](int i) { return KRecipesRecipe(i); }, ""))
             .substr(0, 200000)},
    };
}

std::string GourmetRecipe(int number, const std::string& more = "")
{
    // The number is both the id and part of the title. `more` goes in at the end of the ingredient
    // list, beside the "Paste" group and not in it. The optional ingredient has a unit and no key,
    // the grouped one a key and no unit.
    return "<recipe id=\"" + std::to_string(number) + "\"><title>Curry " + std::to_string(number)
        + "</title><cuisine>Thai</cuisine><source>Somchai</source><link>https://curry.example/</link>"
          "<yields>4 servings</yields><preptime>20 min</preptime><ingredient-list><inggroup><groupname>Paste"
          "</groupname><ingredient><amount>4</amount><item>chilies</item><key>chili</key></ingredient></"
          "inggroup>"
          "<ingredient optional=\"yes\"><amount>1</amount><unit>can</unit><item>coconut "
          "milk</item></ingredient>"
        + more
        + "</ingredient-list><instructions>Pound.\nSimmer.</instructions><modifications>Less chili."
          "</modifications></recipe>\n";
}

std::string Gourmet(const std::string& recipes)
{
    // There is no place for entity declarations here, so shapes must keep to the predefined
    // entities and numeric references, as long-instructions.grmt does.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE gourmetDoc>\n<gourmetDoc>\n" + recipes
        + "</gourmetDoc>\n";
}

Shapes GourmetShapes()
{
    // too-many-elements.grmt is wide, not deep: 150,000 empty elements side by side, which a limit
    // on nesting alone would let through. The cut in cut-short.grmt falls well before the end of
    // the 500 recipes, so the root element is left open.
    return {
        {"many-recipes.grmt",
         Gourmet(Join(
             1500, [](int i) { return GourmetRecipe(i); }, ""))},
        {"nested-groups.grmt",
         Gourmet(GourmetRecipe(
             0, Repeat("<inggroup><groupname>G</groupname>", 250) + Repeat("</inggroup>", 250)))},
        {"too-many-elements.grmt",
         Gourmet(GourmetRecipe(0) + "<recipe>" + Repeat("<x/>", 150000) + "</recipe>")},
        {"long-instructions.grmt",
         Gourmet(GourmetRecipe(0) + "<recipe><title>Long</title><instructions>"
                 + Repeat("Simmer &amp; stir &#x1F336; &#233;. ", 20000) + "</instructions></recipe>")},
        {"cut-short.grmt",
         Gourmet(Join(
                     500, [](int i) { return GourmetRecipe(i); }, ""))
             .substr(0, 200000)},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // The names are those of the formats, and one program serves all four; each pair ties a name
    // to the function that builds its inputs.
    return WriteSeeds(argc, argv,
                      {{"mastercook", MasterCookShapes},
                       {"recipeml", RecipeMlShapes},
                       {"krecipes", KRecipesShapes},
                       {"gourmet", GourmetShapes}});
}

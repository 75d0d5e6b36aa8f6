// Writes large, deep and wide inputs for the import fuzz targets, one kind
// a target: JSON-LD (references to one big node, chains, cycles, nesting,
// wide lists), saved web pages (nesting, self-closing tags, attributes,
// parse errors, many scripts) and Meal-Master text (many recipes, long
// recipes, long lines, framing left open). Each holds a real recipe
// somewhere, so that the importer goes on past its first look.
#include "Seeds.h"

#include <string>

using namespace larderwick::fuzzseeds;

namespace {

// A bare member with no braces or comma, so whoever uses it opens the object before it and starts
// the next member with a comma, as in "{" + Context + ",...".
const std::string Context = R"("@context":"https://schema.org")";

// Adds the two quotes and escapes nothing. The text must already be valid inside a JSON string:
// long-escaped-strings.json relies on its backslash sequences passing through untouched, and a
// bare quote in the text would end the string early.
std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// A small real recipe as a page gives it.
std::string SmallRecipe(int number = 0)
{
    // The number goes into both the name and the step, so recipes of one file differ: 7 gives
    // "Plum Jam 7" and "Boil 7.".
    const std::string n = std::to_string(number);
    return "{" + Context + R"(,"@type":"Recipe","name":"Plum Jam )" + n
        + R"(","recipeIngredient":["2 lb plums","1 c sugar"],"recipeInstructions":[{"@type":"HowToStep","text":"Boil )"
        + n + R"(."}],"recipeCategory":"Dessert"})";
}

Shapes JsonShapes()
{
    // 46 characters 4,500 times, 207,000 bytes. The shared node holds it twice, as name and as
    // text, and is referred to 12,001 times (10,000 ingredients, 2,000 steps, one author), so a
    // reader that copied the node at each reference would need about 5 GB.
    const std::string bigText = Repeat("Stir the plums and the sugar over a low heat. ", 4500);
    // A chain of steps, each naming the next: #n0 -> #n1 -> ... -> the last.
    const int chain = 8000;
    // The JSON itself stays shallow, since the nodes lie side by side in @graph; the depth of
    // 8,000 appears only when references are followed. The last node, #n7999, holds the plain
    // string "Done." because a reference to #n8000 would lead nowhere.
    const std::string chainNodes = Join(chain, [&](int i) {
        return R"({"@id":"#n)" + std::to_string(i)
            + R"(","@type":"HowToSection","name":"S","itemListElement":[)"
            + (i + 1 < chain ? R"({"@id":"#n)" + std::to_string(i + 1) + R"("})" : std::string(R"("Done.")"))
            + "]}";
    });
    // Each level names the one below twice: 2^40 steps from a few KB.
    const int levels = 40;
    // Level 0 is the only one with text; level i lists #d(i-1) twice. Entered at #d39, a full
    // expansion reaches the leaf 2^39 times and visits 2^40 - 1 nodes in all.
    const std::string doubling = Join(levels, [](int i) {
        const std::string below = i == 0 ? std::string(R"("text":"Stir.")")
                                         : R"("itemListElement":[{"@id":"#d)" + std::to_string(i - 1)
                + R"("},{"@id":"#d)" + std::to_string(i - 1) + R"("}])";
        // Ids count up from the leaf, so the recipe has to refer to levels - 1, the top. Entering
        // at a lower id would halve the work for each level skipped.
        return R"({"@id":"#d)" + std::to_string(i) + R"(","@type":"HowToSection",)" + below + "}";
    });
    // Where a shape nests, the opening and the closing Repeat take the same count, which keeps the
    // document well-formed; change both together. Each round of the deep-sections shapes opens an
    // array and an object, so 490 rounds and the recipe itself make 981 levels, and 5,000 rounds
    // make 10,001. In the cycle shape #a lists itself as well as #b, and #b leads back to both #a
    // and the recipe, so a reader meets loops of different lengths.
    return {
        // One recipe refers 10,000 times to one node of 200 KB.
        {"graph-shared-big-node.json",
         "{" + Context + R"(,"@graph":[{"@type":"Recipe","@id":"#r","name":"Stew","recipeIngredient":[)"
             + Join(10000, [](int) { return std::string(R"({"@id":"#big"})"); })
             + R"(],"recipeInstructions":[)"
             + Join(2000, [](int) { return std::string(R"({"@id":"#big"})"); })
             + R"(],"author":{"@id":"#big"}},{"@id":"#big","@type":"HowToStep","name":)" + Quoted(bigText)
             + R"(,"text":)" + Quoted(bigText) + "}]}"},
        {"graph-reference-chain.json",
         "{" + Context
             + R"(,"@graph":[{"@type":"Recipe","name":"Chain","recipeInstructions":[{"@id":"#n0"}]},)"
             + chainNodes + "]}"},
        {"graph-doubling-references.json",
         "{" + Context + R"(,"@graph":[{"@type":"Recipe","name":"Doubling","recipeInstructions":[{"@id":"#d)"
             + std::to_string(levels - 1) + R"("}]},)" + doubling + "]}"},
        {"graph-cycles.json",
         "{" + Context
             + R"(,"@graph":[{"@type":"Recipe","@id":"#r","name":"Cycle","author":{"@id":"#r"},"recipeInstructions":[{"@id":"#a"}],"recipeIngredient":[{"@id":"#b"}]},)"
               R"({"@id":"#a","@type":"HowToSection","itemListElement":[{"@id":"#b"},{"@id":"#a"}]},)"
               R"({"@id":"#b","@type":"HowToSection","itemListElement":[{"@id":"#a"},{"@id":"#r"}]}]})"},
        {"deep-arrays.json",
         "{" + Context + R"(,"@type":"Recipe","name":"Deep","recipeIngredient":)" + Repeat("[", 100000)
             + Repeat("]", 100000) + "}"},
        {"deep-objects.json", Repeat(R"({"mainEntity":)", 40000) + SmallRecipe() + Repeat("}", 40000)},
        // Just inside and just past a parser's usual nesting limits.
        {"deep-sections-1000.json",
         "{" + Context + R"(,"@type":"Recipe","name":"Sections","recipeInstructions":)"
             + Repeat(R"([{"@type":"HowToSection","name":"S","itemListElement":)", 490) + R"("Stir.")"
             + Repeat("}]", 490) + "}"},
        {"deep-sections-5000.json",
         "{" + Context + R"(,"@type":"Recipe","name":"Sections","recipeInstructions":)"
             + Repeat(R"([{"@type":"HowToSection","name":"S","itemListElement":)", 5000) + R"("Stir.")"
             + Repeat("}]", 5000) + "}"},
        {"wide-ingredients.json",
         "{" + Context + R"(,"@type":"Recipe","name":"Wide","recipeIngredient":[)"
             + Join(15000, [](int i) { return Quoted(std::to_string(i) + " g flour"); })
             + R"(],"recipeInstructions":[)"
             + Join(4000, [](int) { return std::string(R"({"@type":"HowToStep","text":"Stir."})"); }) + "]}"},
        {"long-escaped-strings.json",
         "{" + Context + R"(,"@type":"Recipe","name":)"
             + Quoted(Repeat(R"(\u00e9\ud83e\udd67\ud83e\"\\)", 4000)) + R"(,"recipeIngredient":[)"
             + Quoted(Repeat(R"(1 \u2153 cup\r\n\u0000)", 8000)) + R"(],"recipeInstructions":)"
             + Quoted(Repeat("Stir &amp; <b>boil</b><br><p>x</p>", 4000)) + "}"},
        {"many-recipes.json", "[" + Join(300, SmallRecipe) + "]"},
        {"many-recipes-graph.json", "{" + Context + R"(,"@graph":[)" + Join(300, SmallRecipe) + "]}"},
        {"own-export-many.json",
         "["
             + Join(
                 300,
                 [](int i) {
                     // One number for the outer name, the name in the record and the file name, so
                     // that the three agree: "Toast 7" goes with "Toast 7.bre".
                     const std::string n = std::to_string(i);
                     // In a raw literal \n and \r stay a backslash and a letter, so they are JSON
                     // escapes that the reader has to decode. Outside a raw literal they would
                     // become real control characters, which JSON does not allow inside a string.
                     return "{" + Context + R"(,"@type":"Recipe","name":"Toast )" + n
                         + R"(","larderwick:record":{"name":"Toast )" + n
                         + R"(","ingredients":"1 slice bread\n","directions":"Toast it.\r","typeOfDish":"Breads","fileName":"Toast )"
                         + n + R"(.bre"}})";
                 })
             + "]"},
        {"wide-types-and-keywords.json",
         "{" + Context + R"(,"@type":[)" + Join(10000, [](int) { return std::string(R"("Thing")"); })
             + R"(,"Recipe"],"name":"Types","keywords":)" + Quoted(Repeat("dessert, ", 20000))
             + R"(,"recipeYield":[)" + Join(5000, [](int) { return std::string(R"("2")"); })
             + R"(],"totalTime":"P99999999DT99999999H99999999M"})"},
    };
}

std::string Page(const std::string& head, const std::string& body)
{
    // Both parts go in as they are. What a caller passes as head comes before all of the body, so
    // the choice of argument decides whether the recipe is met before or after the costly markup.
    return "<!doctype html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body
        + "</body></html>";
}

std::string Script(const std::string& json)
{
    // The JSON is not escaped, so it must not contain a closing script tag: HTML ends the element
    // at the first one, even inside a JSON string.
    return "<script type=\"application/ld+json\">" + json + "</script>";
}

Shapes HtmlShapes()
{
    // Shared by the shapes that put the recipe in the head. Those that pass an empty head put it
    // in the body behind the markup, and there a reader has to get through, say, 100,000 divs to
    // find it.
    const std::string recipe = Script(SmallRecipe());
    // Many shapes leave elements open on purpose: deep-divs.html closes 1,000 of its 100,000. In
    // end-tags-against-a-depth-count.html the stray </p> closes no div, as HTML makes an empty
    // paragraph of it; a count that adds one for <div> and takes one off for </p> stays level
    // while the true depth grows to 50,000. "<!-->" is a complete empty comment, so the divs after
    // it are real, while the lone "<!--" of the next shape swallows everything to the end.
    return {
        // "<div/>" opens a div: the slash means nothing on a non-void element.
        {"self-closing-divs.html", Page(recipe, Repeat("<div/>", 100000))},
        {"self-closing-divs-before.html", Page("", Repeat("<div/>", 100000) + recipe)},
        {"deep-divs.html", Page("", Repeat("<div>", 100000) + recipe + Repeat("</div>", 1000))},
        {"deep-inline.html", Page(recipe, Repeat("<span><b><i><a href=x>", 25000))},
        {"deep-tables.html", Page(recipe, Repeat("<table><tr><td>", 30000))},
        {"deep-foreign.html", Page(recipe, Repeat("<svg><foreignObject><math><mi>", 15000))},
        {"misnested-formatting.html", Page(recipe, Repeat("<b><p>x</b>y", 20000))},
        {"unclosed-formatting.html", Page(recipe, Repeat("<b><i><u>", 30000) + Repeat("<p>x", 20000))},
        {"stray-end-tags.html", Page(recipe, Repeat("</div>", 100000))},
        {"end-tags-against-a-depth-count.html", Page("", Repeat("<div><br></p>", 50000) + recipe)},
        {"comment-openers.html", Page(recipe, Repeat("<!-->", 100000) + Repeat("<div>", 20000))},
        {"comment-open-to-the-end.html", Page(recipe, "<!--" + Repeat("<div>", 100000))},
        {"many-attributes.html",
         Page(recipe,
              "<div"
                  + Join(
                      100000, [](int i) { return " a" + std::to_string(i); }, "")
                  + ">x</div>")},
        {"repeated-attribute.html", Page(recipe, "<p" + Repeat(" x", 100000) + ">x</p>")},
        {"attributes-on-many-tags.html",
         Page(recipe,
              Repeat("<i"
                         + Join(
                             200, [](int i) { return " b" + std::to_string(i) + "=\"v\""; }, "")
                         + ">",
                     150))},
        {"many-scripts.html",
         Page(Join(
                  300, [](int i) { return Script(SmallRecipe(i)); }, "\n"),
              "")},
        {"big-script.html",
         Page("<link rel=\"canonical\" href=\"https://x.example/jam\">"
                  + Script(
                      "{" + Context + R"(,"@type":"Recipe","name":"Jam","recipeIngredient":[)"
                      + Join(10000, [](int i) { return Quoted(std::to_string(i) + " plums &amp; sugar"); })
                      + "]}"),
              "")},
        {"script-in-cdata-and-comments.html",
         Page(Script("//<![CDATA[\n<!--" + SmallRecipe() + "-->\n//]]>")
                  + Repeat("<script>//<![CDATA[\n", 20000),
              "")},
        {"entities.html",
         Page(Script(R"({"@type":"Recipe","name":")" + Repeat("&amp;&#x1F967;&nbsp;&notanentity;&#0;", 5000)
                     + R"(","recipeInstructions":")" + Repeat("<p>Boil &lt;b&gt;</p>", 5000) + R"("})"),
              Repeat("&amp;&notin;&#x110000;", 8000))},
        {"text-heavy-body.html", Page(recipe, Repeat("<p>Stir the plums. <br>Boil them.</p>\n", 6000))},
    };
}

std::string MealMaster(const std::string& title, const std::string& ingredients,
                       const std::string& directions, bool ended = true)
{
    // Ingredients must end with their own line end, so that the one added here makes the blank
    // line before the directions; directions come without one. With `ended` false the closing
    // MMMMM line is left out and whatever follows runs straight on.
    return "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + title
        + "\r\n Categories: Desserts\r\n      Yield: 2 jars\r\n\r\n" + ingredients + "\r\n" + directions
        + "\r\n" + (ended ? "MMMMM\r\n\r\n" : "");
}

// Two ingredients side by side on one line. The second line is indented to where "Plums" starts,
// which makes "-ripe" a continuation of the left column and not of the sugar.
const std::string Ingredients =
    "      2 lb Plums                              1 c  Sugar\r\n           -ripe\r\n";

Shapes MealMasterShapes()
{
    // In one-without-its-end.mmf the second recipe is open and 300 complete ones follow, so a
    // reader that looks for the end of the open one meets other recipes first. The literals of
    // eight-bit-text.mmf are split because a hex escape takes in every hex digit after it: "\x93"
    // joined to "Boil" would read the B as part of the number.
    return {
        {"many-recipes.mmf",
         Join(
             300, [](int i) { return MealMaster("Jam " + std::to_string(i), Ingredients, "  Boil."); }, "")},
        {"long-recipe.mmf",
         MealMaster("Jam", Repeat(Ingredients, 3000), Repeat("  Boil the plums.\r\n", 3000))},
        {"many-sections.mmf",
         MealMaster("Jam", Repeat("MMMMM-----FRUIT-----\r\n" + Ingredients, 4000), "  Boil.")},
        {"long-line.mmf", MealMaster(Repeat("Jam ", 50000), Ingredients, Repeat("Boil the plums. ", 30000))},
        {"start-lines-without-ends.mmf",
         Repeat("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: Jam\r\n", 8000)},
        {"one-without-its-end.mmf",
         MealMaster("Jam", Ingredients, "  Boil.") + MealMaster("Open", Ingredients, "  Boil.", false)
             + Join(
                 300, [](int i) { return MealMaster("After " + std::to_string(i), Ingredients, "  Boil."); },
                 "")},
        {"line-feeds.mmf", MealMaster("Jam", Ingredients, Repeat("\n", 600000))},
        {"dashes-framing.mmf",
         Join(
             300,
             [](int i) {
                 // Written out here because MealMaster() frames with MMMMM and ends lines with
                 // \r\n, while this kind has dashes and bare line feeds. The section line starts
                 // with the same five dashes that end the recipe, so only the rest of the line
                 // tells the two apart.
                 return "---------- Recipe via Meal-Master (tm) v8.02\n      Title: Jam " + std::to_string(i)
                     + "\n Categories: Desserts\n   Servings: 4\n\n-----FRUIT-----\n"
                     + Repeat("    1/2 ts Salt\n", 5) + "\n  Boil.\n-----\n";
             },
             "")},
        {"eight-bit-text.mmf",
         MealMaster("Cr\xE8"
                    "me br\xFB"
                    "l\xE9"
                    "e \x80\x81\x8D\x9D",
                    Repeat("      1 c  Cr\xE8"
                           "me\x1A\r\n",
                           10000),
                    "  \x93"
                    "Boil\x94.")},
    };
}

std::string RezKonv(const std::string& title, const std::string& ingredients, bool ended = true)
{
    // The start line, the section line in long-source.rk and the end line all begin with five
    // equals signs; the end line has nothing after them. Without it the next start line follows
    // directly on the directions.
    return "=========== REZKONV-Rezept - RezkonvSuite v1.4\r\n\r\n     Titel: " + title
        + "\r\nKategorien: Kuchen\r\n     Menge: 1 Blech\r\n\r\n" + ingredients + "\r\nBacken.\r\n"
        + (ended ? "=====\r\n\r\n" : "");
}

// One ingredient a line here, with its continuation indented under the name.
const std::string RezKonvIngredients = "    250 g          Mehl\r\n                   -fein\r\n";

Shapes RezKonvShapes()
{
    // The high bytes in dos-text.rk do not form valid UTF-8, so a reader has to settle on an
    // eight-bit encoding for the file.
    return {
        {"many-recipes.rk",
         Join(
             300, [](int i) { return RezKonv("Kuchen " + std::to_string(i), RezKonvIngredients); }, "")},
        {"long-recipe.rk", RezKonv("Kuchen", Repeat(RezKonvIngredients, 5000))},
        {"long-source.rk",
         RezKonv("Kuchen",
                 RezKonvIngredients + "=====QUELLE=====\r\n" + Repeat("  -- Erfasst *RK*\r\n", 20000))},
        {"starts-without-ends.rk", Repeat(RezKonv("Kuchen", RezKonvIngredients, false), 5000)},
        {"dos-text.rk", RezKonv("K\x84se \xC9\xCD\xCD\xBB", Repeat("    250 g          M\x94hre\r\n", 8000))},
    };
}

std::string NowYoureCooking(const std::string& title, const std::string& body, bool ended = true)
{
    // The title and the category carry no label; only their place between blank lines tells what
    // they are. A body should therefore begin with its ingredients, and it ends with a line end so
    // that a blank line comes before the closing mark.
    return "@@@@@ Now You're Cooking! Export Format\r\n\r\n" + title + "\r\n\r\ndesserts\r\n\r\n" + body
        + (ended ? "\r\n** Exported from Now You're Cooking! v5.91 **\r\n\r\n" : "");
}

Shapes NowYoureCookingShapes()
{
    // Blocks parted by blank lines: ingredients, directions, yield. long-line.txt does without
    // this body and runs 20,000 ingredients of 16 characters together into a single line of
    // 320,000.
    const std::string body = "  1  cup  sugar\r\n\r\nStir.\r\n\r\nYield: 2 jars\r\n";
    return {
        {"many-recipes.txt",
         Join(
             300, [&](int i) { return NowYoureCooking("Jam " + std::to_string(i), body); }, "")},
        {"many-blocks.txt", NowYoureCooking("Jam", Repeat("Stir the plums.\r\n\r\n", 20000))},
        {"long-line.txt", NowYoureCooking(Repeat("Jam ", 50000), Repeat("  1  cup  sugar ", 20000))},
        {"heads-without-ends.txt", Repeat(NowYoureCooking("Jam", body, false), 5000)},
        {"blank-lines.txt", NowYoureCooking("Jam", Repeat("\r\n", 500000))},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // The functions are handed over uncalled, so main builds no input itself. A new set of shapes
    // is reached only once it has a pair in this table.
    return WriteSeeds(argc, argv,
                      {{"json", JsonShapes},
                       {"html", HtmlShapes},
                       {"mealmaster", MealMasterShapes},
                       {"rezkonv", RezKonvShapes},
                       {"nowyourecooking", NowYoureCookingShapes}});
}

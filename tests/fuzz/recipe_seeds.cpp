// Writes large recipe files for the recipe reading fuzz target: long items,
// many line breaks inside items, lone CRs, every byte value, and far more
// lines than the four items.
#include "Seeds.h"

using namespace larderwick::fuzzseeds;

namespace {

std::string Recipe(const std::string& name, const std::string& ingredients, const std::string& directions,
                   const std::string& type = "Dessert")
{
    return name + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n";
}

Shapes RecipeShapes()
{
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);
    return {
        {"long-items",
         Recipe(Repeat("Apple Pie ", 20000), Repeat("1 apple, ", 30000), Repeat("Bake it. ", 30000))},
        {"line-feeds-in-directions", Recipe("Apple Pie", "Apples", Repeat("\n", 900000))},
        {"line-breaks-in-every-item",
         Recipe(Repeat("A\n", 50000), Repeat("1 apple\n", 40000), Repeat("Stir.\n", 40000), "Dessert")},
        {"lone-crs", Recipe("Apple Pie", Repeat("1 apple\r", 60000), Repeat("\r", 300000))},
        {"cr-before-crlf", Repeat("Apple Pie\r\r\n", 40000)},
        {"every-byte-many-times",
         Recipe(Repeat(everyByte, 400), Repeat(everyByte, 400), Repeat(everyByte, 400))},
        {"many-lines", Repeat("Apple Pie\r\n", 80000)},
        {"empty-lines-after-the-four", Recipe("Apple Pie", "Apples", "Bake.") + Repeat("\r\n", 300000)},
        {"unix-editor-long", Repeat("Apple Pie\n", 60000)},
    };
}

} // namespace

int main(int argc, char** argv)
{
    return WriteSeeds(argc, argv, {{"recipe", RecipeShapes}});
}

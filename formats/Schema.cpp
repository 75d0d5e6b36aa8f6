/*
 * Compares a type as written with a schema.org name, bare or after one of the prefixes listed.
 */
#include "Schema.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

bool IsSchemaType(QStringView type, QLatin1StringView name)
{
    // Comparing sizes first keeps "FullRecipe" from passing as "Recipe" on its ending alone.
    for (const QLatin1StringView prefix :
         {""_L1, "schema:"_L1, "http://schema.org/"_L1, "https://schema.org/"_L1})
        if (type.size() == prefix.size() + name.size() && type.startsWith(prefix, Qt::CaseInsensitive)
            && type.endsWith(name, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace larderwick::formats

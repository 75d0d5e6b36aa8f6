#pragma once

#include <QLatin1StringView>
#include <QStringView>

// schema.org's names as sources write them.
namespace larderwick::formats {

// Whether a type as written ("Recipe", "schema:Recipe",
// "https://schema.org/Recipe") is schema.org's type `name`, letter case
// ignored.
bool IsSchemaType(QStringView type, QLatin1StringView name);

} // namespace larderwick::formats

#include "Formats.h"
#include "MealMasterText.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// A head line: five or more "=" and the program's name,
// "=========== REZKONV-Rezept - RezkonvSuite v1.4".
std::optional<char> RezKonvFraming(const QString& line)
{
    if (!line.startsWith("====="_L1) || !line.contains("rezkonv"_L1, Qt::CaseInsensitive))
        return std::nullopt;
    return '=';
}

constexpr text::HeadField RezKonvFields[] = {
    {"Titel:"_L1, text::HeadItem::Title},
    {"Kategorien:"_L1, text::HeadItem::Categories},
    {"Menge:"_L1, text::HeadItem::Yield},
};
// German units are written out ("Essl.", "Bund", "Prise") in ten columns;
// some files keep Meal-Master's two.
constexpr qsizetype RezKonvUnitWidths[] = {10, 2};

constexpr text::FramedDialect RezKonv{
    "RezKonv"_L1,
    &RezKonvFraming,
    RezKonvFields,
    RezKonvUnitWidths,
    false,
    "QUELLE"_L1,
    "The file holds no RezKonv recipe: no line starts a recipe the way \"========== REZKONV-Rezept\" "
    "does."_L1,
};

} // namespace

Outcome<QList<Candidate>> ImportRezKonv(QByteArrayView bytes, const ImportOptions& options)
{
    return text::ImportFramed(bytes, options, RezKonv);
}

} // namespace larderwick::formats

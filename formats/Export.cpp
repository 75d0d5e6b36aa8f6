#include "Formats.h"
#include "Pieces.h"

namespace larderwick::formats {

ExportFraming FramingOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Json:
        return {"[\n", ",\n", "\n]\n", "]\n"};
    case ExportFormat::MealMaster:
        return {};
    case ExportFormat::Markdown:
        return {{}, "\n", {}, {}};
    }
    Q_UNREACHABLE();
}

Outcome<QByteArray> ExportRecipe(ExportFormat format, const ExportItem& item)
{
    switch (format) {
    case ExportFormat::Json:
        return JsonRecipe(item);
    case ExportFormat::MealMaster:
        return MealMasterRecipe(item);
    case ExportFormat::Markdown:
        return MarkdownRecipe(item);
    }
    Q_UNREACHABLE();
}

} // namespace larderwick::formats

#include "Archive.h"
#include "Formats.h"
#include "Pieces.h"

#include <QSet>

#include <vector>

using namespace Qt::StringLiterals;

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
    case ExportFormat::Paprika:
    case ExportFormat::Cooklang:
        return {};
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
    case ExportFormat::Paprika:
        return PaprikaRecipe(item);
    case ExportFormat::Cooklang:
        return CooklangRecipe(item);
    }
    Q_UNREACHABLE();
}

bool IsArchive(ExportFormat format)
{
    return format == ExportFormat::Paprika || format == ExportFormat::Cooklang;
}

Outcome<QByteArray> ExportArchive(ExportFormat format, const QList<ExportItem>& items)
{
    const QString extension = format == ExportFormat::Paprika ? u".paprikarecipe"_s : u".cook"_s;
    QList<ArchiveMember> members(items.size());
    constexpr qsizetype Batch = 256;
    ForEachBatch((items.size() + Batch - 1) / Batch, [&] {
        return [&](qsizetype b) {
            for (qsizetype i = b * Batch; i < std::min(items.size(), (b + 1) * Batch); ++i)
                members[i].Bytes = ExportRecipe(format, items[i]).Value();
        };
    });
    // A member is named after the recipe's file, without the dish type's
    // extension; two files of one name under two dish types, or names that
    // differ only in letter case (one file when unpacked on such a file
    // system), are told apart by a number.
    QSet<QString> taken;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString stem = items[i].FileName.isEmpty() ? items[i].Record.RecipeName : items[i].FileName;
        if (const qsizetype dot = stem.lastIndexOf(u'.'); dot > 0)
            stem.truncate(dot);
        if (stem.isEmpty())
            stem = u"Untitled"_s;
        QString name = stem + extension;
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = u"%1 (%2)%3"_s.arg(stem).arg(n).arg(extension);
        taken.insert(name.toCaseFolded());
        members[i].Name = name;
    }
    return WriteZip(members);
}

} // namespace larderwick::formats

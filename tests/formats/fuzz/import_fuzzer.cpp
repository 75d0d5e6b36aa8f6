// Reads arbitrary bytes with one importer, LARDERWICK_FUZZ_READER (one
// target a reader, so that each gets the whole of its fuzzing time and its
// own dictionary). Whatever comes out must be storable: every item in
// Windows-1252, a file name the store takes, through this program's own
// JSON export the same records again, and through its Paprika and Cooklang
// exports the same names, lines and dish types.
#include "Foreign.h"
#include "Formats.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace larderwick;
using namespace larderwick::formats;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckCandidates(const Outcome<QList<Candidate>>& imported)
{
    if (!imported) {
        Check(!imported.Reason().isEmpty(), "a refusal gives its reason");
        return;
    }
    Check(std::any_of(imported.Value().begin(), imported.Value().end(),
                      [](const Candidate& candidate) { return candidate.Refusal.isEmpty(); }),
          "an import gives a whole recipe or a reason");
    QList<ExportItem> items;
    for (const Candidate& candidate : imported.Value()) {
        if (!candidate.Refusal.isEmpty()) {
            Check(!candidate.Type && candidate.FileName.isEmpty(), "a refused recipe is not to be saved");
            continue;
        }
        const RecipeRecord& record = candidate.Record;
        QByteArray bytes;
        for (const RecipeItem& item : RecipeItems)
            Check(!Windows1252::Encode(record.*item.Field, bytes).has_value(), "every item is storable");
        if (!candidate.Type) {
            Check(candidate.FileName.isEmpty(), "no file name without a dish type");
            continue;
        }
        // A name this program's own export kept comes back as the folder
        // listed it; any other is one a user could have typed.
        Check((candidate.ExactName ? FileNames::CheckListedName(candidate.FileName)
                                   : FileNames::CheckFileName(candidate.FileName))
                  .Ok(),
              "the file name is one the store takes");
        items.append({candidate.Type, record, candidate.FileName});
    }
    if (items.isEmpty())
        return;
    const Outcome<QList<Candidate>> again = ImportJson(ExportJson(items));
    Check(again.Ok() && again.Value().size() == items.size(), "the own export reads back");
    for (qsizetype i = 0; i < items.size(); ++i) {
        Check(again.Value()[i].Record == items[i].Record, "the own export gives the same record");
        Check(again.Value()[i].FileName == items[i].FileName, "the own export gives the same file name");
    }
    // The first recipes alone: an archive of thousands would take longer
    // than an input may.
    for (const ExportItem& item : items.first(std::min<qsizetype>(items.size(), 64))) {
        // What a format that tidies its lines gives back.
        Notes notes;
        const RecipeRecord tidied{MendRecipeName(TidiedLines(item.Record.RecipeName).join(u' '), notes),
                                  TidiedLines(item.Record.Ingredients).join(u'\n'),
                                  TidiedLines(item.Record.Directions).join(u'\n'),
                                  QString(item.Type->DisplayName)};
        ImportOptions named;
        named.SourceName = item.FileName;
        for (const auto& [format, read] : {std::pair{ExportFormat::Paprika, &ImportPaprika},
                                           std::pair{ExportFormat::Cooklang, &ImportCooklang}}) {
            const Outcome<QList<Candidate>> back = read(ExportRecipe(format, item).Value(), named);
            Check(back.Ok() && back.Value().size() == 1, "an app format's export reads back");
            Check(back.Value().first().Record == tidied, "an app format's export gives the same recipe");
            Check(back.Value().first().Type == item.Type, "an app format's export gives the same dish type");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckCandidates(LARDERWICK_FUZZ_READER(bytes));
    return 0;
}

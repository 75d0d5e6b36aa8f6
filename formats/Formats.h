#pragma once

#include "DishTypes.h"
#include "FileNames.h"
#include "Outcome.h"
#include "RecipeFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>
#include <string_view>

// Other formats a recipe comes from or goes to: schema.org Recipe JSON-LD
// (also inside saved web pages), Meal-Master text and Markdown. Bytes in,
// bytes out; nothing here touches the file system. formats/README.md gives
// the rules by which a foreign recipe becomes a recipe file.
namespace larderwick::formats {

// One recipe file to export: its dish type row (never null), its four
// items and its file name in the recipe folder.
struct ExportItem {
    const DishType* Type = nullptr;
    RecipeRecord Record;
    QString FileName;
};

// What a note tells of: a change made to the recipe, or where its dish type
// came from (or what it became), which a window showing the type in a box of
// its own need not repeat.
enum class NoteKind { Change, DishType };

struct Note {
    NoteKind Kind = NoteKind::Change;
    QString Text;
    friend bool operator==(const Note&, const Note&) = default;
};

// The notes' texts, in order.
QStringList NoteTexts(const QList<Note>& notes);

// One recipe found in a source, ready to be saved. Record.TypeOfDish is the
// display name of Type; both are empty/null when no dish type could be told,
// and FileName is then empty too (the caller asks for one of the eight).
// Notes say, one a sentence, every change made on the way and where the dish
// type came from; a recipe of this program's own export comes back with none.
// A recipe the source holds but not whole has its Refusal said: it is never
// to be saved, and only Record.RecipeName, for naming it, is filled in.
struct Candidate {
    RecipeRecord Record;
    const DishType* Type = nullptr;
    QString FileName;
    // FileName is a name as the folder listed it, which an export of this
    // program's kept: it is saved back exactly (WriteRecipeAsListed).
    bool ExactName = false;
    QList<Note> Notes;
    QString Refusal;
};

struct ImportOptions {
    // Given by the user; it takes the place of whatever the source says.
    const DishType* Type = nullptr;
};

// The largest source an import reads. A recipe page with its scripts and
// styles inlined is a few MiB at most; this keeps a mistaken drop of a video
// or a disk image from taking the memory of a parse.
inline constexpr qsizetype MaxImportBytes = qsizetype(16) << 20;

// The row named by its display name or its extension, letter case ignored:
// "Side Dish", "side dish", "sid", "SID". Nothing is trimmed.
const DishType* FindDishType(QStringView nameOrExtension);

// schema.org Recipe JSON-LD, UTF-8: an array with one Recipe per item. Each
// also carries the four items and the file name unchanged under
// "larderwick:record", so the import gives them back byte for byte.
QByteArray ExportJson(const QList<ExportItem>& items);

// Meal-Master text, one recipe after the other, in Windows-1252 (the code
// page of the recipe files, so it cannot fail for a record read from one;
// anything else is refused with the character named).
Outcome<QByteArray> ExportMealMaster(const QList<ExportItem>& items);

// One Markdown document, UTF-8: a heading a recipe, its dish type, the
// ingredients as a list and the directions as numbered steps.
QByteArray ExportMarkdown(const QList<ExportItem>& items);

// The formats an export writes.
enum class ExportFormat { Json, MealMaster, Markdown };

// An export made a recipe at a time, to be written as it is made: what
// comes before the first recipe, between two, and after the last, or after
// none when there is none. Joined so, with each recipe's ExportRecipe, they
// are the bytes ExportJson and the others give.
struct ExportFraming {
    QByteArrayView Head;
    QByteArrayView Separator;
    QByteArrayView Tail;
    QByteArrayView EmptyTail;
};
ExportFraming FramingOf(ExportFormat format);

// One recipe's text in the format, or why the format cannot hold it (only
// Meal-Master refuses, a character outside Windows-1252). Any thread may
// call it.
Outcome<QByteArray> ExportRecipe(ExportFormat format, const ExportItem& item);

// Each gives every recipe in the source, in source order, or why there is
// none: not text, too large, malformed, or holding no recipe whole.
Outcome<QList<Candidate>> ImportJson(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportHtml(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportMealMaster(QByteArrayView bytes, const ImportOptions& options = {});
// RezKonv, the German program's Meal-Master text ("=====" framing, Titel,
// Kategorien, Menge), and the text export of Now You're Cooking!.
Outcome<QList<Candidate>> ImportRezKonv(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportNowYoureCooking(QByteArrayView bytes, const ImportOptions& options = {});
// MasterCook's text export (.mxp) and its XML (.mx2), told apart by content.
Outcome<QList<Candidate>> ImportMasterCook(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportRecipeMl(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportKRecipes(QByteArrayView bytes, const ImportOptions& options = {});
Outcome<QList<Candidate>> ImportGourmet(QByteArrayView bytes, const ImportOptions& options = {});

// Every format a recipe comes from or goes to, once: its name on the command
// line, one line for export's usage (empty when export does not write it),
// the file name extensions it is known by (in small letters), the reader an
// import uses and the writer an export uses. A null reader is a format only
// written; a null writer beside a summary is one the command line makes
// itself (pdf, through printing).
struct Format {
    std::string_view Name;
    std::string_view ExportSummary;
    std::span<const std::string_view> Extensions;
    Outcome<QList<Candidate>> (*Read)(QByteArrayView bytes, const ImportOptions& options);
    std::optional<ExportFormat> Writer;
};
std::span<const Format> Formats();

// The format named so on the command line, or null.
const Format* FindFormat(QByteArrayView name);

// The format with a reader a file name's extension names, any letter case,
// or null.
const Format* ReadableByName(QStringView fileName);

// Chooses the importer by the file name's extension, as ReadableByName
// does, and by the content when the extension says nothing.
Outcome<QList<Candidate>> Import(QByteArrayView bytes, QStringView fileName,
                                 const ImportOptions& options = {});

} // namespace larderwick::formats

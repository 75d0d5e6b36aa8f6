/*
 * Lays recipes out as one text document and hands it to the printing toolkit, either to get PDF
 * bytes back or to print it. The print command parses its arguments, lists the recipe files of the
 * working directory, resolves each name to a record, and only then builds the document. Both
 * routes share the layout and the job title, so a PDF and a printout of the same recipes have the
 * same content. Both also need a PaperSession created before the document, since layout depends on
 * the Qt application it provides.
 */
#include "Paper.h"

#include "Arguments.h"
#include "Folding.h"
#include "Recipes.h"
#include "toolkit/Printing.h"

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

const char* const PrintUsage =
    "Usage: larderwick print NAME...\n"
    "Prints the whole of each recipe on the default printer, each from a new\n"
    "page. NAME is a file name (\"Apple Pie.des\") or a recipe name (\"Apple Pie\"),\n"
    "letter case and accents ignored when no name matches exactly.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this help and exit\n";
const char* const HelpPointer = "Try \"larderwick print --help\" for more information.\n";

// Writes the encoded bytes by their count rather than as a C string, so a null character inside a
// recipe name does not cut the line short.
void PrintLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void Error(std::FILE* err, const QString& text)
{
    PrintLine(err, "larderwick: "_L1 + text);
}

// Laying out text needs fonts, and fonts the GUI application; on the
// offscreen platform it needs no display.
class PaperSession {
public:
    PaperSession()
    {
        // Qt allows one application object per process, so one that already exists is used and
        // left alone.
        if (!QCoreApplication::instance())
            application_.emplace(argc_, argv_);
    }

private:
    // QGuiApplication keeps references to argc and argv and removes the options it recognises from
    // them. They are therefore writable members, not literals, and are declared before
    // application_ so that they outlive it.
    int argc_ = 3;
    char name_[11] = "larderwick";
    char option_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    std::optional<QGuiApplication> application_;
};

// Gives each line of the field a block of its own, blank lines included, while an empty field adds
// no block. The pattern takes "\r\n" as one break, so "a\r\nb" gives two lines, not three with a
// blank between.
void AddLines(QTextCursor& cursor, const QString& field, const QTextBlockFormat& format,
              const QTextCharFormat& text)
{
    static const QRegularExpression lineBreak(u"\r\n?|\n"_s);
    if (field.isEmpty())
        return;
    for (const QString& line : field.split(lineBreak)) {
        cursor.insertBlock(format, text);
        cursor.insertText(line);
    }
}

void BuildDocument(QTextDocument& document, const QList<formats::ExportItem>& items)
{
    QFont body(u"Liberation Sans"_s);
    body.setPointSizeF(11);
    document.setDefaultFont(body);
    QTextCharFormat text;
    text.setFont(body);
    QTextCharFormat heading = text;
    heading.setFontPointSize(18);
    heading.setFontWeight(QFont::Bold);
    QTextCharFormat section = text;
    section.setFontPointSize(13);
    section.setFontWeight(QFont::Bold);
    QTextBlockFormat line;
    QTextBlockFormat spaced;
    spaced.setTopMargin(12);
    spaced.setBottomMargin(4);

    QTextCursor cursor(&document);
    bool first = true;
    for (const formats::ExportItem& item : items) {
        QTextBlockFormat title = spaced;
        title.setTopMargin(0);
        // The break goes before every title but the first: three recipes get two breaks, and no
        // blank page leads or trails.
        if (!first)
            title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A new document already holds one empty block. The first title takes it over, as
        // inserting another would leave an empty line above it.
        if (first)
            cursor.setBlockFormat(title);
        else
            cursor.insertBlock(title);
        cursor.setBlockCharFormat(heading);
        cursor.insertText(item.Record.RecipeName, heading);
        cursor.insertBlock(line, text);
        cursor.insertText(u"Dish type: "_s + item.Record.TypeOfDish);
        cursor.insertBlock(spaced, section);
        cursor.insertText(u"Ingredients"_s);
        AddLines(cursor, item.Record.Ingredients, line, text);
        cursor.insertBlock(spaced, section);
        cursor.insertText(u"Directions"_s);
        AddLines(cursor, item.Record.Directions, line, text);
        first = false;
    }
}

QString JobTitle(const QList<formats::ExportItem>& items)
{
    return items.size() == 1 ? items.first().Record.RecipeName : u"Recipes"_s;
}

// The recipe a name gives: a file name, else a recipe name, exactly or with
// letter case and accents ignored. Gives nothing, having said why.
std::optional<formats::ExportItem> Find(const RecipeStore& store, const RecipeFiles& files,
                                        const QString& name, std::FILE* err)
{
    // File names are tried across the whole list before any recipe name, so a file called "Pie"
    // wins over another file whose recipe is named "Pie". A match that cannot be read ends the
    // search with its reason.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString fileName = files[i].FileName();
        if (fileName == name || RecipeStore::DisplayName(fileName) == name) {
            Outcome<RecipeRecord> record = store.ReadRecipe(fileName);
            if (!record) {
                Error(err, record.Reason());
                return std::nullopt;
            }
            return formats::ExportItem{files[i].Type, std::move(record).Value(), fileName};
        }
    }
    const QString folded = FoldForSearch(name);
    std::vector<formats::ExportItem> exact;
    std::vector<formats::ExportItem> loose;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RecipeFile file = files[i];
        Outcome<RecipeRecord> record = store.ReadRecipe(file.FileName());
        // An unreadable file is passed over here, as nothing shows that it is the one asked for.
        if (!record)
            continue;
        if (record.Value().RecipeName == name)
            exact.push_back({file.Type, std::move(record).Value(), file.FileName()});
        else if (FoldForSearch(record.Value().RecipeName) == folded)
            loose.push_back({file.Type, std::move(record).Value(), file.FileName()});
    }
    // Loose matches count only when there is no exact one: for "Pie", one recipe "Pie" and two
    // named "pie" give the single exact match, not an ambiguity.
    const std::vector<formats::ExportItem>& found = exact.empty() ? loose : exact;
    if (found.empty()) {
        Error(err, u"no recipe file or recipe is named \"%1\"."_s.arg(RecipeStore::DisplayName(name)));
        return std::nullopt;
    }
    if (found.size() > 1) {
        QStringList names;
        for (const formats::ExportItem& item : found)
            names.append(RecipeStore::DisplayName(item.FileName));
        // The names listed are in the display form that the first loop accepts, so one can be
        // typed back. The last two values are filled in by a single call, so a "%3" within the
        // name stays as typed.
        Error(err,
              u"%1 recipes are named \"%2\"; print one by its file name: %3."_s.arg(found.size())
                  .arg(RecipeStore::DisplayName(name), names.join(u", "_s)));
        return std::nullopt;
    }
    return found.front();
}

} // namespace

QByteArray RecipesPdf(const QList<formats::ExportItem>& items)
{
    const PaperSession session;
    QTextDocument document;
    BuildDocument(document, items);
    return toolkit::DocumentPdf(document, JobTitle(items));
}

// Returns 0 when printed or when help was shown, 1 when a recipe or the printing failed, and 2 for
// wrong usage.
int RunPrint(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    Outcome<Arguments> parsed = Arguments::Parse(argc, argv, {{"--help", false, "-h"}});
    if (!parsed) {
        Error(err, u"print: "_s + parsed.Reason());
        std::fputs(HelpPointer, err);
        return 2;
    }
    const Arguments& arguments = parsed.Value();
    if (arguments.Has("--help")) {
        std::fputs(PrintUsage, out);
        return 0;
    }
    if (arguments.Rest().isEmpty()) {
        Error(err, u"print: give the name of a recipe"_s);
        std::fputs(HelpPointer, err);
        return 2;
    }

    const RecipeStore store = RecipeStore::WorkingDirectory();
    const Outcome<RecipeFiles> files = ListFiles(store, nullptr);
    if (!files) {
        Error(err, files.Reason());
        return 1;
    }
    QList<formats::ExportItem> items;
    // Every name is resolved before anything is printed, so one bad name among several prints
    // none. A name given twice is printed twice.
    for (const QByteArray& argument : arguments.Rest()) {
        std::optional<formats::ExportItem> item = Find(store, files.Value(), ArgumentText(argument), err);
        if (!item)
            return 1;
        items.append(std::move(*item));
    }

    // Declared before the document, so it is destroyed after it and the application lasts as long
    // as the text that uses its fonts.
    const PaperSession session;
    QTextDocument document;
    BuildDocument(document, items);
    if (const QString failure = toolkit::PrintDocument(document, JobTitle(items)); !failure.isEmpty()) {
        Error(err, u"nothing was printed. "_s + failure);
        return 1;
    }
    PrintLine(out, u"Printed %1 %2."_s.arg(items.size()).arg(items.size() == 1 ? u"recipe"_s : u"recipes"_s));
    return 0;
}

} // namespace larderwick::cli

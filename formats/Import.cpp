/*
 * Picks the reader for a recipe file and runs it. Import first lets RefuseSource turn the bytes
 * down, then takes a format from the file name's extension, and looks at the content when the name
 * settles nothing or ends in .txt or .xml. Both routes end at an entry of Table, whose Read
 * function gets the bytes and the options. Table is constant and also holds formats that are only
 * written, so a lookup by name can return an entry without a reader.
 */
#include "Foreign.h"
#include "Formats.h"
#include "MasterCook.h"
#include "Xml.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// Extensions are written in lower case and without the dot, since ReadableByName lowers the file's
// extension and compares it exactly.
constexpr std::string_view JsonExtensions[] = {"json", "jsonld"};
constexpr std::string_view HtmlExtensions[] = {"html", "htm", "xhtml"};
constexpr std::string_view MealMasterExtensions[] = {"mmf", "mm", "txt"};
constexpr std::string_view RezKonvExtensions[] = {"rk", "txt"};
constexpr std::string_view NowYoureCookingExtensions[] = {"txt"};
constexpr std::string_view MasterCookExtensions[] = {"mxp", "mx2"};
constexpr std::string_view RecipeMlExtensions[] = {"xml"};
constexpr std::string_view KRecipesExtensions[] = {"kreml"};
constexpr std::string_view GourmetExtensions[] = {"grmt"};
constexpr std::string_view MarkdownExtensions[] = {"md"};
constexpr std::string_view PdfExtensions[] = {"pdf"};

// Order matters where formats share an extension: ReadableByName takes the first readable match,
// so .txt means mealmaster unless the content says otherwise. The names ByContent returns must be
// spelled as here and have a reader, because Import calls Read without checking it.
const Format Table[] = {
    {"json", "schema.org Recipe JSON-LD (UTF-8), which import reads back\n                  exactly",
     JsonExtensions, &ImportJson, ExportFormat::Json},
    {"html", "", HtmlExtensions, &ImportHtml, std::nullopt},
    {"mealmaster", "Meal-Master text (Windows-1252)", MealMasterExtensions, &ImportMealMaster,
     ExportFormat::MealMaster},
    {"rezkonv", "", RezKonvExtensions, &ImportRezKonv, std::nullopt},
    {"nowyourecooking", "", NowYoureCookingExtensions, &ImportNowYoureCooking, std::nullopt},
    {"mastercook", "", MasterCookExtensions, &ImportMasterCook, std::nullopt},
    {"recipeml", "", RecipeMlExtensions, &ImportRecipeMl, std::nullopt},
    {"krecipes", "", KRecipesExtensions, &ImportKRecipes, std::nullopt},
    {"gourmet", "", GourmetExtensions, &ImportGourmet, std::nullopt},
    {"markdown", "one Markdown document (UTF-8)", MarkdownExtensions, nullptr, ExportFormat::Markdown},
    {"pdf", "the pages print would print, as a PDF", PdfExtensions, nullptr, std::nullopt},
};

// The name of the format the bytes are in, by how each begins, or none.
QByteArrayView ByContent(QByteArrayView bytes)
{
    // trimmed() takes off white space but not a UTF-8 byte order mark, which would hide the first
    // brace or bracket.
    QByteArrayView start = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    start = start.trimmed();
    if (start.startsWith('{') || start.startsWith('['))
        return "json";
    // Before the page's marks: RecipeML has a <head> of its own.
    if (const QString root = xml::RootName(bytes); !root.isEmpty()) {
        for (const auto& [element, format] :
             {std::pair{"mx2", "mastercook"}, std::pair{"recipeml", "recipeml"},
              std::pair{"krecipes", "krecipes"}, std::pair{"gourmetDoc", "gourmet"}})
            if (root == QLatin1StringView(element))
                return format;
    }
    // Only the first 4096 bytes are searched, so HTML quoted far down in a text recipe doesn't
    // make it a page; the minimum keeps first() within a shorter file.
    const QByteArray head = start.first(std::min<qsizetype>(start.size(), 4096)).toByteArray().toLower();
    for (const char* mark : {"<!doctype html", "<html", "<head", "<script"})
        if (head.contains(mark))
            return "html";
    if (LooksLikeMasterCookText(bytes))
        return "mastercook";
    // The whole text is lowered here, as a recipe's head line may come after any amount of other
    // text.
    const QByteArray lower = bytes.toByteArray().toLower();
    // A head line of these before any of Meal-Master's.
    for (const auto& [mark, name] : {std::pair{"= rezkonv", "rezkonv"}, {"@@@@@ now you", "nowyourecooking"}})
        if (const qsizetype at = lower.indexOf(mark);
            at >= 0 && !lower.first(at).contains("mmmmm-----") && !lower.first(at).contains("meal-master"))
            return name;
    if (lower.contains("mmmmm-----") || lower.contains("meal-master"))
        return "mealmaster";
    // No entry of Table has an empty name, so FindFormat gives null for this and Import keeps what
    // the extension said.
    return {};
}

} // namespace

std::span<const Format> Formats()
{
    // The span and the pointers the lookups return stay valid, as Table lives as long as the
    // program.
    return Table;
}

const Format* FindFormat(QByteArrayView name)
{
    for (const Format& format : Table)
        if (name == QByteArrayView(format.Name.data(), qsizetype(format.Name.size())))
            return &format;
    return nullptr;
}

const Format* ReadableByName(QStringView fileName)
{
    // The last dot counts: "soup.old.MMF" gives "mmf". A name ending in a dot gives an empty
    // extension, which matches nothing.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return nullptr;
    const QString extension = fileName.sliced(dot + 1).toString().toLower();
    for (const Format& format : Table) {
        // Formats without a reader are passed over, so a .md or .pdf name counts as unknown and
        // Import goes by the content.
        if (!format.Read)
            continue;
        for (const std::string_view known : format.Extensions)
            if (extension == QLatin1StringView(known.data(), qsizetype(known.size())))
                return &format;
    }
    return nullptr;
}

Outcome<QList<Candidate>> Import(QByteArrayView bytes, QStringView fileName, const ImportOptions& options)
{
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Outcome<QList<Candidate>>::Failure(*refused);
    const Format* format = ReadableByName(fileName);
    // Many programs write .txt or .xml whatever the format: there the content
    // tells.
    if (!format || fileName.endsWith(u".txt", Qt::CaseInsensitive)
        || fileName.endsWith(u".xml", Qt::CaseInsensitive))
        if (const Format* byContent = FindFormat(ByContent(bytes)))
            format = byContent;
    if (format)
        return format->Read(bytes, options);
    QStringList extensions;
    for (const Format& known : Table)
        if (known.Read)
            for (const std::string_view name : known.Extensions)
                extensions.append(u'.' + QLatin1StringView(name.data(), qsizetype(name.size())));
    // Three readable formats list .txt, which the message should name once.
    extensions.removeDuplicates();
    const QString subject = fileName.isEmpty() ? u"The file"_s : u'"' + fileName.toString() + u'"';
    // Both values go into one arg() call, which fills them in together: a file name containing
    // "%2" is shown as it stands.
    return Outcome<QList<Candidate>>::Failure(
        u"%1 is in no format the import reads (%2)."_s.arg(subject, extensions.join(u", "_s)));
}

} // namespace larderwick::formats

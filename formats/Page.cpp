#include "Foreign.h"
#include "Formats.h"
#include "Html.h"
#include "JsonLd.h"
#include "Windows1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the text starts with the tokens in turn, blanks before and between
// them; if so they are cut off.
bool CutStart(QByteArrayView& text, std::initializer_list<QByteArrayView> tokens)
{
    qsizetype at = 0;
    for (const QByteArrayView token : tokens) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (!text.sliced(at).startsWith(token))
            return false;
        at += token.size();
    }
    text = text.sliced(at);
    return true;
}

// Whether the text ends with the tokens, blanks after and between them; if
// so they are cut off.
bool CutEnd(QByteArrayView& text, std::initializer_list<QByteArrayView> tokens)
{
    qsizetype end = text.size();
    for (auto token = std::rbegin(tokens); token != std::rend(tokens); ++token) {
        while (end > 0 && IsBlank(text[end - 1]))
            --end;
        if (!text.first(end).endsWith(*token))
            return false;
        end -= token->size();
    }
    text = text.first(end);
    return true;
}

// A block's JSON as browsers and search engines take it: pages wrap it for
// old browsers (<!-- ... -->, //<![CDATA[ ... //]]>, /*<![CDATA[*/ ...
// /*]]>*/), end it with a ";" as if it were a script, or start it with a
// byte-order mark. None of these can begin or end JSON, so cutting them off
// never changes JSON that parses as it stands. Pages put on a layer or
// three; past a few, what is left goes to the parser as it is, so that a
// block of thousands of them takes no more than a few passes.
QByteArray Unwrapped(QByteArrayView text)
{
    constexpr int MaxLayers = 8;
    const std::initializer_list<QByteArrayView> openers[] = {
        {"\xEF\xBB\xBF"}, {"<!--"}, {"//", "<![CDATA["}, {"/*", "<![CDATA[", "*/"}, {"<![CDATA["}};
    const std::initializer_list<QByteArrayView> closers[] = {{";"},         {"//", "-->"},       {"-->"},
                                                             {"//", "]]>"}, {"/*", "]]>", "*/"}, {"]]>"}};
    bool cut = true;
    for (int layer = 0; layer < MaxLayers && cut; ++layer) {
        cut = false;
        text = text.trimmed();
        for (const auto& opener : openers)
            cut = CutStart(text, opener) || cut;
        for (const auto& closer : closers)
            cut = CutEnd(text, closer) || cut;
    }
    return text.trimmed().toByteArray();
}

// Why a page is left unread, if it is.
std::optional<QString> TooCostly(html::Cost cost)
{
    const QString unread =
        u"which no recipe page does; it was left unread, as reading it would take minutes."_s;
    switch (cost) {
    case html::Cost::Bounded:
        return std::nullopt;
    case html::Cost::TooDeep:
        return u"The page nests its elements more than %1 levels deep, "_s.arg(html::MaxNesting) + unread;
    case html::Cost::TooManyAttributes:
        return u"A tag on the page holds more than %L1 attributes, "_s.arg(html::MaxAttributes) + unread;
    case html::Cost::TooManyAttributesInAll:
        return u"The page's tags hold so many attributes each that reading them would compare more than %L1 "
               "pairs, "_s.arg(html::MaxAttributePairs)
            + unread;
    case html::Cost::TooManyTags:
        return u"The page holds more than %L1 tags and texts between them, "_s.arg(html::MaxTags) + unread;
    case html::Cost::Unreadable:
        return u"The page puts a <select> inside an SVG or MathML element named select, which no recipe page "
               "does; it was left unread, as the HTML parser stops the program on it."_s;
    case html::Cost::TooManyCopies:
        return u"The page leaves formatting tags (b, i, a, font, ...) open across so many others that "
               u"reading it "
               "would copy them and their attributes more than %L1 times, "_s.arg(html::MaxCopies)
            + unread;
    case html::Cost::TooTangled:
        return u"The page's tags are closed out of order or left open so often that reading it would look "
               "through more than %L1 open elements, "_s.arg(html::MaxScopeSteps)
            + unread;
    }
    Q_UNREACHABLE();
}

// A recipe's name as the page shows it, for telling one recipe of the page
// from another.
QString ShownName(const ForeignRecipe& recipe)
{
    const QString name =
        recipe.Markup && html::LooksLikeMarkup(recipe.Name) ? html::FragmentText(recipe.Name) : recipe.Name;
    return TidyBlanks(name).toCaseFolded();
}

// The recipe of the page's microdata or RDFa that stands for a JSON-LD recipe
// that gives no directions: the one of the same name, else the only one
// when JSON-LD too gives only one. It must give directions itself.
const SchemaRecipe* DirectionsFor(const SchemaRecipe& recipe, const QList<SchemaRecipe>& markup, bool onlyOne)
{
    const auto gives = [](const SchemaRecipe& other) { return !other.Own && GivesDirections(other.Foreign); };
    for (const SchemaRecipe& other : markup)
        if (gives(other) && ShownName(other.Foreign) == ShownName(recipe.Foreign))
            return &other;
    if (onlyOne && markup.size() == 1 && gives(markup.first()))
        return &markup.first();
    return nullptr;
}

// The page's microdata recipes, else its RDFa recipes; why either could not
// be read goes to `broken`.
struct Markup {
    QString Name;
    QList<SchemaRecipe> Recipes;
};
Markup MarkupRecipes(const html::Page& page, qsizetype pageBytes, const ImportOptions& options,
                     QStringList& broken)
{
    if (!page.MarkupUnread.isEmpty()) {
        broken.append(page.MarkupUnread);
        return {};
    }
    for (const auto& [name, data] :
         {std::pair{u"microdata"_s, page.Microdata}, std::pair{u"RDFa"_s, page.Rdfa}}) {
        if (data.isEmpty())
            continue;
        Outcome<QList<SchemaRecipe>> read =
            ReadSchemaRecipes(data, pageBytes, page.Canonical, false, options);
        if (!read) {
            broken.append(u"its %1 cannot be read: %2"_s.arg(name, read.Reason()));
            continue;
        }
        if (!read.Value().isEmpty())
            return {name, std::move(read).Value()};
    }
    return {};
}

} // namespace

Outcome<QList<Candidate>> ImportHtml(QByteArrayView bytes, const ImportOptions& options)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);
    // Gumbo reads UTF-8; a page in another encoding says so in its BOM or a
    // <meta charset>, and a page with neither that is not UTF-8 is most
    // likely Windows-1252, as browsers assume too.
    QString text;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid()) {
        text = decoder.decode(bytes);
        if (decoder.hasError())
            text.clear();
    }
    if (text.isEmpty()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = Windows1252::Decode(bytes);
    }
    const QByteArray utf8 = text.toUtf8();
    if (const std::optional<QString> costly = TooCostly(html::JudgeMarkup(utf8)))
        return Result::Failure(*costly);
    const html::Page page = html::ReadPage(utf8);

    QList<SchemaRecipe> recipes;
    QStringList broken;
    for (qsizetype i = 0; i < page.JsonLd.size(); ++i) {
        QJsonParseError error;
        const QByteArray block = Unwrapped(page.JsonLd[i].toUtf8());
        const QJsonDocument json = QJsonDocument::fromJson(block, &error);
        if (error.error != QJsonParseError::NoError) {
            broken.append(u"its JSON-LD block %1 of %2 is not valid JSON: %3"_s.arg(i + 1)
                              .arg(page.JsonLd.size())
                              .arg(JsonError(error)));
            continue;
        }
        Outcome<QList<SchemaRecipe>> read =
            ReadSchemaRecipes(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()),
                              block.size(), page.Canonical, true, options);
        if (!read) {
            broken.append(u"its JSON-LD block %1 of %2 cannot be read: %3"_s.arg(i + 1)
                              .arg(page.JsonLd.size())
                              .arg(read.Reason()));
            continue;
        }
        recipes += std::move(read).Value();
    }

    // Microdata, else RDFa, stands in for JSON-LD that gives no recipe, and
    // for the directions of a JSON-LD recipe that gives none.
    QStringList markupBroken;
    const Markup markup = MarkupRecipes(page, utf8.size(), options, markupBroken);
    if (recipes.isEmpty()) {
        broken += markupBroken;
        if (markup.Recipes.isEmpty()) {
            if (!broken.isEmpty())
                return Result::Failure(
                    u"The page's recipe data cannot be read: %1."_s.arg(broken.join(u"; "_s)));
            if (page.JsonLd.isEmpty())
                return Result::Failure(
                    u"The page holds no recipe data: it has no <script type=\"application/ld+json\"> "
                    "block, and no schema.org recipe in microdata or RDFa. A recipe shown only as text on "
                    "the page cannot be read."_s);
            return Result::Failure(
                u"The page has %1 JSON-LD %2, but none describes a schema.org recipe "
                "(\"@type\": \"Recipe\"), nor does microdata or RDFa on it."_s.arg(page.JsonLd.size())
                    .arg(page.JsonLd.size() == 1 ? u"block"_s : u"blocks"_s));
        }
        recipes = markup.Recipes;
    } else if (!markup.Recipes.isEmpty()) {
        for (SchemaRecipe& recipe : recipes) {
            if (recipe.Own || GivesDirections(recipe.Foreign))
                continue;
            if (const SchemaRecipe* other = DirectionsFor(recipe, markup.Recipes, recipes.size() == 1)) {
                // JSON-LD's strings are HTML: the shown text goes in escaped.
                recipe.Foreign.Directions.clear();
                for (const QString& step : other->Foreign.Directions)
                    recipe.Foreign.Directions.append(step.toHtmlEscaped());
                recipe.Notes.append(
                    {NoteKind::Change,
                     u"The directions come from the page's %1, as its JSON-LD gives none."_s.arg(
                         markup.Name)});
            }
        }
    }

    QList<Candidate> candidates;
    for (SchemaRecipe& recipe : recipes) {
        Candidate candidate = SettleSchemaRecipe(std::move(recipe), options);
        for (const QString& reason : broken)
            candidate.Notes.append(
                {NoteKind::Change, u"The page holds more data that was skipped: %1."_s.arg(reason)});
        candidates.append(std::move(candidate));
    }
    return candidates;
}

} // namespace larderwick::formats

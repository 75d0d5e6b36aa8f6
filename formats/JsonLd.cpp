#include "JsonLd.h"
#include "Foreign.h"
#include "Formats.h"
#include "Html.h"
#include "Pieces.h"
#include "RecipeFormat.h"
#include "Schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

#include <algorithm>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// Where the four items and the file name travel unchanged. A namespaced key
// of its own, not a schema.org property bent to the purpose: JSON-LD tools
// and other recipe readers pass over it, and nothing here has to guess
// whether an "identifier" or "additionalProperty" they wrote means us.
constexpr QLatin1StringView RecordKey("larderwick:record");

bool IsRecipeType(const QJsonValue& type)
{
    if (type.isString())
        return IsSchemaType(type.toString(), "Recipe"_L1);
    if (type.isArray())
        for (const QJsonValue& item : type.toArray())
            if (item.isString() && IsSchemaType(item.toString(), "Recipe"_L1))
                return true;
    return false;
}

bool IsType(const QJsonObject& object, QLatin1StringView name)
{
    const QJsonValue type = object.value("@type"_L1);
    const auto one = [&](const QJsonValue& v) {
        return v.isString()
            && (v.toString() == name || v.toString().endsWith(u'/' + name)
                || v.toString() == "schema:"_L1 + name);
    };
    if (type.isArray()) {
        for (const QJsonValue& item : type.toArray())
            if (one(item))
                return true;
        return false;
    }
    return one(type);
}

class Document {
public:
    // References can form a loop ({"@id": "#a"} inside #a), so every walk
    // through them is bounded; real data nests a handful of levels.
    static constexpr int MaxDepth = 64;
    // Nor can references make a walk grow without end: one node may be
    // referred to twice by each of its referrers, and so on down.
    static constexpr int MaxResolutions = 10000;

    // Nor can they make the text read out grow past `budget` characters in
    // all, or past RecipeBudget for one recipe: one large node referred to
    // again and again would otherwise take more memory than the machine has.
    Document(const QJsonValue& root, qsizetype budget) : budget_(budget) { Gather(root, false); }
    // Four times what a recipe file holds: past it, no recipe file can come
    // of the text, so it is not worth reading.
    static constexpr qsizetype RecipeBudget = 4 * MaxRecipeFileBytes;

    const QList<QJsonObject>& Recipes() const { return recipes_; }

    // The text read from here on is one recipe's.
    void StartRecipe() { recipeSpent_ = 0; }

    // Whether the text read so far went past a budget; what was read is then
    // cut short.
    bool Overspent() const { return spent_ > budget_ || recipeSpent_ > RecipeBudget; }
    bool RecipeOverspent() const { return recipeSpent_ > RecipeBudget; }

    // A reference ({"@id": ...} alone) stands for the node of that id.
    QJsonValue Resolve(const QJsonValue& value) const
    {
        if (!value.isObject())
            return value;
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value("@id"_L1);
        if (id.isString() && object.size() <= 2 && resolutions_ < MaxResolutions) {
            if (const auto found = nodes_.constFind(id.toString()); found != nodes_.constEnd()) {
                ++resolutions_;
                return *found;
            }
        }
        return value;
    }

    QString Text(const QJsonValue& raw, int depth = 0) const
    {
        if (depth > MaxDepth || Overspent())
            return {};
        const QJsonValue value = Resolve(raw);
        if (value.isString())
            return Spend(value.toString());
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 15);
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            return array.isEmpty() ? QString() : Text(array.first(), depth + 1);
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (const QLatin1StringView key : {"name"_L1, "text"_L1, "@value"_L1, "url"_L1, "@id"_L1})
                if (object.contains(key))
                    return Text(object.value(key), depth + 1);
        }
        return {};
    }

    QStringList Texts(const QJsonValue& raw, int depth = 0) const
    {
        if (depth > MaxDepth)
            return {};
        const QJsonValue value = Resolve(raw);
        if (value.isArray()) {
            QStringList texts;
            for (const QJsonValue& item : value.toArray())
                texts += Texts(item, depth + 1);
            return texts;
        }
        const QString text = Text(value, depth + 1);
        return text.isEmpty() ? QStringList() : QStringList{text};
    }

    // Steps in reading order; a section gives its name as a line of its own.
    void Steps(const QJsonValue& raw, QStringList& out, int depth = 0) const
    {
        if (depth > MaxDepth || Overspent())
            return;
        const QJsonValue value = Resolve(raw);
        if (value.isString()) {
            out.append(Spend(value.toString()));
            return;
        }
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray())
                Steps(item, out, depth + 1);
            return;
        }
        if (!value.isObject())
            return;
        const QJsonObject object = value.toObject();
        const QJsonValue parts = object.value("itemListElement"_L1);
        if (IsType(object, "HowToSection"_L1) || (!parts.isUndefined() && !object.contains("text"_L1))) {
            if (const QString name = Text(object.value("name"_L1)); !name.isEmpty())
                out.append(name);
            Steps(parts, out, depth + 1);
            return;
        }
        for (const QLatin1StringView key : {"text"_L1, "name"_L1, "description"_L1})
            if (const QString text = Text(object.value(key)); !text.isEmpty()) {
                out.append(text);
                return;
            }
    }

private:
    // The text, or none once the budget is spent.
    QString Spend(QString text) const
    {
        spent_ += text.size();
        recipeSpent_ += text.size();
        return Overspent() ? QString() : text;
    }

    void Gather(const QJsonValue& value, bool insideRecipe)
    {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray())
                Gather(item, insideRecipe);
            return;
        }
        if (!value.isObject())
            return;
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value("@id"_L1);
        if (id.isString() && object.size() > 2)
            nodes_.insert(id.toString(), object);
        const bool recipe = !insideRecipe && IsRecipeType(object.value("@type"_L1));
        if (recipe)
            recipes_.append(object);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            Gather(it.value(), insideRecipe || recipe);
    }

    QList<QJsonObject> recipes_;
    QHash<QString, QJsonObject> nodes_;
    mutable int resolutions_ = 0;
    const qsizetype budget_;
    mutable qsizetype spent_ = 0;
    mutable qsizetype recipeSpent_ = 0;
};

// The text a source's recipes may be read out to, in characters: a source
// without references gives at most about its own size.
qsizetype TextBudget(qsizetype sourceBytes)
{
    return std::max<qsizetype>(4 * sourceBytes, 1 << 16);
}

std::optional<Candidate> OwnRecord(const QJsonObject& recipe, const ImportOptions& options,
                                   QList<Note>& damaged)
{
    if (!recipe.contains(RecordKey))
        return std::nullopt;
    const QJsonObject own = recipe.value(RecordKey).toObject();
    const QStringList keys{u"name"_s, u"ingredients"_s, u"directions"_s, u"typeOfDish"_s, u"fileName"_s};
    for (const QString& key : keys)
        if (!own.value(key).isString()) {
            damaged.append(
                {NoteKind::Change,
                 u"Its \"%1\" entry lacks its text \"%2\", so the recipe was read from its schema.org "
                 "fields instead."_s.arg(RecordKey, key)});
            return std::nullopt;
        }
    RecipeRecord record{.RecipeName = own.value("name"_L1).toString(),
                        .Ingredients = own.value("ingredients"_L1).toString(),
                        .Directions = own.value("directions"_L1).toString(),
                        .TypeOfDish = own.value("typeOfDish"_L1).toString()};
    return SettleOwn(std::move(record), own.value("fileName"_L1).toString(), nullptr, options);
}

ForeignRecipe Read(const Document& document, const QJsonObject& recipe)
{
    ForeignRecipe found;
    found.Markup = true;
    found.Name = document.Text(recipe.value("name"_L1));
    if (found.Name.isEmpty())
        found.Name = document.Text(recipe.value("headline"_L1));
    found.Ingredients =
        document.Texts(recipe.contains("recipeIngredient"_L1) ? recipe.value("recipeIngredient"_L1)
                                                              : recipe.value("ingredients"_L1));
    document.Steps(recipe.value("recipeInstructions"_L1), found.Directions);
    found.Categories = document.Texts(recipe.value("recipeCategory"_L1));
    found.Keywords = document.Texts(recipe.value("keywords"_L1));
    found.Cuisines = document.Texts(recipe.value("recipeCuisine"_L1));

    // ["4", "4 servings"] says the same twice; the words say more.
    const QStringList yields = document.Texts(recipe.value("recipeYield"_L1));
    for (const QString& yield : yields) {
        bool number = false;
        yield.trimmed().toDouble(&number);
        if (!number) {
            found.Yield = yield;
            break;
        }
    }
    if (found.Yield.isEmpty() && !yields.isEmpty())
        found.Yield = yields.first();

    found.PrepTime = document.Text(recipe.value("prepTime"_L1));
    found.CookTime = document.Text(recipe.value("cookTime"_L1));
    found.TotalTime = document.Text(recipe.value("totalTime"_L1));
    for (const QJsonValue& author : recipe.value("author"_L1).isArray()
             ? recipe.value("author"_L1).toArray()
             : QJsonArray{recipe.value("author"_L1)})
        if (const QString name = document.Text(author); !name.isEmpty())
            found.Authors.append(name);
    found.Source = document.Text(recipe.value("url"_L1));
    if (found.Source.isEmpty())
        found.Source = document.Text(recipe.value("mainEntityOfPage"_L1));
    if (found.Source.isEmpty())
        found.Source = document.Text(recipe.value("isBasedOn"_L1));
    return found;
}

} // namespace

QString JsonError(const QJsonParseError& error)
{
    return u"%1 (at byte %2)"_s.arg(error.errorString()).arg(error.offset);
}

Outcome<QList<SchemaRecipe>> ReadSchemaRecipes(const QJsonValue& root, qsizetype sourceBytes,
                                               const QString& pageAddress, bool markup,
                                               const ImportOptions& options)
{
    using Result = Outcome<QList<SchemaRecipe>>;
    Document document(root, TextBudget(sourceBytes));
    QList<SchemaRecipe> recipes;
    for (const QJsonObject& recipe : document.Recipes()) {
        SchemaRecipe read;
        if (std::optional<Candidate> own = OwnRecord(recipe, options, read.Notes)) {
            read.Own = std::move(own);
            recipes.append(std::move(read));
            continue;
        }
        document.StartRecipe();
        read.Foreign = Read(document, recipe);
        read.Foreign.Markup = markup;
        if (document.RecipeOverspent())
            return Result::Failure(
                u"a recipe in it refers to its own parts so often that its text would come to more than "
                "%L1 characters, four times what a recipe file may hold"_s.arg(Document::RecipeBudget));
        if (document.Overspent())
            return Result::Failure(
                u"it refers to its own parts so often that their text would come to more than %L1 "
                "characters, far more than its own size"_s.arg(TextBudget(sourceBytes)));
        if (read.Foreign.Source.isEmpty())
            read.Foreign.Source = pageAddress;
        recipes.append(std::move(read));
    }
    return recipes;
}

bool GivesDirections(const ForeignRecipe& recipe)
{
    return std::any_of(recipe.Directions.begin(), recipe.Directions.end(), [&](const QString& step) {
        const QString text = recipe.Markup && html::LooksLikeMarkup(step) ? html::FragmentText(step) : step;
        return !TidyBlanks(text).isEmpty();
    });
}

Candidate SettleSchemaRecipe(SchemaRecipe recipe, const ImportOptions& options)
{
    if (recipe.Own)
        return std::move(*recipe.Own);
    if (!GivesDirections(recipe.Foreign))
        recipe.Notes.append({NoteKind::Change, u"Its recipe data gives no directions."_s});
    Candidate candidate = Settle(recipe.Foreign, options);
    candidate.Notes = recipe.Notes + candidate.Notes;
    return candidate;
}

namespace {

// JSON text made straight into bytes, laid out as Qt's writer lays out an
// indented document, so that exports keep the bytes they always had: a
// string's characters in UTF-8, but for '"', '\\', the controls below
// U+0020 (their short escapes, else \u00XX) and lone surrogates (\uXXXX),
// in small hex digits.
class JsonBytes {
public:
    explicit JsonBytes(qsizetype expected) : bytes_(expected, Qt::Uninitialized) {}

    void Raw(std::string_view text)
    {
        std::memcpy(Room(qsizetype(text.size())), text.data(), text.size());
        used_ += qsizetype(text.size());
    }

    void String(QStringView text)
    {
        static constexpr char Hex[] = "0123456789abcdef";
        // A UTF-16 unit takes at most six bytes, as an escape.
        char* const begin = Room(2 + 6 * text.size());
        char* at = begin;
        *at++ = '"';
        const char16_t* next = text.utf16();
        const char16_t* const end = next + text.size();
        while (next != end) {
#ifdef __SSE2__
            // Eight characters at once while they need no escape, as most do.
            while (end - next >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
                // Below U+0020 or above U+007E, each as a signed 16-bit number.
                const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)),
                                                     _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7E)));
                const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                                     _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
                if (_mm_movemask_epi8(_mm_or_si128(outside, special)) != 0)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(units, units));
                at += 8;
                next += 8;
            }
            if (next == end)
                break;
#endif
            const char16_t u = *next++;
            if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
                *at++ = char(u);
            } else if (u < 0x80) {
                *at++ = '\\';
                switch (u) {
                case u'"':
                    *at++ = '"';
                    break;
                case u'\\':
                    *at++ = '\\';
                    break;
                case u'\b':
                    *at++ = 'b';
                    break;
                case u'\f':
                    *at++ = 'f';
                    break;
                case u'\n':
                    *at++ = 'n';
                    break;
                case u'\r':
                    *at++ = 'r';
                    break;
                case u'\t':
                    *at++ = 't';
                    break;
                default:
                    std::memcpy(at, "u00", 3);
                    at[3] = Hex[u >> 4];
                    at[4] = Hex[u & 0xF];
                    at += 5;
                }
            } else if (u < 0x800) {
                *at++ = char(0xC0 | (u >> 6));
                *at++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u) && next != end && QChar::isLowSurrogate(*next)) {
                const char32_t c = QChar::surrogateToUcs4(u, *next++);
                *at++ = char(0xF0 | (c >> 18));
                *at++ = char(0x80 | ((c >> 12) & 0x3F));
                *at++ = char(0x80 | ((c >> 6) & 0x3F));
                *at++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isSurrogate(u)) {
                *at++ = '\\';
                *at++ = 'u';
                for (int shift = 12; shift >= 0; shift -= 4)
                    *at++ = Hex[(u >> shift) & 0xF];
            } else {
                *at++ = char(0xE0 | (u >> 12));
                *at++ = char(0x80 | ((u >> 6) & 0x3F));
                *at++ = char(0x80 | (u & 0x3F));
            }
        }
        *at++ = '"';
        used_ += at - begin;
    }

    QByteArray Take() &&
    {
        bytes_.truncate(used_);
        return std::move(bytes_);
    }

private:
    char* Room(qsizetype more)
    {
        if (used_ + more > bytes_.size())
            bytes_.resize(std::max(bytes_.size() * 2, used_ + more));
        return bytes_.data() + used_;
    }

    QByteArray bytes_;
    qsizetype used_ = 0;
};

} // namespace

QByteArray JsonRecipe(const ExportItem& item)
{
    // The recipe's object as one item of an array of all the recipes, so
    // one level deep. Keys come in the order Qt's writer sorts them. The
    // context is schema.org's and the namespace of the record's key, whose
    // value is declared a JSON literal so that JSON-LD tools do not read the
    // fields inside it as schema.org terms; the import reads the key with or
    // without it, as exports made before it was declared have none.
    const RecipeRecord& record = item.Record;
    JsonBytes json(1024 + 3 * (2 * (record.Ingredients.size() + record.Directions.size())));
    json.Raw("    {\n"
             "        \"@context\": [\n"
             "            \"https://schema.org\",\n"
             "            {\n"
             "                \"larderwick\": \"https://larderwick.org/ns#\",\n"
             "                \"larderwick:record\": {\n"
             "                    \"@type\": \"@json\"\n"
             "                }\n"
             "            }\n"
             "        ],\n"
             "        \"@type\": \"Recipe\",\n"
             "        \"larderwick:record\": {\n"
             "            \"directions\": ");
    json.String(record.Directions);
    json.Raw(",\n            \"fileName\": ");
    json.String(item.FileName);
    json.Raw(",\n            \"ingredients\": ");
    json.String(record.Ingredients);
    json.Raw(",\n            \"name\": ");
    json.String(record.RecipeName);
    json.Raw(",\n            \"typeOfDish\": ");
    json.String(record.TypeOfDish);
    json.Raw("\n        },\n        \"name\": ");
    json.String(record.RecipeName);
    json.Raw(",\n        \"recipeCategory\": ");
    json.String(QString(item.Type->DisplayName));
    json.Raw(",\n        \"recipeIngredient\": [\n");
    bool first = true;
    ForEachTidiedLine(record.Ingredients, [&](QStringView line) {
        json.Raw(first ? "            " : ",\n            ");
        json.String(line);
        first = false;
    });
    json.Raw(first ? "        ],\n" : "\n        ],\n");
    json.Raw("        \"recipeInstructions\": [\n");
    first = true;
    ForEachTidiedLine(record.Directions, [&](QStringView line) {
        json.Raw(first ? "            {\n" : ",\n            {\n");
        json.Raw("                \"@type\": \"HowToStep\",\n                \"text\": ");
        json.String(line);
        json.Raw("\n            }");
        first = false;
    });
    json.Raw(first ? "        ]\n    }" : "\n        ]\n    }");
    return std::move(json).Take();
}

QByteArray ExportJson(const QList<ExportItem>& items)
{
    const ExportFraming framing = FramingOf(ExportFormat::Json);
    return JoinedPieces(framing.Head, items.size(), framing.Separator,
                        items.isEmpty() ? framing.EmptyTail : framing.Tail,
                        [&](qsizetype i) { return JsonRecipe(items[i]); });
}

Outcome<QList<Candidate>> ImportJson(QByteArrayView bytes, const ImportOptions& options)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);
    QJsonParseError error;
    const QByteArrayView text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    const QJsonDocument json = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return Result::Failure(u"The file is not valid JSON: %1."_s.arg(JsonError(error)));
    Outcome<QList<SchemaRecipe>> read =
        ReadSchemaRecipes(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()), bytes.size(),
                          QString(), true, options);
    if (!read)
        return Result::Failure(u"The file's recipe data cannot be read: %1."_s.arg(read.Reason()));
    if (read.Value().isEmpty())
        return Result::Failure(
            u"The JSON holds no schema.org recipe: no object in it has \"@type\": \"Recipe\"."_s);
    QList<Candidate> candidates;
    for (SchemaRecipe& recipe : std::move(read).Value())
        candidates.append(SettleSchemaRecipe(std::move(recipe), options));
    return candidates;
}

} // namespace larderwick::formats

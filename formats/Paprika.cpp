#include "Archive.h"
#include "Foreign.h"
#include "Formats.h"
#include "Pieces.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace Qt::StringLiterals;

// Paprika keeps a recipe as one JSON object, gzip'd: a .paprikarecipe file
// is one, a .paprikarecipes archive is a zip with one a member. Its texts
// are plain: ingredients and directions are each one string, a line an
// entry.
namespace larderwick::formats {

namespace {

using Result = Outcome<QList<Candidate>>;

// The most an archive's members may unpack to in all. A member is gzip'd
// inside the zip, and a gzip stream of 16 KiB may hold 16 MiB, so a 16 MiB
// archive could otherwise unpack to a thousand times its size. Real
// archives of text unpack to a few times theirs, photos less.
constexpr qint64 MaxUnpackedBytes = qint64(8) * MaxImportBytes;

QStringList Strings(const QJsonValue& value)
{
    QStringList out;
    const QJsonArray array = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue& item : array) {
        const QString text = item.isObject() ? item.toObject().value("name"_L1).toString() : item.toString();
        if (!text.trimmed().isEmpty())
            out.append(text);
    }
    return out;
}

// The text of a field Paprika writes as a string, a number or null.
QString Text(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

// A reason given as a sentence, as a clause to go after a colon.
QString Clause(QString reason)
{
    if (!reason.isEmpty() && reason[0].isUpper() && !(reason.size() > 1 && reason[1].isUpper()))
        reason[0] = reason[0].toLower();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

// One recipe's JSON, plain or gzip'd, or why it holds none; `unpacked`
// counts the bytes of JSON read.
Outcome<Candidate> ReadRecipe(QByteArrayView bytes, const ImportOptions& options, qint64& unpacked)
{
    QByteArray json;
    if (LooksLikeGzip(bytes)) {
        Outcome<QByteArray> gunzipped = Gunzip(bytes, MaxImportBytes);
        if (!gunzipped)
            return Outcome<Candidate>::Failure(Clause(gunzipped.Reason()));
        json = std::move(gunzipped).Value();
    } else {
        json = bytes.toByteArray();
    }
    unpacked += json.size();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Outcome<Candidate>::Failure(
            u"its recipe is not valid JSON: %1 (at byte %2)"_s.arg(error.errorString()).arg(error.offset));
    const QJsonObject recipe = document.object();
    if (!document.isObject()
        || !(recipe.value("name"_L1).isString() || recipe.value("ingredients"_L1).isString()
             || recipe.value("directions"_L1).isString()))
        return Outcome<Candidate>::Failure(
            u"its JSON is no Paprika recipe: it has no \"name\", \"ingredients\" or \"directions\" text"_s);

    ForeignRecipe found;
    found.Name = Text(recipe, "name"_L1);
    found.Ingredients = Text(recipe, "ingredients"_L1).split(u'\n');
    found.Directions = Text(recipe, "directions"_L1).split(u'\n');
    // The cook's own notes are text of the recipe: they follow the steps.
    if (const QString notes = Text(recipe, "notes"_L1); !notes.trimmed().isEmpty())
        found.Directions += (u"Notes: "_s + notes).split(u'\n');
    found.Categories = Strings(recipe.value("categories"_L1));
    found.Yield = Text(recipe, "servings"_L1);
    found.PrepTime = Text(recipe, "prep_time"_L1);
    found.CookTime = Text(recipe, "cook_time"_L1);
    found.TotalTime = Text(recipe, "total_time"_L1);
    found.Source = Text(recipe, "source_url"_L1);
    if (found.Source.trimmed().isEmpty())
        found.Source = Text(recipe, "source"_L1);
    return Settle(found, options);
}

// A member that is no recipe stands in the list under its name, refused.
Candidate Refused(const QString& member, const QString& why)
{
    Candidate candidate;
    QString name = member.section(u'/', -1);
    if (name.endsWith(".paprikarecipe"_L1, Qt::CaseInsensitive))
        name.chop(14);
    candidate.Record.RecipeName = name;
    candidate.Refusal = u"The archive's member \"%1\" cannot be read: %2."_s.arg(member, Clause(why));
    return candidate;
}

} // namespace

QByteArray PaprikaRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    const QString name = TidiedLines(record.RecipeName).join(u' ');
    const QString ingredients = TidiedLines(record.Ingredients).join(u'\n');
    const QString directions = TidiedLines(record.Directions).join(u'\n');
    // The same file exported again keeps its id, so that Paprika takes it
    // for the same recipe; the hash tells it whether the recipe changed.
    const QUuid uid = QUuid::createUuidV5(QUuid(u"{6f1d8a9e-3c52-4b7e-9a41-0d2c5e7b8f13}"_s),
                                          item.FileName.isEmpty() ? name : item.FileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& text : {name, ingredients, directions, QString(item.Type->DisplayName)})
        hash.addData(text.toUtf8() + '\0');
    const QJsonObject recipe{
        {u"uid"_s, uid.toString(QUuid::WithoutBraces).toUpper()},
        {u"name"_s, name},
        {u"ingredients"_s, ingredients},
        {u"directions"_s, directions},
        {u"categories"_s, QJsonArray{QString(item.Type->DisplayName)}},
        {u"notes"_s, u""_s},
        {u"description"_s, u""_s},
        {u"servings"_s, u""_s},
        {u"prep_time"_s, u""_s},
        {u"cook_time"_s, u""_s},
        {u"total_time"_s, u""_s},
        {u"source"_s, u""_s},
        {u"source_url"_s, u""_s},
        {u"rating"_s, 0},
        {u"hash"_s, QString::fromLatin1(hash.result().toHex())},
    };
    return Gzip(QJsonDocument(recipe).toJson(QJsonDocument::Compact));
}

Outcome<QList<Candidate>> ImportPaprika(QByteArrayView bytes, const ImportOptions& options)
{
    if (const std::optional<QString> refused = RefuseSize(bytes))
        return Result::Failure(*refused);
    if (!LooksLikeZip(bytes)) {
        if (!LooksLikeGzip(bytes) && !bytes.trimmed().startsWith('{'))
            return Result::Failure(u"The file is neither a zip archive nor gzip'd data, so it holds no "
                                   "Paprika recipe."_s);
        qint64 unpacked = 0;
        Outcome<Candidate> one = ReadRecipe(bytes, options, unpacked);
        if (!one)
            return Result::Failure(u"The file holds no Paprika recipe: %1."_s.arg(one.Reason()));
        return QList<Candidate>{std::move(one).Value()};
    }

    QList<Candidate> candidates;
    bool whole = false;
    qint64 unpacked = 0;
    bool overspent = false;
    const Outcome<qsizetype> read =
        ForEachZipMember(bytes, DefaultArchiveLimits, [&](const ArchiveMember& member) {
            if (unpacked > MaxUnpackedBytes) {
                overspent = true;
                return false;
            }
            if (!member.Refusal.isEmpty()) {
                candidates.append(Refused(member.Name, member.Refusal));
                return true;
            }
            Outcome<Candidate> one = ReadRecipe(member.Bytes, options, unpacked);
            if (one) {
                candidates.append(std::move(one).Value());
                whole = true;
            } else {
                candidates.append(Refused(member.Name, one.Reason()));
            }
            return true;
        });
    if (!read && candidates.isEmpty())
        return Result::Failure(u"The Paprika archive was not read: %1."_s.arg(Clause(read.Reason())));
    if (!whole)
        return Result::Failure(candidates.isEmpty()
                                   ? u"The Paprika archive holds no recipe: it has no members."_s
                                   : candidates.first().Refusal);
    if (!read || overspent) {
        Candidate rest;
        rest.Record.RecipeName = u"The rest of the archive"_s;
        rest.Refusal = u"The Paprika archive was read only in part: %1."_s.arg(
            overspent ? u"its recipes unpack to more than %1 MiB, far more than recipes take"_s.arg(
                MaxUnpackedBytes >> 20)
                      : Clause(read.Reason()));
        candidates.append(std::move(rest));
    }
    return candidates;
}

} // namespace larderwick::formats

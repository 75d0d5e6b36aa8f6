#pragma once

#include "Foreign.h"
#include "Formats.h"

#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// schema.org Recipe data in JSON's shape, as JSON-LD gives it and as a
// page's microdata and RDFa are made to give it: the one mapping onto the
// four items, shared by the importers of JSON and of pages.
namespace larderwick::formats {

// One recipe as read, before it becomes a recipe file: one of this
// program's own export, kept exactly, or a foreign one still to settle,
// with the notes on how it was read.
struct SchemaRecipe {
    std::optional<Candidate> Own;
    ForeignRecipe Foreign;
    QList<Note> Notes;
};

// Every schema.org Recipe in `root`, read from `sourceBytes` bytes (which
// bound the text the references in it may read out), or why they were left
// unread, as a clause ("it refers ..."). `pageAddress` is the source of a
// recipe that names none; `markup` says whether its strings may hold HTML.
Outcome<QList<SchemaRecipe>> ReadSchemaRecipes(const QJsonValue& root, qsizetype sourceBytes,
                                               const QString& pageAddress, bool markup,
                                               const ImportOptions& options);

// Whether any of its steps has text.
bool GivesDirections(const ForeignRecipe& recipe);

// The recipe ready to save, with every note; one that gives no directions
// says so.
Candidate SettleSchemaRecipe(SchemaRecipe recipe, const ImportOptions& options);

// The parser's reason and where: "unterminated string (at byte 42)".
QString JsonError(const QJsonParseError& error);

} // namespace larderwick::formats

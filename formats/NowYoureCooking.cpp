/*
 * Reads an export text of many recipes in one pass over its lines. Lines outside a recipe are
 * skipped; from a head line on, they are gathered into blocks parted by blank lines until an end
 * line or the next head. The blocks are then read by their place: title, perhaps categories,
 * ingredients, directions. A recipe without its end line becomes a refused candidate beside the
 * others, and the whole import fails only when no recipe is complete.
 */
#include "CodePages.h"
#include "Foreign.h"
#include "Formats.h"
#include "MealMasterText.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// "@@@@@ Now You're Cooking! Export Format" opens a recipe, the line
// "** Exported from Now You're Cooking! v5.91 **" closes it.
bool IsHead(const QString& line)
{
    // The two halves of the name are looked for apart, so the kind of apostrophe between them does
    // not matter.
    const QString trimmed = line.trimmed();
    return trimmed.startsWith("@@@@@"_L1) && trimmed.contains("now you"_L1, Qt::CaseInsensitive)
        && trimmed.contains("cooking"_L1, Qt::CaseInsensitive);
}

bool IsEnd(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith("**"_L1) && trimmed.contains("exported from now you"_L1, Qt::CaseInsensitive);
}

using Blocks = QList<QStringList>;

// The lines between blank lines, as written.
void AddLine(Blocks& blocks, const QString& line, bool& open)
{
    // A blank line only closes the block, so several in a row make no empty one. Each block thus
    // has at least one line and no line is blank, which Read relies on when it looks at a first
    // character.
    if (TidyBlanks(line).isEmpty()) {
        open = false;
        return;
    }
    if (!open)
        blocks.append(QStringList());
    blocks.back().append(line);
    open = true;
}

// Also names a recipe that was cut short, which may have no blocks yet.
QString Title(const Blocks& blocks)
{
    return blocks.isEmpty() ? QString() : TidyBlanks(blocks.front().join(u' '));
}

// The title, the categories (one line at the margin), the ingredients (a
// line each), then paragraphs of directions with the yield and the
// preparation time among them.
ForeignRecipe Read(const Blocks& blocks)
{
    ForeignRecipe recipe;
    recipe.Name = Title(blocks);
    qsizetype next = 1;
    // Categories are optional, so the block must look unlike ingredients: a single line, not
    // indented, not starting with a digit, and with another block after it. "Desserts, Cakes"
    // gives two categories, while "2 eggs" is left to be an ingredient.
    if (next + 1 < blocks.size() && blocks[next].size() == 1 && !blocks[next].front().front().isSpace()
        && !blocks[next].front().front().isDigit()) {
        for (const QString& category : blocks[next].front().split(u',', Qt::SkipEmptyParts))
            if (const QString tidy = TidyBlanks(category); !tidy.isEmpty())
                recipe.Categories.append(tidy);
        ++next;
    }
    // The range is evaluated once, so the index moves on by one block, to the first of the
    // directions.
    if (next < blocks.size())
        for (const QString& line : blocks[next++])
            recipe.Ingredients.append(TidyBlanks(line));
    text::Paragraphs directions;
    for (; next < blocks.size(); ++next) {
        for (const QString& line : blocks[next]) {
            const QString text = line.trimmed();
            // The numbers cut off are the lengths of the labels. "Servings: 4" becomes "4
            // servings"; it shares the field with "Yield:", so the later of the two lines wins.
            if (text.startsWith("Yield:"_L1, Qt::CaseInsensitive))
                recipe.Yield = text.sliced(6).trimmed();
            else if (text.startsWith("Servings:"_L1, Qt::CaseInsensitive))
                recipe.Yield = text.sliced(9).trimmed() + u" servings"_s;
            else if (text.startsWith("Preparation Time:"_L1, Qt::CaseInsensitive))
                recipe.PrepTime = text.sliced(17).trimmed();
            else
                directions.Take(line);
        }
        directions.Break();
    }
    recipe.Directions = std::move(directions.Lines());
    return recipe;
}

} // namespace

Outcome<QList<Candidate>> ImportNowYoureCooking(QByteArrayView bytes, const ImportOptions& options)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);
    const DecodedText decoded = DecodeText(bytes);
    const QStringList lines = text::TextLines(decoded.Text);
    const QString encodingNote = EncodingNote(decoded.Encoding);

    // A recipe cut short is refused alone; the others are whole.
    QList<Candidate> candidates;
    QString firstRefusal;
    qsizetype whole = 0;
    qsizetype i = 0;
    while (i < lines.size()) {
        if (!IsHead(lines[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i++;
        Blocks blocks;
        bool open = false;
        bool ended = false;
        // An end line is consumed here, but a head line is not: the outer loop must meet it again
        // to start the next recipe.
        for (; i < lines.size() && !IsHead(lines[i]); ++i) {
            if (IsEnd(lines[i])) {
                ended = true;
                ++i;
                break;
            }
            AddLine(blocks, lines[i], open);
        }
        if (!ended) {
            const QString where = i < lines.size() ? u"before the next recipe at line %1"_s.arg(i + 1)
                                                   : u"before the file ends"_s;
            Candidate refused;
            refused.Record.RecipeName = Title(blocks);
            refused.Refusal =
                u"The Now You're Cooking! recipe \"%1\" (from line %2) has no end line "
                "\"** Exported from Now You're Cooking! **\" %3: the file seems cut short. If the "
                "recipe is whole, add the end line and import again."_s.arg(
                    refused.Record.RecipeName, QString::number(start + 1), where);
            if (firstRefusal.isEmpty())
                firstRefusal = refused.Refusal;
            candidates.append(std::move(refused));
            continue;
        }
        Candidate candidate = Settle(Read(blocks), options);
        if (!encodingNote.isEmpty())
            candidate.Notes.prepend({NoteKind::Change, encodingNote});
        candidates.append(std::move(candidate));
        ++whole;
    }
    // Reached with refusals alone, the import fails with the first of them; a single whole recipe
    // is enough to return the full list.
    if (whole == 0 && !firstRefusal.isEmpty())
        return Result::Failure(firstRefusal);
    if (candidates.isEmpty())
        return Result::Failure(
            u"The file holds no Now You're Cooking! recipe: no line starts a recipe the way "
            "\"@@@@@ Now You're Cooking! Export Format\" does."_s);
    return candidates;
}

} // namespace larderwick::formats

#include "RecipeDrop.h"

#include "Formats.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

bool IsRecipeFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == "json"_L1 || suffix == "html"_L1 || suffix == "htm"_L1 || suffix == "mmf"_L1
        || suffix == "txt"_L1;
}

std::optional<QUrl> FirstRecipeFile(const QMimeData& data)
{
    if (!data.hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data.urls();
    const auto found = std::find_if(urls.cbegin(), urls.cend(), IsRecipeFile);
    return found == urls.cend() ? std::nullopt : std::optional<QUrl>(*found);
}

bool HasRecipeFile(const QMimeData& data)
{
    return FirstRecipeFile(data).has_value();
}

Outcome<QByteArray> ReadFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Outcome<QByteArray>::Failure(u"It is a folder, not a file."_s);
    if (!info.exists())
        return Outcome<QByteArray>::Failure(u"The file is no longer there."_s);
    if (!info.isFile())
        return Outcome<QByteArray>::Failure(u"It is not a regular file, so it was left unread."_s);
    if (info.size() > formats::MaxImportBytes)
        return Outcome<QByteArray>::Failure(
            u"The file is %1 MiB; at most %2 MiB is read, so it was left unread."_s
                .arg(QString::number(double(info.size()) / (1 << 20), 'f', 1))
                .arg(formats::MaxImportBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::Failure(u"It cannot be read: %1."_s.arg(file.errorString()));
    // One byte past the limit, so a file that grew since is caught too.
    QByteArray bytes = file.read(formats::MaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::Failure(u"It cannot be read: %1."_s.arg(file.errorString()));
    return bytes;
}

// The notes a user would not see for themselves: the dish type is the
// menu's, shown in its box, whatever the source said about it.
QStringList ChangeNotes(const formats::Candidate& candidate)
{
    QStringList notes;
    for (const QString& note : candidate.Notes)
        if (!note.startsWith("The dish type "_L1) && !note.startsWith("The type of dish "_L1))
            notes.append(note);
    return notes;
}

DroppedRecipe Filled(const QList<formats::Candidate>& candidates, const QString& from)
{
    DroppedRecipe dropped;
    dropped.What = DroppedRecipe::Kind::Recipe;
    // The first whole recipe, of which a source has one at least; those
    // before it are said to be refused.
    const auto first =
        std::find_if(candidates.begin(), candidates.end(),
                     [](const formats::Candidate& candidate) { return candidate.Refusal.isEmpty(); });
    dropped.Record = first->Record;
    QStringList notes = ChangeNotes(*first);
    for (auto refused = candidates.begin(); refused != first; ++refused)
        notes.append(refused->Refusal);
    if (candidates.size() > 1)
        notes.append((first == candidates.begin()
                          ? u"%1 holds %2 recipes; the first is filled in."_s
                          : u"%1 holds %2 recipes; the first whole one is filled in."_s)
                         .arg(from)
                         .arg(candidates.size()));
    if (!notes.isEmpty())
        dropped.Notice =
            u"The recipe from %1 is filled in, with these changes: %2 Nothing is saved until \"Save "
            "Recipe\"."_s.arg(from, notes.join(u' '));
    return dropped;
}

DroppedRecipe Refusal(const QString& from, const QString& reason)
{
    DroppedRecipe dropped;
    dropped.What = DroppedRecipe::Kind::Refused;
    dropped.Notice = u"No recipe could be taken from %1. %2 The window is as it was."_s.arg(from, reason);
    return dropped;
}

} // namespace

DroppedRecipe ReadDrop(const QMimeData& data, const DishType* type, bool textMayBeTyped)
{
    formats::ImportOptions options;
    options.Type = type;
    if (const std::optional<QUrl> url = FirstRecipeFile(data)) {
        const QString path = url->toLocalFile();
        const QString from = u"\"%1\""_s.arg(QFileInfo(path).fileName());
        const Outcome<QByteArray> bytes = ReadFile(path);
        if (!bytes)
            return Refusal(from, bytes.Reason());
        const Outcome<QList<formats::Candidate>> read = formats::Import(bytes.Value(), path, options);
        return read ? Filled(read.Value(), from) : Refusal(from, read.Reason());
    }

    const QString from = u"the dropped text"_s;
    Outcome<QList<formats::Candidate>> read =
        Outcome<QList<formats::Candidate>>::Failure(u"It holds no text."_s);
    if (data.hasFormat(u"application/ld+json"_s))
        read = formats::ImportJson(data.data(u"application/ld+json"_s), options);
    else if (data.hasText())
        read = formats::Import(data.text().toUtf8(), QString(), options);
    else if (data.hasHtml())
        read = formats::ImportHtml(data.html().toUtf8(), options);
    if (read)
        return Filled(read.Value(), from);
    if (textMayBeTyped)
        return DroppedRecipe();
    return Refusal(from, read.Reason());
}

RecipeDropTarget::RecipeDropTarget(std::vector<QWidget*> boxes, std::vector<QWidget*> others,
                                   std::function<const DishType*()> type, Taker take)
    : boxes_(std::move(boxes)),
      type_(std::move(type)),
      take_(std::move(take))
{
    for (QWidget* widget : others) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
    }
    // A multi-line box gets its drags through its viewport.
    for (QWidget* box : std::vector<QWidget*>(boxes_)) {
        box->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) {
            area->viewport()->installEventFilter(this);
            boxes_.push_back(area->viewport());
        }
    }
}

bool RecipeDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type kind = event->type();
    if (kind != QEvent::DragEnter && kind != QEvent::DragMove && kind != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data)
        return false;
    const bool box = std::find(boxes_.cbegin(), boxes_.cend(), watched) != boxes_.cend();
    const bool file = HasRecipeFile(*data);
    const bool text = data->hasText() || data->hasHtml() || data->hasFormat(u"application/ld+json"_s);
    // Text over a box is the box's to show where it would go; a file is ours.
    if (kind != QEvent::Drop) {
        if (file || (text && !box)) {
            drop->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (!file && !text)
        return false;
    const DroppedRecipe dropped = ReadDrop(*data, type_(), box);
    if (dropped.What == DroppedRecipe::Kind::NotARecipe)
        return false;
    drop->acceptProposedAction();
    take_(dropped);
    return true;
}

} // namespace larderwick

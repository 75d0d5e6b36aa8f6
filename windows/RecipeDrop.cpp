/*
 * Lets a window take a recipe dropped on it, as a file or as text. An event filter on the window's
 * widgets accepts the drag, copies the dropped data and starts a read on a pool thread; the result
 * is queued back to the main thread and handed to the taker as a recipe or a refusal. Text dropped
 * over a box that proves to be no recipe is instead replayed into that box as an ordinary drop.
 * One read is awaited at a time, shown by a busy cursor; reading_ and the read's number decide
 * whether a result still counts.
 */
#include "RecipeDrop.h"

#include "CappedRead.h"
#include "Formats.h"
#include "PosixFile.h"
#include "RecipeSaving.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

bool IsRecipeFile(const QUrl& url)
{
    // Only the name is tested here, so a folder with a matching name passes and is refused later
    // by ReadFile.
    if (!url.isLocalFile())
        return false;
    // The extensions an import reads.
    return formats::ReadableByName(QFileInfo(url.toLocalFile()).fileName()) != nullptr;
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

// The bytes of a dropped file, up to one byte past what an import reads.
// What stat shows to be no regular file is never opened; O_NONBLOCK keeps
// a pipe put there since from blocking the read, and fstat decides.
Outcome<QByteArray> ReadFile(const QString& path)
{
    using Result = Outcome<QByteArray>;
    const auto unreadable = [](int error) {
        if (error == ENOENT)
            return Result::Failure(u"The file is no longer there."_s);
        return Result::Failure(u"It cannot be read: %1."_s.arg(ErrorText(error)));
    };
    const auto refused = [](const struct stat& status) {
        if (S_ISDIR(status.st_mode))
            return Result::Failure(u"It is a folder, not a file."_s);
        return Result::Failure(u"It is not a regular file, so it was left unread."_s);
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return unreadable(errno);
    if (!S_ISREG(status.st_mode))
        return refused(status);
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid())
        return unreadable(errno);
    if (::fstat(file.Get(), &status) != 0)
        return unreadable(errno);
    if (!S_ISREG(status.st_mode))
        return refused(status);
    if (status.st_size > formats::MaxImportBytes)
        return Result::Failure(
            TooLargeText(u"The file"_s, status.st_size, u"an import reads", formats::MaxImportBytes) + u'.');
    // One byte past the limit, so a file that grew since is caught too.
    QByteArray bytes;
    const qsizetype got = ReadCapped(file.Get(), formats::MaxImportBytes, bytes, qsizetype(status.st_size));
    if (got < 0)
        return unreadable(errno);
    bytes.truncate(got);
    return bytes;
}

// The notes a user would not see for themselves: the dish type is the
// menu's, shown in its box, whatever the source said about it.
QStringList ChangeNotes(const formats::Candidate& candidate)
{
    QStringList notes;
    for (const formats::Note& note : candidate.Notes)
        if (note.Kind != formats::NoteKind::DishType)
            notes.append(note.Text);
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
    // For a refused, a whole and another whole recipe, first is the second entry: the notes are
    // its own changes, the refusal of the first entry, and that the source holds 3 recipes.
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

DropContents DropContents::Of(const QMimeData& data)
{
    // The data belongs to the drag and cannot be used once the event is over, so what the worker
    // needs is copied here. A recipe file rules out the other forms.
    DropContents contents;
    if (const std::optional<QUrl> url = FirstRecipeFile(data)) {
        contents.Path = url->toLocalFile();
        return contents;
    }
    if (data.hasFormat(u"application/ld+json"_s))
        contents.LdJson = data.data(u"application/ld+json"_s);
    if (data.hasText())
        contents.Text = data.text();
    if (data.hasHtml())
        contents.Html = data.html();
    return contents;
}

// A file that gives no recipe is refused wherever it was dropped; textMayBeTyped bears only on
// text. This runs on a pool thread, so it must touch no widget.
DroppedRecipe ReadDrop(const DropContents& contents, const DishType* type, bool textMayBeTyped)
{
    formats::ImportOptions options;
    options.Type = type;
    if (!contents.Path.isEmpty()) {
        const QString from = u"\"%1\""_s.arg(QFileInfo(contents.Path).fileName());
        const Outcome<QByteArray> bytes = ReadFile(contents.Path);
        if (!bytes)
            return Refusal(from, bytes.Reason());
        const Outcome<QList<formats::Candidate>> read =
            formats::Import(bytes.Value(), contents.Path, options);
        return read ? Filled(read.Value(), from) : Refusal(from, read.Reason());
    }

    const QString from = u"the dropped text"_s;
    Outcome<QList<formats::Candidate>> read =
        Outcome<QList<formats::Candidate>>::Failure(u"It holds no text."_s);
    // Only the first form present is tried: when ld+json fails to import, the plain text and HTML
    // beside it are not read. With none present, the failure set above stands.
    if (contents.LdJson)
        read = formats::ImportJson(*contents.LdJson, options);
    else if (contents.Text)
        read = formats::Import(contents.Text->toUtf8(), QString(), options);
    else if (contents.Html)
        read = formats::ImportHtml(contents.Html->toUtf8(), options);
    if (read)
        return Filled(read.Value(), from);
    // Over a box, text need not be a recipe: the blank result makes Finished put it into the box.
    if (textMayBeTyped)
        return DroppedRecipe();
    return Refusal(from, read.Reason());
}

// Watches the window, its boxes and the other widgets, as a child that the window destroys. It
// must be built after the window's own widgets, since findChildren sees only those that exist by
// then. A widget met twice still has one filter, as Qt moves an installed one rather than adding
// it again.
RecipeDropTarget::RecipeDropTarget(QWidget* window, std::vector<QWidget*> boxes, std::vector<QWidget*> others,
                                   std::function<const DishType*()> type, Taker take)
    : QObject(window),
      window_(window),
      boxes_(std::move(boxes)),
      type_(std::move(type)),
      take_(std::move(take))
{
    others.insert(others.begin(), window);
    for (QWidget* widget : others) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
        watched_.push_back(widget);
    }
    // A multi-line box gets its drags through its viewport.
    for (QWidget* box : std::vector<QWidget*>(boxes_)) {
        box->installEventFilter(this);
        watched_.push_back(box);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) {
            area->viewport()->installEventFilter(this);
            // The viewport counts as a box too, since it is the widget that receives the drop. The
            // loop runs over a copy because growing boxes_ here could invalidate its iterators.
            boxes_.push_back(area->viewport());
            watched_.push_back(area->viewport());
        }
    }
    // Esc anywhere in the window cancels a read.
    for (QWidget* widget : window->findChildren<QWidget*>())
        widget->installEventFilter(this);
}

// True means the event ends here, false that the widget handles it as usual.
bool RecipeDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type kind = event->type();
    if (kind == QEvent::KeyPress && reading_) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Esc with the keypad modifier still counts; with Shift or Ctrl held, the key goes on to
        // the widget.
        if (key.key() == Qt::Key_Escape && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            StopReading();
            return true;
        }
        return false;
    }
    // An unloaded window is hidden at once and deleted later.
    if (kind == QEvent::Hide && watched == window_ && !event->spontaneous()) {
        // A spontaneous hide comes from the window system, as when the window is minimised, and
        // lets the read go on.
        StopReading();
        return false;
    }
    // handingOn_ is set while PutIntoBox sends its own events, which pass this filter too; taken
    // here, they would start another read of the same text.
    if (handingOn_ || (kind != QEvent::DragEnter && kind != QEvent::DragMove && kind != QEvent::Drop))
        return false;
    // Drag enter and move events derive from QDropEvent, so one cast serves all three kinds.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data)
        return false;
    // A drag within the window is the boxes' own editing.
    auto* source = qobject_cast<QWidget*>(drop->source());
    if (source && source->window() == window_)
        return false;
    if (reading_) {
        // Returning true keeps the event from the widget as well, so a drop changes no box while a
        // result is awaited.
        drop->ignore();
        return true;
    }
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
    drop->acceptProposedAction();
    // Text over a box is read first too, though its drag was left to the box. The position is in
    // the watched widget's coordinates, and that widget is kept as the box, so PutIntoBox can
    // reuse it.
    Start(DropContents::Of(*data), box ? static_cast<QWidget*>(watched) : nullptr, drop->position());
    return true;
}

void RecipeDropTarget::Start(DropContents contents, QWidget* box, QPointF position)
{
    const quint64 read = ++reads_;
    reading_ = true;
    box_ = box;
    position_ = position;
    contents_ = contents;
    ShowBusy(true);
    // The worker holds only a guarded pointer: a window unloaded meanwhile
    // takes the target with it, and the result is dropped.
    QPointer<RecipeDropTarget> target(this);
    // type_() is called while the lambda is made, on this thread, so the read uses the dish type
    // as it was at the drop.
    QThreadPool::globalInstance()->start(
        [target, read, contents = std::move(contents), type = type_(), typed = box != nullptr] {
            DroppedRecipe dropped = ReadDrop(contents, type, typed);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, read, dropped = std::move(dropped)] {
                    if (target)
                        target->Finished(read, dropped);
                },
                Qt::QueuedConnection);
        });
}

void RecipeDropTarget::Finished(quint64 read, const DroppedRecipe& dropped)
{
    // If read 1 is cancelled with Esc and a new drop starts read 2, reading_ is true again when 1
    // arrives, but 1 is not 2 and its result is dropped.
    if (!reading_ || read != reads_)
        return;
    // Done before take_, so the taker runs with the cursors restored and new drops allowed.
    StopReading();
    if (dropped.What != DroppedRecipe::Kind::NotARecipe) {
        take_(dropped);
        return;
    }
    const qsizetype size = contents_.Text ? contents_.Text->size() : 0;
    if (size > qsizetype(MaxRecipeFileBytes)) {
        DroppedRecipe refused;
        refused.What = DroppedRecipe::Kind::Refused;
        refused.Notice = TooLongForARecipeFile(size);
        take_(refused);
        return;
    }
    PutIntoBox(contents_);
}

void RecipeDropTarget::StopReading()
{
    reading_ = false;
    ShowBusy(false);
}

// The drop goes to the box as it would have gone at first, at the place it
// was made.
void RecipeDropTarget::PutIntoBox(const DropContents& contents)
{
    if (!box_)
        return;
    QMimeData data;
    if (contents.LdJson)
        data.setData(u"application/ld+json"_s, *contents.LdJson);
    if (contents.Text)
        data.setText(*contents.Text);
    if (contents.Html)
        data.setHtml(*contents.Html);
    // Qt delivers a drop only to the widget that took the drag's entry.
    handingOn_ = true;
    // data must outlive both events, which hold its address; sendEvent returns only once the box
    // has handled them.
    QDragEnterEvent enter(position_.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box_, &enter);
    QDropEvent drop(position_, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    if (enter.isAccepted())
        QCoreApplication::sendEvent(box_, &drop);
    handingOn_ = false;
}

void RecipeDropTarget::ShowBusy(bool busy)
{
    if (busy) {
        for (QWidget* widget : watched_) {
            // WA_SetCursor tells a cursor of the widget's own from an inherited one. An inherited
            // one is saved as nullopt and restored by unsetting, so that it goes on following the
            // parent.
            cursors_.emplace_back(widget,
                                  widget->testAttribute(Qt::WA_SetCursor)
                                      ? std::optional<QCursor>(widget->cursor())
                                      : std::nullopt);
            widget->setCursor(Qt::BusyCursor);
        }
        return;
    }
    for (const auto& [widget, cursor] : cursors_) {
        if (cursor)
            widget->setCursor(*cursor);
        else
            widget->unsetCursor();
    }
    // Emptied so that a further call with false does nothing, as when the window hides with no
    // read under way.
    cursors_.clear();
}

} // namespace larderwick

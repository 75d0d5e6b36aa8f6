#include "FileListBox.h"

#include "Controls.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace larderwick::toolkit {

FileListBox::FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                         int tabIndex, FileLister lister)
    : QListView(parent), lister_(std::move(lister))
{
    DesignControl(this, name, place, font, tabIndex);

    setModel(&model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current entry is the selected one: the view's own current index
    // can be set without a choice, e.g. on focus. Every change the user
    // makes to it is told, a choice taken away (a click below the entries,
    // Ctrl+click, Ctrl+Space) as well as one made, so that what the window
    // shows of the choice never goes stale.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            Q_EMIT Click();
    });
}

void FileListBox::SetPattern(const QString& pattern)
{
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    Fill({});
    StartReading({});
}

void FileListBox::ReRead(std::function<void()> then)
{
    StartReading(std::move(then));
}

void FileListBox::StartReading(std::function<void()> then)
{
    const quint64 read = ++reads_;
    reading_ = true;
    then_ = std::move(then);
    // The worker holds only a guarded pointer: a window unloaded meanwhile
    // takes its list with it, and the result is dropped.
    QPointer<FileListBox> list(this);
    QThreadPool::globalInstance()->start([list, read, lister = lister_, pattern = pattern_] {
        FileListing listing = lister(pattern);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [list, read, listing = std::move(listing)]() mutable {
                if (list)
                    list->ShowRead(read, std::move(listing));
            },
            Qt::QueuedConnection);
    });
}

void FileListBox::Fill(QList<FileListEntry> entries)
{
    QStringList texts;
    texts.reserve(entries.size());
    for (const FileListEntry& entry : entries)
        texts.append(entry.Text);
    filling_ = true;
    entries_ = std::move(entries);
    model_.setStringList(std::move(texts));
    filling_ = false;
}

void FileListBox::ShowRead(quint64 read, FileListing listing)
{
    if (read != reads_)
        return;
    // Kept by the file it stands for: two entries may show the same text.
    const std::optional<FileListEntry> current = CurrentEntry();
    Fill(std::move(listing.Entries));
    if (current) {
        const int row = static_cast<int>(entries_.indexOf(*current));
        if (row >= 0) {
            filling_ = true;
            selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
            filling_ = false;
        }
    }
    reading_ = false;
    if (const std::function<void()> then = std::exchange(then_, {}))
        then();
    if (!listing.Failure.isEmpty())
        Q_EMIT ReadFailed(listing.Failure);
    Q_EMIT ReadDone();
}

std::optional<FileListEntry> FileListBox::CurrentEntry() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = selected.first().row();
    if (row < 0 || row >= entries_.size())
        return std::nullopt;
    return entries_[row];
}

QString FileListBox::CurrentFileName() const
{
    const std::optional<FileListEntry> entry = CurrentEntry();
    return entry ? entry->Name : QString();
}

QString FileListBox::CurrentText() const
{
    const std::optional<FileListEntry> entry = CurrentEntry();
    return entry ? entry->Text : QString();
}

QStringList FileListBox::FileNames() const
{
    QStringList names;
    names.reserve(entries_.size());
    for (const FileListEntry& entry : entries_)
        names.append(entry.Name);
    return names;
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // Skips the item view's habit of making the first entry current when
    // the list gets the focus: only the user's choice makes one current.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

} // namespace larderwick::toolkit

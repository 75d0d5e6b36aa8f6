#include "FileListBox.h"

#include "Controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>

#include <climits>

namespace larderwick::toolkit {

struct FileListBox::PendingRead {
    QMutex mutex;
    QWaitCondition done;
    std::optional<FileListing> listing;
    // Until when a window being shown waits for it.
    QDeadlineTimer firstPaint{FirstPaintGraceMs};
};

namespace {

// Entries a lister gives as a list.
class ListedEntries : public FileListRows {
public:
    explicit ListedEntries(QList<FileListEntry> entries) : entries_(std::move(entries)) {}
    qsizetype Count() const override { return entries_.size(); }
    QString Text(qsizetype row) const override { return entries_[row].Text; }
    QString Name(qsizetype row) const override { return entries_[row].Name; }

private:
    QList<FileListEntry> entries_;
};

// Another read's rows but one: a list that drops an entry keeps the rest
// as they are, however many, and makes no copy of them.
class RowsWithout : public FileListRows {
public:
    RowsWithout(std::shared_ptr<const FileListRows> rows, qsizetype gone)
        : rows_(std::move(rows)),
          gone_(gone)
    {}
    qsizetype Count() const override { return rows_->Count() - 1; }
    QString Text(qsizetype row) const override { return rows_->Text(Skipping(row)); }
    QString Name(qsizetype row) const override { return rows_->Name(Skipping(row)); }
    qsizetype IndexOfName(const QString& name) const override
    {
        const qsizetype row = rows_->IndexOfName(name);
        return row < gone_ ? row : row == gone_ ? -1 : row - 1;
    }

private:
    qsizetype Skipping(qsizetype row) const { return row < gone_ ? row : row + 1; }

    std::shared_ptr<const FileListRows> rows_;
    qsizetype gone_;
};

} // namespace

qsizetype FileListRows::IndexOfName(const QString& name) const
{
    const qsizetype count = Count();
    for (qsizetype row = 0; row < count; ++row) {
        if (Name(row) == name)
            return row;
    }
    return -1;
}

qsizetype FileListRows::IndexOf(const FileListEntry& entry) const
{
    const qsizetype row = IndexOfName(entry.Name);
    return row >= 0 && Text(row) == entry.Text ? row : -1;
}

FileListEntries::FileListEntries(QList<FileListEntry> entries)
    : rows_(std::make_shared<ListedEntries>(std::move(entries)))
{}

FileListEntries FileListEntries::Without(qsizetype row) const
{
    return FileListEntries(std::make_shared<RowsWithout>(rows_, row));
}

int FileListBox::Model::rowCount(const QModelIndex& parent) const
{
    // A view takes an int; no folder this program lists comes near it.
    return parent.isValid() ? 0 : int(std::min<qsizetype>(entries_.Count(), INT_MAX));
}

QVariant FileListBox::Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return entries_.Text(index.row());
    return {};
}

void FileListBox::Model::Reset(FileListEntries entries)
{
    beginResetModel();
    // The earlier entries go after the view lets go of them.
    std::swap(entries_, entries);
    endResetModel();
}

void FileListBox::Model::Remove(int row)
{
    beginRemoveRows({}, row, row);
    entries_ = entries_.Without(row);
    endRemoveRows();
}

FileListBox::FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
                         FileLister lister)
    : QListView(parent),
      lister_(std::move(lister))
{
    DesignControl(this, name, place, font, tabIndex);

    setModel(&model_);
    // Items of one size: the view measures one row, not every row, so a
    // list of a million entries lays out at once.
    setUniformItemSizes(true);
    // Laid out a batch of rows at a time, so a list of a million entries
    // does not hold the window up while the view places every row; a
    // folder of everyday size is one batch, done before the first paint.
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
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
    busy_.setSingleShot(true);
    busy_.setInterval(BusyDelayMs);
    connect(&busy_, &QTimer::timeout, this, [this] { ShowBusy(reading_); });
}

void FileListBox::ShowBusy(bool busy)
{
    // On the list alone: the rest of the window, and other windows, work
    // on while the folder is read.
    if (busy)
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
}

void FileListBox::SetPattern(const QString& pattern)
{
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    Fill({});
    StartReading();
}

void FileListBox::ReRead()
{
    StartReading();
}

void FileListBox::Drop(const QString& fileName)
{
    const qsizetype row = model_.Entries().IndexOfName(fileName);
    if (row < 0 || row >= model_.rowCount())
        return;
    filling_ = true;
    // Else the view makes the next entry current, and chosen, in its place.
    if (selectionModel()->currentIndex().row() == row)
        selectionModel()->clearCurrentIndex();
    model_.Remove(int(row));
    filling_ = false;
}

void FileListBox::StartReading()
{
    const quint64 read = ++reads_;
    reading_ = true;
    // A read that supersedes a slow one keeps its cursor, if shown, and the
    // wait counted so far.
    if (!busy_.isActive() && !viewport()->testAttribute(Qt::WA_SetCursor))
        busy_.start();
    // The worker holds only a guarded pointer: a window unloaded meanwhile
    // takes its list with it, and the result is dropped.
    QPointer<FileListBox> list(this);
    pending_ = std::make_shared<PendingRead>();
    QThreadPool::globalInstance()->start(
        [list, read, pending = pending_, lister = lister_, pattern = pattern_] {
            FileListing listing = lister(pattern);
            {
                const QMutexLocker locker(&pending->mutex);
                pending->listing.emplace(std::move(listing));
                pending->done.wakeAll();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [list, read, pending] {
                    if (list)
                        list->TakeRead(read, pending, QDeadlineTimer(0));
                },
                Qt::QueuedConnection);
        });
}

void FileListBox::TakeRead(quint64 read, const std::shared_ptr<PendingRead>& pending, QDeadlineTimer wait)
{
    std::optional<FileListing> listing;
    {
        QMutexLocker locker(&pending->mutex);
        if (!pending->listing && !wait.hasExpired())
            pending->done.wait(&pending->mutex, wait);
        // Taken already, or not done in time.
        if (!pending->listing)
            return;
        listing = std::move(pending->listing);
        pending->listing.reset();
    }
    ShowRead(read, std::move(*listing));
}

void FileListBox::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (reading_ && pending_)
        TakeRead(reads_, pending_, pending_->firstPaint);
}

void FileListBox::Fill(FileListEntries entries)
{
    filling_ = true;
    model_.Reset(std::move(entries));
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
        const int row = static_cast<int>(model_.Entries().IndexOf(*current));
        if (row >= 0) {
            filling_ = true;
            selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
            filling_ = false;
        }
    }
    reading_ = false;
    busy_.stop();
    ShowBusy(false);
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
    if (row < 0 || row >= model_.Entries().Count())
        return std::nullopt;
    return model_.Entries().Entry(row);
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

QList<FileListEntry> FileListBox::Entries() const
{
    const FileListEntries& entries = model_.Entries();
    QList<FileListEntry> all;
    all.reserve(entries.Count());
    for (qsizetype row = 0; row < entries.Count(); ++row)
        all.append(entries.Entry(row));
    return all;
}

QStringList FileListBox::FileNames() const
{
    const FileListEntries& entries = model_.Entries();
    QStringList names;
    names.reserve(entries.Count());
    for (qsizetype row = 0; row < entries.Count(); ++row)
        names.append(entries.Name(row));
    return names;
}

QStringList FileListBox::Texts() const
{
    const FileListEntries& entries = model_.Entries();
    QStringList texts;
    texts.reserve(entries.Count());
    for (qsizetype row = 0; row < entries.Count(); ++row)
        texts.append(entries.Text(row));
    return texts;
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // Skips the item view's habit of making the first entry current when
    // the list gets the focus: only the user's choice makes one current.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

} // namespace larderwick::toolkit

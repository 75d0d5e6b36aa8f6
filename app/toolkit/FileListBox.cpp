#include "FileListBox.h"

#include "Form.h"
#include "RecipeStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace larderwick::toolkit {

FileListBox::FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                         int tabIndex)
    : QListView(parent)
{
    DesignControl(this, name, place, font, tabIndex);

    setModel(&model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current entry is the selected one: the view's own current index
    // can be set without a choice, e.g. on focus.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!filling_ && !selected.isEmpty())
                    Q_EMIT Click();
            });
}

void FileListBox::SetPattern(const QString& pattern)
{
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    filling_ = true;
    model_.setStringList(QStringList());
    filling_ = false;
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
    QThreadPool::globalInstance()->start([list, read, directory = QDir::currentPath(), pattern = pattern_] {
        Outcome<QStringList> listing = RecipeStore(directory).ListRecipeFiles(pattern);
        QStringList names = listing ? std::move(listing).Value() : QStringList();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [list, read, names = std::move(names)]() mutable {
                if (list)
                    list->ShowRead(read, std::move(names));
            },
            Qt::QueuedConnection);
    });
}

void FileListBox::ShowRead(quint64 read, QStringList names)
{
    if (read != reads_)
        return;
    const QString current = CurrentFileName();
    filling_ = true;
    model_.setStringList(std::move(names));
    if (!current.isEmpty()) {
        const int row = static_cast<int>(model_.stringList().indexOf(current));
        if (row >= 0)
            selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
    }
    filling_ = false;
    reading_ = false;
    if (const std::function<void()> then = std::exchange(then_, {}))
        then();
    Q_EMIT ReadDone();
}

QString FileListBox::CurrentFileName() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // Skips the item view's habit of making the first entry current when
    // the list gets the focus: only the user's choice makes one current.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

} // namespace larderwick::toolkit

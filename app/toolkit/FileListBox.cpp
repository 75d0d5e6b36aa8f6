#include "FileListBox.h"

#include "Form.h"
#include "RecipeStore.h"

#include <QDir>

namespace larderwick::toolkit {

FileListBox::FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                         int tabIndex)
    : QListView(parent)
{
    setObjectName(QLatin1StringView(name));
    setGeometry(TwipsToPixels(place));
    setFont(font);
    FormOf(this).AddControl(this, tabIndex);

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
    Fill(QString());
}

void FileListBox::ReRead()
{
    Fill(CurrentFileName());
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

void FileListBox::Fill(const QString& keepCurrent)
{
    const RecipeStore store(QDir::currentPath());
    Outcome<QStringList> listing = store.ListRecipeFiles(pattern_);
    filling_ = true;
    model_.setStringList(listing ? std::move(listing).Value() : QStringList());
    if (!keepCurrent.isEmpty()) {
        const int row = static_cast<int>(model_.stringList().indexOf(keepCurrent));
        if (row >= 0) {
            const QModelIndex index = model_.index(row);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    filling_ = false;
}

} // namespace larderwick::toolkit

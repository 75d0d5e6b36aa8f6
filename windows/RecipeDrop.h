#pragma once

#include "DishTypes.h"
#include "RecipeStore.h"

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace larderwick {

// What a drop brings to the Add window: a recipe to fill in (with a notice
// of what changed on the way, or none), a refusal to show, or nothing of
// ours, which the box under it takes as it always has.
struct DroppedRecipe {
    enum class Kind { NotARecipe, Recipe, Refused };
    Kind What = Kind::NotARecipe;
    RecipeRecord Record;
    QString Notice;
};

// What a drop holds, taken out of its QMimeData while the drop lasts, so
// that it can be read on another thread: the first recipe file (a local
// file whose extension an import reads, any letter case) among its URLs,
// else its texts.
struct DropContents {
    QString Path;
    std::optional<QByteArray> LdJson;
    std::optional<QString> Text;
    std::optional<QString> Html;

    static DropContents Of(const QMimeData& data);
    bool IsEmpty() const { return Path.isEmpty() && !LdJson && !Text && !Html; }
};

// The recipe file or the text of a recipe in another format, read with the
// formats library as `type`'s recipe. Files are read and refused with a
// reason; text that is no recipe is NotARecipe when `textMayBeTyped`, for
// the box to insert, and Refused otherwise. Safe on any thread.
DroppedRecipe ReadDrop(const DropContents& contents, const DishType* type, bool textMayBeTyped);

// Takes drops of recipes for the window and its boxes, ahead of the boxes
// themselves: `take` gets each drop that is a recipe or refused; plain text
// that is no recipe, dropped on a text box, goes into the box as it would
// have. A drop is read on a worker thread, so the window goes on answering:
// meanwhile its cursor shows it busy, Esc or unloading the window cancels
// the read (its result is dropped), and further drags from outside the
// window are refused.
class RecipeDropTarget : public QObject {
    Q_OBJECT
public:
    using Taker = std::function<void(const DroppedRecipe&)>;
    // `boxes` take typed text; `others` (a locked box) do not, nor does the
    // window itself.
    RecipeDropTarget(QWidget* window, std::vector<QWidget*> boxes, std::vector<QWidget*> others,
                     std::function<const DishType*()> type, Taker take);

    bool IsReading() const { return reading_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start(DropContents contents, QWidget* box, QPointF position);
    void Finished(quint64 read, const DroppedRecipe& dropped);
    // Ends the read going on; a result that comes later is dropped.
    void StopReading();
    void ShowBusy(bool busy);
    void PutIntoBox(const DropContents& contents);

    QWidget* window_;
    std::vector<QWidget*> boxes_;
    std::vector<QWidget*> watched_;
    std::function<const DishType*()> type_;
    Taker take_;

    bool reading_ = false;
    quint64 reads_ = 0;
    // Where text dropped on a box goes if it is no recipe.
    QPointer<QWidget> box_;
    QPointF position_;
    DropContents contents_;
    // A drop handed on to the box it was made on passes through the filter.
    bool handingOn_ = false;
    // The widgets' own cursors, put back when the read ends.
    std::vector<std::pair<QWidget*, std::optional<QCursor>>> cursors_;
};

} // namespace larderwick

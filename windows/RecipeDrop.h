#pragma once

#include "DishTypes.h"
#include "RecipeStore.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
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

// A recipe file (a local .json .html .htm .mmf .txt, any letter case) among
// the dropped URLs, or the text of a recipe in another format, read with the
// formats library as `type`'s recipe. Files are read and refused with a
// reason; text that is no recipe is NotARecipe when `textMayBeTyped`, for
// the box to insert, and Refused otherwise.
DroppedRecipe ReadDrop(const QMimeData& data, const DishType* type, bool textMayBeTyped);

// Takes drops of recipes for the window and its boxes, ahead of the boxes
// themselves: `take` gets each drop that is a recipe or refused; plain text
// that is no recipe, dropped on a text box, is left to the box.
class RecipeDropTarget : public QObject {
    Q_OBJECT
public:
    using Taker = std::function<void(const DroppedRecipe&)>;
    // `boxes` take typed text; `others` (the window, a locked box) do not.
    RecipeDropTarget(std::vector<QWidget*> boxes, std::vector<QWidget*> others,
                     std::function<const DishType*()> type, Taker take);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QWidget*> boxes_;
    std::function<const DishType*()> type_;
    Taker take_;
};

} // namespace larderwick

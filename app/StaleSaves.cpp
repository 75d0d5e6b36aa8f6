#include "StaleSaves.h"

#include <QEvent>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace larderwick {

namespace {

// Watches the window for its first paint, then hands the sweep to the
// thread pool and goes.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, RecipeStore store) : QObject(&window), store_(std::move(store))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the frame is flushed to the screen first.
            QTimer::singleShot(0, this, [this] {
                // A failure to remove a file harms nothing, and the folder's
                // real troubles show when it is used.
                QThreadPool::globalInstance()->start(
                    [store = store_] { (void)store.RemoveStaleSaves(RecipeStore::StaleSaveAge); });
                deleteLater();
            });
        }
        return false;
    }

private:
    RecipeStore store_;
};

} // namespace

void RemoveStaleSavesAfterFirstPaint(QWidget& window, const RecipeStore& store)
{
    new FirstPaintWatcher(window, store);
}

} // namespace larderwick

/*
 * Gives Qt's accessibility layer its own interfaces for forms, frames and combo boxes. A factory,
 * registered once, is handed a class name and an object and returns the matching wrapper, or null
 * so that Qt looks further. The form and frame wrappers share a base that works out its child list
 * afresh on each call from the widget tree and the form's tab indexes, so no state is kept that
 * could go stale. The combo box wrapper changes only what is told as value and which actions are
 * offered.
 */
#include "Accessibility.h"

#include "Controls.h"
#include "Form.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <limits>
#include <vector>

namespace larderwick::toolkit {

namespace {

QAccessible::Role AccessibleRole(WindowRole role)
{
    switch (role) {
    case WindowRole::Frame:
        return QAccessible::Window;
    case WindowRole::Dialog:
        return QAccessible::Dialog;
    case WindowRole::Notice:
        return QAccessible::AlertMessage;
    }
    // A role without a case would arrive here, which is undefined behaviour in a release build, so
    // a new WindowRole needs a case above.
    Q_UNREACHABLE();
}

// A window or a frame whose children are told in their tab order: a frame
// is drawn behind the controls over it, which puts it first among its
// siblings whatever its tab index.
class TabOrdered : public QAccessibleWidget {
public:
    TabOrdered(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    // Uses the same ordered list as childCount() and indexOfChild(), so the three agree on
    // positions; an index outside it gives null.
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> children = Children();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<QWidget*> children = Children();
        const auto found = std::find(children.begin(), children.end(), child->object());
        return found == children.end() ? -1 : static_cast<int>(found - children.begin());
    }

private:
    // Child widgets that are windows of their own are left out. Outside a Form there are no tab
    // indexes, and the order stays that of the widget tree.
    std::vector<QWidget*> Children() const
    {
        std::vector<QWidget*> children;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                children.push_back(child);
        }
        const auto* form = qobject_cast<const Form*>(widget()->window());
        if (!form)
            return children;
        const auto tabIndex = [form](const QWidget* control) {
            // A control without a tab index sorts last: indexes 2, none, 0 are told as 0, 2, none.
            // The stable sort keeps equal ones in tree order.
            return form->TabIndexOf(control).value_or(std::numeric_limits<int>::max());
        };
        std::stable_sort(children.begin(), children.end(), [&tabIndex](const QWidget* a, const QWidget* b) {
            return tabIndex(a) < tabIndex(b);
        });
        return children;
    }
};

class AccessibleForm : public TabOrdered {
public:
    explicit AccessibleForm(Form* form) : TabOrdered(form, AccessibleRole(form->Role())) {}
};

class AccessibleFrame : public TabOrdered {
public:
    explicit AccessibleFrame(Frame* frame) : TabOrdered(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the frame wins; the caption only fills in for a missing one.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const Frame*>(widget())->title();
        return TabOrdered::text(t);
    }
};

// Qt's own combo box on Linux gives its text as its name; a screen reader
// would announce "Dessert" for the box that holds the type of dish.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(ComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ComboBox* Box() const { return static_cast<ComboBox*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Qt asks the factory again with each base class name in turn, so a class derived from Form
    // gets this wrapper too.
    if (className == QLatin1StringView(Form::staticMetaObject.className()))
        return new AccessibleForm(static_cast<Form*>(object));
    if (className == QLatin1StringView(Frame::staticMetaObject.className()))
        return new AccessibleFrame(static_cast<Frame*>(object));
    if (className == QLatin1StringView(ComboBox::staticMetaObject.className()))
        return new AccessibleComboBox(static_cast<ComboBox*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    // The static local runs its initialiser on the first call only, so repeated calls do not
    // register the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace larderwick::toolkit

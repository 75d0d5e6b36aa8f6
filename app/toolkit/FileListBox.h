#pragma once

#include "Twips.h"

#include <QListView>
#include <QStringListModel>

namespace larderwick::toolkit {

// Lists the working directory's recipe files that match a pattern, by bare
// file name, through the recipe store's own listing rule. At most one entry
// is current (none in a new list); Click is raised when the user makes an
// entry current, by mouse or keyboard.
class FileListBox : public QListView {
    Q_OBJECT
public:
    FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                int tabIndex);

    const QString& Pattern() const { return pattern_; }
    // A new pattern re-reads the list with no entry current; the pattern
    // the list already has leaves the list and its current entry alone.
    void SetPattern(const QString& pattern);

    // Reads the directory again. The current entry stays current if its
    // file is still listed.
    void ReRead();

    // The current entry's file name, or empty while none is current.
    QString CurrentFileName() const;

    QStringList FileNames() const { return model_.stringList(); }

Q_SIGNALS:
    void Click();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void Fill(const QString& keepCurrent);

    QStringListModel model_;
    QString pattern_;
    bool filling_ = false;
};

} // namespace larderwick::toolkit

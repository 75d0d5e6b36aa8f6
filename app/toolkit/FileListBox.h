#pragma once

#include "Twips.h"

#include <QListView>
#include <QStringListModel>

#include <functional>

namespace larderwick::toolkit {

// Lists the working directory's recipe files that match a pattern, by bare
// file name, through the recipe store's own listing rule. At most one entry
// is current (none in a new list); Click is raised when the user makes an
// entry current, by mouse or keyboard.
//
// The directory is read on a worker thread, so a folder of many thousands
// of recipes never freezes the window; the list fills in when the read is
// done, and a newer read supersedes one still going.
class FileListBox : public QListView {
    Q_OBJECT
public:
    FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                int tabIndex);

    const QString& Pattern() const { return pattern_; }
    // A new pattern empties the list and reads it anew, with no entry
    // current; the pattern the list already has leaves the list and its
    // current entry alone.
    void SetPattern(const QString& pattern);

    // Reads the directory again, then runs `then`. The current entry stays
    // current if its file is still listed.
    void ReRead(std::function<void()> then = {});

    bool IsReading() const { return reading_; }

    // The current entry's file name, or empty while none is current.
    QString CurrentFileName() const;

    QStringList FileNames() const { return model_.stringList(); }

Q_SIGNALS:
    void Click();
    // A read has been shown.
    void ReadDone();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void StartReading(std::function<void()> then);
    void ShowRead(quint64 read, QStringList names);

    QStringListModel model_;
    QString pattern_;
    quint64 reads_ = 0;
    bool reading_ = false;
    std::function<void()> then_;
    bool filling_ = false;
};

} // namespace larderwick::toolkit

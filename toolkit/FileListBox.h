#pragma once

#include "Twips.h"

#include <QList>
#include <QListView>
#include <QStringListModel>

#include <functional>
#include <optional>

namespace larderwick::toolkit {

// One entry of a file list: the text it shows and the name of the file it
// stands for, which need not be the same (a name in another code page is
// shown readably, yet the file is reached by its own name).
struct FileListEntry {
    QString Text;
    QString Name;

    friend bool operator==(const FileListEntry&, const FileListEntry&) = default;
};

// What one read of a folder gives: its entries in the order to show, or why
// the folder could not be read.
struct FileListing {
    QList<FileListEntry> Entries;
    QString Failure;
};

// Reads the folder for a pattern. Called on a worker thread, so it must be
// safe to call from any thread.
using FileLister = std::function<FileListing(const QString& pattern)>;

// Lists a folder's files that match a pattern, through the lister it is
// given. At most one entry is current (none in a new list); Click is raised
// whenever the user changes which entry is current, by mouse or keyboard,
// also when the user leaves none current.
//
// The folder is read on a worker thread, so a folder of many thousands of
// recipes never freezes the window; the list fills in when the read is
// done, and a newer read supersedes one still going.
class FileListBox : public QListView {
    Q_OBJECT
public:
    FileListBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
                FileLister lister);

    const QString& Pattern() const { return pattern_; }
    // A new pattern empties the list and reads it anew, with no entry
    // current; the pattern the list already has leaves the list and its
    // current entry alone.
    void SetPattern(const QString& pattern);

    // Reads the folder again, then runs `then`. The current entry stays
    // current if its file is still listed.
    void ReRead(std::function<void()> then = {});

    bool IsReading() const { return reading_; }

    // The current entry, or none.
    std::optional<FileListEntry> CurrentEntry() const;
    // The current entry's file name, or empty while none is current.
    QString CurrentFileName() const;
    // The text the current entry shows, or empty while none is current.
    QString CurrentText() const;

    const QList<FileListEntry>& Entries() const { return entries_; }
    QStringList FileNames() const;
    QStringList Texts() const { return model_.stringList(); }

Q_SIGNALS:
    void Click();
    // A read failed; the list is left empty.
    void ReadFailed(const QString& reason);
    // A read has been shown.
    void ReadDone();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void StartReading(std::function<void()> then);
    void ShowRead(quint64 read, FileListing listing);
    void Fill(QList<FileListEntry> entries);

    FileLister lister_;
    QList<FileListEntry> entries_;
    QStringListModel model_;
    QString pattern_;
    quint64 reads_ = 0;
    bool reading_ = false;
    std::function<void()> then_;
    bool filling_ = false;
};

} // namespace larderwick::toolkit

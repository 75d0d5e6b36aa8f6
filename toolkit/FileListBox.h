#pragma once

#include "Twips.h"

#include <QAbstractListModel>
#include <QDeadlineTimer>
#include <QList>
#include <QListView>
#include <QTimer>

#include <functional>
#include <memory>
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

// The entries of one read, held however the lister holds them: a listing
// of a million files need not become a million texts, only the rows shown
// are asked for. Read from the windows' thread once made.
class FileListRows {
public:
    virtual ~FileListRows() = default;
    virtual qsizetype Count() const = 0;
    virtual QString Text(qsizetype row) const = 0;
    virtual QString Name(qsizetype row) const = 0;
    // The row of the file of that name, or -1. A folder holds each name
    // once, so a read lists it once at most.
    virtual qsizetype IndexOfName(const QString& name) const;
    // The row of the entry, or -1.
    qsizetype IndexOf(const FileListEntry& entry) const;
};

// A read's entries, in the order to show: a list of entries, or rows of
// the lister's own.
class FileListEntries {
public:
    FileListEntries() = default;
    FileListEntries(QList<FileListEntry> entries);
    explicit FileListEntries(std::shared_ptr<const FileListRows> rows) : rows_(std::move(rows)) {}

    qsizetype Count() const { return rows_ ? rows_->Count() : 0; }
    QString Text(qsizetype row) const { return rows_->Text(row); }
    QString Name(qsizetype row) const { return rows_->Name(row); }
    FileListEntry Entry(qsizetype row) const { return {Text(row), Name(row)}; }
    qsizetype IndexOf(const FileListEntry& entry) const { return rows_ ? rows_->IndexOf(entry) : -1; }
    qsizetype IndexOfName(const QString& name) const { return rows_ ? rows_->IndexOfName(name) : -1; }
    // The same entries but the one at `row`.
    FileListEntries Without(qsizetype row) const;

private:
    std::shared_ptr<const FileListRows> rows_;
};

// What one read of a folder gives: its entries in the order to show, or why
// the folder could not be read.
struct FileListing {
    FileListEntries Entries;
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
// done, and a newer read supersedes one still going. A read that takes
// longer than BusyDelay shows the busy cursor over the list until it is in.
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

    // Reads the folder again; ReadDone follows once the list shows it. The
    // current entry stays current if its file is still listed.
    void ReRead();

    // Takes the entry of `fileName` out of the list at once, as the next
    // read will: for a file the window itself has just removed, so that
    // the list shows it gone while the folder is read again. The current
    // entry stays current unless it is the one taken out; no Click.
    void Drop(const QString& fileName);

    bool IsReading() const { return reading_; }

    // Reads shorter than this never show the busy cursor, so it does not
    // flash on an everyday folder; a person notices a wait from about here.
    static constexpr int BusyDelayMs = 200;
    // How long from its start a window being shown waits for its list's
    // read: one that is done by then is in the window's first paint, as a
    // small folder always is; a longer one goes on filling in later. Less
    // than a frame, which also builds and paints the window.
    static constexpr int FirstPaintGraceMs = 10;

    // The current entry, or none.
    std::optional<FileListEntry> CurrentEntry() const;
    // The current entry's file name, or empty while none is current.
    QString CurrentFileName() const;
    // The text the current entry shows, or empty while none is current.
    QString CurrentText() const;

    qsizetype Count() const { return model_.Entries().Count(); }
    QList<FileListEntry> Entries() const;
    QStringList FileNames() const;
    QStringList Texts() const;

Q_SIGNALS:
    void Click();
    // A read failed; the list is left empty.
    void ReadFailed(const QString& reason);
    // A read has been shown.
    void ReadDone();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The entries as the view shows them: a row's text is made only when
    // the view asks for it, which with items of one size is for the rows
    // in sight.
    class Model : public QAbstractListModel {
    public:
        int rowCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        const FileListEntries& Entries() const { return entries_; }
        void Reset(FileListEntries entries);
        void Remove(int row);

    private:
        FileListEntries entries_;
    };

    // A read's result, handed over by the worker.
    struct PendingRead;

    void StartReading();
    void TakeRead(quint64 read, const std::shared_ptr<PendingRead>& pending, QDeadlineTimer wait);
    void ShowRead(quint64 read, FileListing listing);
    void Fill(FileListEntries entries);
    void ShowBusy(bool busy);

    FileLister lister_;
    Model model_;
    QString pattern_;
    quint64 reads_ = 0;
    bool reading_ = false;
    bool filling_ = false;
    QTimer busy_;
    std::shared_ptr<PendingRead> pending_;
};

} // namespace larderwick::toolkit

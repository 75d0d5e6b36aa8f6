#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

namespace larderwick {

// Select a recipe: choose one of the dish type's recipe files to view and
// edit.
class SelectWindow : public toolkit::Form {
    Q_OBJECT
public:
    explicit SelectWindow(Shell& shell);

    bool Load() override;
    void CloseBox() override { CloseClicked(); }

private:
    void NameChanged();
    void FileListClicked();
    void FileListRead();
    void FileListReadFailed(const QString& reason);
    void SelectClicked();
    void CloseClicked();

    Shell& shell_;

    toolkit::TextBox nameBox;
    toolkit::FileListBox fileList;
    toolkit::CommandButton selectButton;
    toolkit::CommandButton closeButton;
};

} // namespace larderwick

#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

namespace larderwick {

// Delete a recipe: delete the file of the dish type whose name is chosen
// from the list or typed.
class DeleteWindow : public toolkit::Form {
    Q_OBJECT
public:
    explicit DeleteWindow(Shell& shell);

    bool Load() override;
    void CloseBox() override { CloseClicked(); }

private:
    void FileListClicked();
    void FileListReadFailed(const QString& reason);
    void DeleteClicked();
    void CloseClicked();

    Shell& shell_;

    toolkit::TextBox nameBox;
    toolkit::FileListBox fileList;
    toolkit::CommandButton deleteButton;
    toolkit::CommandButton closeButton;
};

} // namespace larderwick

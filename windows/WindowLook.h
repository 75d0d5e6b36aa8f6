#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"

#include <QColor>
#include <QFont>

namespace larderwick {

// Tells the shell how to build each of the program's windows.
void RegisterWindows(Shell& shell);

inline const QColor White{0xFF, 0xFF, 0xFF};
inline const QColor NoticeRed{0xC0, 0x00, 0x00};
inline const toolkit::Colours OnWhite{QColor(), White};

// The bold fonts of the windows' controls. Frame captions take the
// window's own font, toolkit::WindowFont().
QFont CourierNew(qreal points, toolkit::FontSlant slant = toolkit::FontSlant::Upright);
QFont ButtonFont();

// The recipe files of `store` for a file list: each shown by its readable
// name and reached by its own. Safe on the list's worker thread: it holds a
// copy of the store, which shares the store's folder.
toolkit::FileLister RecipeFileLister(const RecipeStore& store);

// The notice text for a list whose folder could not be read.
QString ListingFailure(const QString& reason);

} // namespace larderwick

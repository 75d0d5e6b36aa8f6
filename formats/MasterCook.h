#pragma once

#include <QByteArrayView>

namespace larderwick::formats {

// Whether the bytes hold a line MasterCook's text export starts a recipe
// with: "*  Exported from  MasterCook  *" (any blanks, any edition named).
bool LooksLikeMasterCookText(QByteArrayView bytes);

} // namespace larderwick::formats

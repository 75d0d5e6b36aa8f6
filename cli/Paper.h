#pragma once

#include "Formats.h"

#include <QByteArray>
#include <QList>

#include <cstdio>

namespace larderwick::cli {

// The recipes as pages for paper: each recipe from a new page, its name as
// the heading, then its dish type, ingredients and directions, line by line,
// long lines wrapped, on the default printer's paper. As a PDF, or nothing
// when the pages could not be made.
QByteArray RecipesPdf(const QList<formats::ExportItem>& items);

// print NAME...: those pages on the default printer.
int RunPrint(int argc, const char* const argv[], std::FILE* out, std::FILE* err);

} // namespace larderwick::cli

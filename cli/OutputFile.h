#pragma once

#include "Outcome.h"

#include <QByteArray>

namespace larderwick::cli {

enum class Existing { Keep, Replace };

// Writes `bytes` to the file at `path` (a path in the file system's bytes)
// atomically: into a temporary file beside it, flushed, then renamed to
// `path`. With Existing::Keep a file already at `path` is never replaced,
// not even one that appears while writing; the reason then says so.
Outcome<void> WriteOutputFile(const QByteArray& path, const QByteArray& bytes, Existing existing);

} // namespace larderwick::cli

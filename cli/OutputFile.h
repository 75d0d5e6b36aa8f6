#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/types.h>

namespace larderwick::cli {

enum class Existing { Keep, Replace };

// Writes `bytes` to the file at `path` (a path in the file system's bytes)
// atomically: into a temporary file beside it, flushed, then put in place in
// one step. With Existing::Keep nothing already at `path` is ever replaced,
// not even a file that appears while writing. With Existing::Replace only a
// regular file is, and the new file keeps its permissions; a link, a pipe or
// a device is left as it is. A new file gets the permissions open(2) gives.
// Gives a warning for the user, mostly empty, or why nothing was written.
//
// The temporary file has no name where the file system allows (O_TMPFILE),
// so an export killed midway leaves nothing behind. Elsewhere it is a hidden
// file of a fixed pattern, and every export removes from the folder those
// left more than StaleTemporaryAge ago.
Outcome<QString> WriteOutputFile(const QByteArray& path, const QByteArray& bytes, Existing existing);

// The same for bytes made as they are written: `produce` hands them, part
// after part, to the `write` it is given, which gives false once a write
// has failed (the file is then given up, and the failure reported). When
// `produce` fails, nothing is written at `path` and its reason is given.
using PartWriter = std::function<bool(QByteArrayView part)>;
using OutputProducer = std::function<Outcome<void>(const PartWriter& write)>;
Outcome<QString> WriteOutputFile(const QByteArray& path, const OutputProducer& produce, Existing existing);

// An export writes its temporary file in seconds at most; an hour leaves a
// wide margin for a stalled network disk or a machine suspended midway.
inline constexpr std::chrono::seconds StaleTemporaryAge = std::chrono::hours(1);

// The steps tests replace: the open of the nameless temporary file in the
// folder `directory`, to refuse it as some file systems do, the write of
// the bytes, to stop an export midway, the start of their writeback
// (sync_file_range), the reservation of blocks ahead of them (fallocate)
// and the return of those left past the end (ftruncate), to fail them.
// Null puts the real call back.
using UnnamedOpenFunction = int (*)(int directory, int flags, mode_t mode);
using WriteFunction = bool (*)(int fd, QByteArrayView bytes);
using WritebackFunction = int (*)(int fd, off_t offset, off_t count, unsigned int flags);
using ReserveFunction = int (*)(int fd, int mode, off_t offset, off_t length);
using TrimFunction = int (*)(int fd, off_t size);
void SetOutputFileStepsForTesting(UnnamedOpenFunction open, WriteFunction write,
                                  WritebackFunction writeback = nullptr, ReserveFunction reserve = nullptr,
                                  TrimFunction trim = nullptr);

} // namespace larderwick::cli

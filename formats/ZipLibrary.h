/*
 * Declares a table of pointers to libzip functions and the call that loads it. The list macro
 * drives everything: it is expanded once here to declare a member for each name, and once in the
 * loader to look up the matching symbol, so the two cannot drift apart. Callers get the table from
 * LoadZipLibrary, check that it did not fail, and call through the members, which have libzip's
 * names without "zip_". To use another libzip function, add its name to the list; a library that
 * lacks any listed function is refused as a whole.
 */
#pragma once

#include "Outcome.h"

#include <zip.h>

namespace larderwick::formats {

// The libzip calls this program makes, in one list.
#define LARDERWICK_ZIP_CALLS(X)                                                                              \
    X(close)                                                                                                 \
    X(discard)                                                                                               \
    X(error_fini)                                                                                            \
    X(error_init)                                                                                            \
    X(error_init_with_code)                                                                                  \
    X(error_strerror)                                                                                        \
    X(fclose)                                                                                                \
    X(fdopen)                                                                                                \
    X(file_add)                                                                                              \
    X(file_strerror)                                                                                         \
    X(fopen_index)                                                                                           \
    X(fread)                                                                                                 \
    X(get_num_entries)                                                                                       \
    X(open_from_source)                                                                                      \
    X(source_buffer)                                                                                         \
    X(source_buffer_create)                                                                                  \
    X(source_close)                                                                                          \
    X(source_error)                                                                                          \
    X(source_free)                                                                                           \
    X(source_keep)                                                                                           \
    X(source_open)                                                                                           \
    X(source_read)                                                                                           \
    X(source_stat)                                                                                           \
    X(stat_index)                                                                                            \
    X(stat_init)                                                                                             \
    X(strerror)

// libzip, loaded when the first archive is read or made. Linked in, it and
// the cryptography library it depends on would be loaded and relocated at
// every start of the windows, which never use them.
struct ZipLibrary {
// For "close" this gives a member close with the type of a pointer to zip_close. The type comes
// from the declaration in zip.h, so calls through the pointer are checked like direct ones.
// Decltype does not evaluate its operand, so naming the function here does not make the program
// link against libzip.
#define LARDERWICK_ZIP_POINTER(name) decltype(&::zip_##name) name = nullptr;
    // Each pointer is null until the loader fills it, so a table made anywhere else cannot be
    // called through.
    LARDERWICK_ZIP_CALLS(LARDERWICK_ZIP_POINTER)
#undef LARDERWICK_ZIP_POINTER
};

// The loaded library, or why it cannot be loaded. Loaded once, by
// whichever thread asks first.
Outcome<const ZipLibrary*> LoadZipLibrary();

} // namespace larderwick::formats

/*
 * Opens libzip at run time and fills a table of its functions, which LoadZipLibrary hands out.
 */
#include "ZipLibrary.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// Library is complete only while Problem is empty; a failed load may leave some pointers set.
struct Loaded {
    ZipLibrary Library;
    QString Problem;
};

Loaded Load()
{
    Loaded loaded;
    const auto failed = [&loaded](const char* detail) {
        loaded.Problem = u"the zip library %1 cannot be loaded (%2)"_s.arg(
            QLatin1StringView(LARDERWICK_LIBZIP_SONAME), QString::fromLocal8Bit(detail));
        return loaded;
    };
    // Kept open for the rest of the run.
    void* handle = ::dlopen(LARDERWICK_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return failed(::dlerror());
// Looks up one function and stores it in the member of the same name; the first one missing ends
// Load with a failure.
#define LARDERWICK_ZIP_FIND(name)                                                                            \
    loaded.Library.name = reinterpret_cast<decltype(&::zip_##name)>(::dlsym(handle, "zip_" #name));          \
    if (!loaded.Library.name)                                                                                \
        return failed("it has no zip_" #name);
    LARDERWICK_ZIP_CALLS(LARDERWICK_ZIP_FIND)
#undef LARDERWICK_ZIP_FIND
    return loaded;
}

} // namespace

Outcome<const ZipLibrary*> LoadZipLibrary()
{
    // The language runs this initialisation once, even with several threads waiting. A failure is
    // kept too and not tried again.
    static const Loaded loaded = Load();
    if (!loaded.Problem.isEmpty())
        return Outcome<const ZipLibrary*>::Failure(loaded.Problem);
    return &loaded.Library;
}

} // namespace larderwick::formats

// Reads arbitrary bytes as a recipe file. Whatever reads must write back:
// to the same bytes when the input was in the form the store writes (CR LF
// items, the last one ended; empty lines after the fourth left out), and
// always to a file that reads the same.
#include "RecipeStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::string directory;

void RemoveDirectory()
{
    if (!directory.empty())
        QDir(QString::fromStdString(directory)).removeRecursively();
}

void Put(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::close(fd) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

QByteArray Get(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

[[noreturn]] void Fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each run saves with two fsyncs; on a tmpfs those cost nothing. The
    // scripts give a folder of their own, which they remove afterwards even
    // when libFuzzer's fork mode ends a worker without running atexit.
    const char* given = std::getenv("LARDERWICK_FUZZ_DIR");
    const char* base = given ? given : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    std::string pattern = std::string(base) + "/recipe-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        Fail("cannot make a temporary directory");
    directory = pattern;
    std::atexit(RemoveDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const larderwick::RecipeStore store(QString::fromStdString(directory));
    Put(directory + "/Input.des", data, size);

    const auto read = store.ReadRecipe(u"Input.des"_s);
    if (!read.Ok()) {
        if (read.Reason().isEmpty())
            Fail("a refusal without a reason");
        if (Get(directory + "/Input.des") != QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
            Fail("a refused file was changed");
        return 0;
    }

    const auto written = store.WriteRecipe(u"Output.des"_s, read.Value());
    if (!written.Ok())
        Fail("what was read cannot be written back:", written.Reason());
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray output = Get(directory + "/Output.des");
    const bool canonical = input.contains("\r\n") && input.endsWith("\r\n");
    // Empty lines after the fourth item are an editor's last line end, not
    // part of the recipe; the written form leaves them out.
    QByteArray expected = input;
    while (expected.count("\r\n") > 4 && expected.endsWith("\r\n\r\n"))
        expected.chop(2);
    if (canonical && output != expected)
        Fail("a file in the written form came back with other bytes");

    const auto again = store.ReadRecipe(u"Output.des"_s);
    if (!again.Ok())
        Fail("a written file cannot be read:", again.Reason());
    if (!(again.Value() == read.Value()))
        Fail("a written file reads differently");
    return 0;
}

#pragma once

#include <QFile>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace larderwick::testing {

// A compositor's socket that takes connections: enough for the program to
// see a Wayland desktop, which it must not go on to use without Qt's plugin.
class FakeCompositor {
public:
    explicit FakeCompositor(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0
            && (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
                || ::listen(fd_, 8) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FakeCompositor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;
    bool Listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace larderwick::testing

#pragma once

#include <QString>

#include <functional>

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace larderwick::testing {

// Root reads and writes files whatever their modes. For a case that needs a
// folder this process cannot read, the file-system user of the calling
// thread becomes "nobody" while `action` runs (Linux setfsuid: it drops
// root's overriding of modes, for that thread only); as any other user
// `action` runs as it is. Gives why that cannot be done here, or nothing.
inline QString AsAnotherUserWhenRoot(const std::function<void()>& action)
{
    if (::geteuid() != 0) {
        action();
        return QString();
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t other = nobody ? nobody->pw_uid : 65534;
    ::setfsuid(other);
    if (::setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(other)) {
        ::setfsuid(0);
        return QStringLiteral("running as root, which may not take another file-system user here");
    }
    action();
    ::setfsuid(0);
    return QString();
}

} // namespace larderwick::testing

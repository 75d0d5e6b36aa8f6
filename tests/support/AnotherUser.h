#pragma once

#include <QString>

#include <functional>

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace larderwick::testing {

// Root reads and writes files whatever their modes. For the cases that need
// a file this process cannot read or a folder it cannot write, the
// file-system user of this thread becomes "nobody" while `action` runs
// (Linux setfsuid: it drops root's overriding of modes, for this thread
// only). Gives why that cannot be done here, or nothing.
inline QString AsAnotherUserWhenRoot(const std::function<void()>& action)
{
    if (::geteuid() != 0) {
        action();
        return QString();
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t other = nobody ? nobody->pw_uid : 65534;
    ::setfsuid(other);
    if (::setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(other))
        return QStringLiteral("running as root, which may not take another file-system user here");
    action();
    ::setfsuid(0);
    return QString();
}

} // namespace larderwick::testing

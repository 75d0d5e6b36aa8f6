/*
 * Picks the Qt platform from the environment and tests whether its display can be reached.
 * ChoosePlatform may write QT_QPA_PLATFORM, which DisplayUnavailable reads back through
 * RequestedPlatforms, so it has to run first, and before the Qt application object, which reads
 * the variable when it is built. The probes open a real connection and drop it again, since a set
 * variable does not prove that a server is running.
 */
#include "Platform.h"

#include "PosixFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

// The platform names Qt will try, from QT_QPA_PLATFORM ("xcb", "wayland;xcb",
// "offscreen:fontengine=freetype"), or none when it picks by itself.
QStringList RequestedPlatforms()
{
    QStringList names;
    for (const QString& entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    // Blank names would otherwise make the list non-empty and so rule out both X11 and Wayland.
    names.removeAll(QString());
    return names;
}

bool XServerAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    // Needed after a failed connection as well, since xcb_connect returns an object in that case
    // too.
    xcb_disconnect(connection);
    return reached;
}

bool WaylandCompositorAnswers()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    // The runtime folder is put in front only of a relative name; one starting with "/" is used as
    // it stands.
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    // At least one zero byte has to remain after the copied path to end it.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Valid() is asked first, so connect is not tried when no socket could be made.
    return connection.Valid()
        && ::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether Qt can find its Wayland platform plugin, where it looks for
// platform plugins.
bool WaylandPluginInstalled()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"_L1};
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders.append(folder + "/platforms"_L1);
    if (const QString folder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !folder.isEmpty())
        folders.append(folder);
    // One match in any of the folders is enough, so their order does not change the result.
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({u"libqwayland*.so"_s}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString DisplayUnavailable()
{
    const QStringList platforms = RequestedPlatforms();
    const bool x11 = platforms.isEmpty() || platforms.contains("xcb"_L1);
    const bool wayland =
        platforms.isEmpty() || platforms.contains("wayland"_L1) || platforms.contains("wayland-egl"_L1);
    if (!x11 && !wayland)
        return QString();

    const bool hasX = x11 && !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool hasWayland = wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!hasX && !hasWayland)
        return u"larderwick: no display: set DISPLAY or start it from the desktop"_s;
    if ((hasWayland && WaylandCompositorAnswers()) || (hasX && XServerAnswers()))
        return QString();
    // When both displays were tried and failed, the message names the X one.
    const QString display = hasX ? qEnvironmentVariable("DISPLAY") : qEnvironmentVariable("WAYLAND_DISPLAY");
    return u"larderwick: cannot reach the display \"%1\": set DISPLAY to a running one or start it from the "
           "desktop"_s.arg(display);
}

QString ChoosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Changes this process's environment, so programs it starts afterwards inherit the choice
        // unless given another environment.
        qputenv("QT_QPA_PLATFORM", "xcb");
        return QString();
    }
    // Checked before the variable is set, so a failure leaves the environment as it was.
    if (!WaylandPluginInstalled())
        return u"larderwick: this Wayland desktop has no X server and Qt's Wayland support is not installed: "
               "install qt6-wayland, or run XWayland and set DISPLAY"_s;
    qputenv("QT_QPA_PLATFORM", "wayland");
    return QString();
}

} // namespace larderwick

#include "ChildProcess.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace larderwick::e2e {

ChildProcess::ChildProcess()
{
    const pid_t test = ::getpid();
    // Runs in the child between fork and exec; the request survives the exec.
    // A test that died before the request took hold leaves no one to ask for it.
    setChildProcessModifier([test] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)
            ::_exit(127);
    });
}

ChildProcess::~ChildProcess()
{
    End();
}

void ChildProcess::End()
{
    if (state() == QProcess::NotRunning)
        return;
    // TERM first, so that an X server removes its lock and socket.
    terminate();
    if (waitForFinished(5000))
        return;
    kill();
    waitForFinished(-1);
}

} // namespace larderwick::e2e

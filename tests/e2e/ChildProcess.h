#pragma once

#include <QProcess>

namespace larderwick::e2e {

// A process a test starts, which never outlives the test: the destructor
// kills it by its PID and waits for it, so every way out of a test function
// (a failed QVERIFY's early return included) ends it; and the kernel kills
// it (SIGKILL) when the test process itself dies first, on a crash, a
// watchdog's abort or a signal from ctest, where no destructor runs.
class ChildProcess : public QProcess {
public:
    ChildProcess();
    ~ChildProcess() override;

    // Ends the process, if it still runs, and waits for it: SIGTERM, and
    // SIGKILL when that has not ended it within 5 s.
    void End();
};

} // namespace larderwick::e2e

#pragma once

#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace varnholt::test {

// A share whose every look below its top sleeps (tests/e2e/SleepingShare.cpp)
// mounted at `mount`, gone before the test folder is removed, also after a
// failure: removing the folder would sleep in the share.
class SleepingShare {
public:
    explicit SleepingShare(const std::filesystem::path &mount) {
        const QByteArray program = qgetenv("SLEEPING_SHARE");
        if (program.isEmpty() || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            return;
        }
        std::filesystem::create_directory(mount);
        m_process.start(QString::fromLocal8Bit(program), {QString::fromStdString(mount.native())});
        const std::string wanted = " " + mount.string() + " fuse";
        m_mounted = QTest::qWaitFor(
            [&wanted] {
                std::ifstream mounts("/proc/mounts");
                for (std::string line; std::getline(mounts, line);) {
                    if (line.find(wanted) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            5000);
    }
    SleepingShare(const SleepingShare &) = delete;
    SleepingShare &operator=(const SleepingShare &) = delete;
    ~SleepingShare() {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        QProcess::execute(QStringLiteral("umount"),
                          {QStringLiteral("-l"), m_process.arguments().constFirst()});
        m_process.kill();
        m_process.waitForFinished();
    }
    [[nodiscard]] bool Mounted() const { return m_mounted; }
    // The share's server, a child of the test.
    [[nodiscard]] qint64 Server() const { return m_process.processId(); }

private:
    QProcess m_process;
    bool m_mounted = false;
};

} // namespace varnholt::test

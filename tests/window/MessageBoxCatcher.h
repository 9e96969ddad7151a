#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <optional>

namespace varnholt::test {

// Answers the next modal message box with its OK button and records what it
// showed. Start it before the code that opens the box.
class MessageBoxCatcher : public QObject {
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxCatcher() {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxCatcher::Poll);
        m_poll.start();
    }

    // The box seen, or nothing if none appeared within `timeoutMs`.
    [[nodiscard]] std::optional<Seen> Wait(int timeoutMs = 5000) {
        for (int waited = 0; !m_seen && waited < timeoutMs; waited += 10) {
            QTest::qWait(10);
        }
        return m_seen;
    }

private:
    void Poll() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || m_seen) {
            return;
        }
        m_seen = Seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        m_poll.stop();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer m_poll;
    std::optional<Seen> m_seen;
};

} // namespace varnholt::test

#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

        friend bool operator==(const Seen &, const Seen &) = default;
        // For QCOMPARE's failure messages.
        friend char *toString(const Seen &seen) {
            return qstrdup(qPrintable(QStringLiteral("[%1] %2 (icon %3, buttons %4)")
                                          .arg(seen.caption, seen.text)
                                          .arg(seen.icon)
                                          .arg(seen.buttons.toInt())));
        }
    };

    // What the program shows for its own messages: caption, text, OK only.
    static Seen Message(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                        const QString &caption = QStringLiteral("Varnholt")) {
        return {caption, text, icon, QMessageBox::Ok};
    }

    MessageBoxCatcher() {
        m_poll.setInterval(0); // whenever the box's event loop is idle
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxCatcher::Poll);
        m_poll.start();
    }

    // The box seen, or nothing if none appeared within `timeoutMs`.
    [[nodiscard]] std::optional<Seen> Wait(int timeoutMs = 5000) {
        QElapsedTimer waited;
        waited.start();
        while (!m_seen && waited.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return m_seen;
    }

    // Whether the window that owns the box was on screen when the box was seen.
    [[nodiscard]] bool OwnerWasOnScreen() const { return m_ownerOnScreen; }

private:
    void Poll() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || m_seen) {
            return;
        }
        m_seen = Seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        const QWidget *owner = box->parentWidget();
        m_ownerOnScreen = owner != nullptr && owner->windowHandle() != nullptr &&
                          owner->windowHandle()->isExposed();
        m_poll.stop();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer m_poll;
    std::optional<Seen> m_seen;
    bool m_ownerOnScreen = false;
};

} // namespace varnholt::test

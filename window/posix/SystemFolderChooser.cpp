#include "SystemFolderChooser.h"

#include "TypedFolder.h"
#include "Waits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace varnholt {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The Response signal's codes.
constexpr uint kChosen = 0;
constexpr uint kCancelled = 1;
// The first version of the chooser that passes current_folder of OpenFile on
// to its picker; older ones open where they like ("Recent" in GTK's).
constexpr uint kFolderHonouredFrom = 4;
// A reply that comes after the program has gone on to its own chooser still
// arrives this long, to have its request closed.
constexpr int kLateReplyMilliseconds = 5 * 60 * 1000;

// The window as the portal names a parent: "x11:<hex id>" on X11; none
// elsewhere, since the toolkit exports no Wayland handle here.
QString ParentWindow(const QWidget *parent) {
    if (parent == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

// Where the portal sends its answer to a request made with `token`.
QString RequestPath(const QDBusConnection &bus, const QString &token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Ends a picker the program no longer waits for.
void CloseRequest(const QDBusConnection &bus, const QString &handle) {
    (void)bus.send(
        QDBusMessage::createMethodCall(kPortalService, handle, kRequest, QStringLiteral("Close")));
}

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool AnswersWhileAsking(const QWidget *widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(kAnswersWhileSystemChooses).toBool()) {
            return true;
        }
    }
    return false;
}

} // namespace

// One question to the portal, waited for with the window's events running:
// its calls each within kPortalReplyWait, then the player's answer for as long
// as the picker is up, while the window answers only what leaves it.
class PortalAsk : public QObject {
    Q_OBJECT

public:
    PortalAsk(const QDBusConnection &bus, QWidget *window)
        : m_bus(bus)
        , m_window(window)
        , m_gone(kPortalService, m_bus, QDBusServiceWatcher::WatchForUnregistration) {
        // A portal that ends before it answers answers nothing.
        connect(&m_gone, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            m_portalGone = true;
            Wake();
        });
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, &PortalAsk::Wake);
        if (m_window != nullptr) {
            QCoreApplication::instance()->installEventFilter(this);
        }
    }
    PortalAsk(const PortalAsk &) = delete;
    PortalAsk &operator=(const PortalAsk &) = delete;
    ~PortalAsk() override {
        if (m_subscribed) {
            (void)m_bus.disconnect(kPortalService, m_handle, kRequest, QStringLiteral("Response"),
                                   this, SLOT(Response(uint, QVariantMap)));
        }
    }

    // Whether the player left the window (Exit, its close box) meanwhile, or
    // the program is ending: the answer no longer matters.
    [[nodiscard]] bool Left() const { return m_left; }

    // The chooser's version; 0 when the portal does not say; nothing when no
    // portal answered in time.
    [[nodiscard]] std::optional<uint> Version() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << kFileChooser << QStringLiteral("version");
        const std::optional<QDBusMessage> reply = Reply(get);
        if (!reply) {
            return std::nullopt;
        }
        if (reply->type() != QDBusMessage::ReplyMessage) {
            // No such service at all: nothing to ask; else a portal too old to say.
            if (reply->errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
                return std::nullopt;
            }
            return 0U;
        }
        return qvariant_cast<QDBusVariant>(reply->arguments().value(0)).variant().toUInt();
    }

    // Asks for a folder and waits for the player's answer.
    [[nodiscard]] SystemAnswer Open(QDBusMessage call, const QString &token) {
        // Subscribed before the call, so that no answer can come first.
        if (!Subscribe(RequestPath(m_bus, token))) {
            return {};
        }
        m_picking.start();
        const std::optional<QDBusMessage> reply = Reply(std::move(call), true);
        if (!reply || reply->type() != QDBusMessage::ReplyMessage) {
            return Gone();
        }
        const QString handle = qvariant_cast<QDBusObjectPath>(reply->arguments().value(0)).path();
        // An older portal's own path for the request.
        if (handle != m_handle && !Subscribe(handle)) {
            CloseRequest(m_bus, handle);
            return {};
        }
        while (!m_answered && !m_left && !m_portalGone) {
            Wait();
        }
        if (!m_answered) {
            CloseRequest(m_bus, m_handle);
            return Gone();
        }
        return m_answer;
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr || widget->window() != m_window) {
            return false;
        }
        // Minimised is not left: only the program hides its window.
        if (widget == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
            m_left = true;
            Wake();
            return false;
        }
        // A second question over the first (OK again) would stack pickers.
        return IsInput(event->type()) && !AnswersWhileAsking(widget);
    }

public slots:
    void Response(uint response, const QVariantMap &results) {
        m_answered = true;
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        if (response == kChosen && !uris.isEmpty()) {
            if (std::optional<std::filesystem::path> folder =
                    PathOfFileUri(uris.front().toUtf8())) {
                m_answer = {SystemAnswer::Kind::Chosen, std::move(*folder)};
            }
        } else if (response == kCancelled ||
                   (response != kChosen && m_picking.elapsed() >= kPortalNoPickerWithin.count())) {
            m_answer.kind = SystemAnswer::Kind::Cancelled;
        }
        Wake();
    }

private:
    void Wake() {
        m_woken = true;
        m_loop.quit();
    }

    // Runs the window's events until something here changes. The loop ended
    // by anything else is the program ending (QCoreApplication::exit ends
    // every loop, and each one begun after it at once): the player has left.
    void Wait() {
        m_woken = false;
        m_loop.exec();
        if (!m_woken) {
            m_left = true;
        }
    }

    [[nodiscard]] SystemAnswer Gone() const {
        return m_left ? SystemAnswer{SystemAnswer::Kind::Cancelled, {}} : SystemAnswer{};
    }

    [[nodiscard]] bool Subscribe(const QString &handle) {
        if (m_subscribed) {
            (void)m_bus.disconnect(kPortalService, m_handle, kRequest, QStringLiteral("Response"),
                                   this, SLOT(Response(uint, QVariantMap)));
        }
        m_handle = handle;
        m_subscribed = m_bus.connect(kPortalService, m_handle, kRequest, QStringLiteral("Response"),
                                     this, SLOT(Response(uint, QVariantMap)));
        return m_subscribed;
    }

    // The reply to `call` within kPortalReplyWait; nothing when none came in
    // time, the portal left or the player did. A request the portal still
    // opens after that is closed as soon as its reply comes.
    [[nodiscard]] std::optional<QDBusMessage> Reply(QDBusMessage call, bool opensRequest = false) {
        auto *watcher =
            new QDBusPendingCallWatcher(m_bus.asyncCall(call, kLateReplyMilliseconds), nullptr);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalAsk::Wake);
        m_limit.start(kPortalReplyWait);
        while (!watcher->isFinished() && m_limit.isActive() && !m_left && !m_portalGone) {
            Wait();
        }
        m_limit.stop();
        if (watcher->isFinished()) {
            const QDBusMessage reply = watcher->reply();
            delete watcher;
            return reply;
        }
        watcher->disconnect(this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [bus = m_bus, opensRequest](QDBusPendingCallWatcher *late) {
                             const QDBusPendingReply<QDBusObjectPath> reply = *late;
                             if (opensRequest && reply.isValid()) {
                                 CloseRequest(bus, reply.value().path());
                             }
                             late->deleteLater();
                         });
        return std::nullopt;
    }

    QDBusConnection m_bus;
    QWidget *m_window;
    QEventLoop m_loop;
    QTimer m_limit;
    QDBusServiceWatcher m_gone;
    QElapsedTimer m_picking;
    QString m_handle;
    bool m_subscribed = false;
    bool m_answered = false;
    bool m_left = false;
    bool m_portalGone = false;
    bool m_woken = false;
    SystemAnswer m_answer;
};

// libdbus's own rule for a session bus it takes without starting one: the
// address given, else the user's own socket at $XDG_RUNTIME_DIR/bus. Anything
// else makes it start a bus through dbus-launch, which (with the portals and
// the FUSE mount it starts) outlives the program; the toolkit's bridge to
// screen readers asks for the bus at its start, the chooser later.
void KeepFromStartingSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0 &&
        S_ISSOCK(status.st_mode) && status.st_uid == ::getuid()) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
}

SystemAnswer AskSystemForFolder(QWidget *parent, const QString &title, const QString &note,
                                const std::filesystem::path &start) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return {};
    }
    PortalAsk ask(bus, parent == nullptr ? nullptr : parent->window());
    const std::optional<uint> version = ask.Version();
    if (ask.Left()) {
        return {SystemAnswer::Kind::Cancelled, {}};
    }
    if (!version) {
        return {};
    }
    const QString token = QStringLiteral("varnholt%1").arg(QRandomGenerator::global()->generate());
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("directory"), true},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("accept_label"), QStringLiteral("Choose")}};
    if (*version >= kFolderHonouredFrom) {
        QByteArray folder(start.native().data(), static_cast<qsizetype>(start.native().size()));
        folder.append('\0');
        options.insert(QStringLiteral("current_folder"), folder);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kFileChooser,
                                                       QStringLiteral("OpenFile"));
    call << ParentWindow(parent) << (note.isEmpty() ? title : title + QStringLiteral(": ") + note)
         << options;
    return ask.Open(std::move(call), token);
}

} // namespace varnholt

#include "SystemFolderChooser.moc"

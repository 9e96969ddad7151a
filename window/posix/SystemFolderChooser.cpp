#include "SystemFolderChooser.h"

#include "TypedFolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QVariantMap>
#include <QWidget>

namespace varnholt {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The Response signal's codes.
constexpr uint kChosen = 0;
constexpr uint kCancelled = 1;
// How long the portal may take to put its dialog up (it may first have to be started).
constexpr int kCallMilliseconds = 25000;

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

} // namespace

// Receives the portal's Response signal, which QtDBus delivers to a slot by name.
class PortalResponse : public QObject {
    Q_OBJECT

public:
    explicit PortalResponse(QEventLoop *loop)
        : m_loop(loop) {}

    [[nodiscard]] const SystemAnswer &Answer() const { return m_answer; }
    void Fail() {
        m_answer = {};
        m_loop->quit();
    }

public slots:
    void Response(uint response, const QVariantMap &results) {
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        if (response == kChosen && !uris.isEmpty()) {
            if (std::optional<std::filesystem::path> folder =
                    PathOfFileUri(uris.front().toUtf8())) {
                m_answer = {SystemAnswer::Kind::Chosen, std::move(*folder)};
            }
        } else if (response == kCancelled) {
            m_answer.kind = SystemAnswer::Kind::Cancelled;
        }
        m_loop->quit();
    }

private:
    QEventLoop *m_loop;
    SystemAnswer m_answer;
};

SystemAnswer AskSystemForFolder(QWidget *parent, const QString &title, const QString &note,
                                const std::filesystem::path &start) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return {};
    }
    QEventLoop loop;
    PortalResponse response(&loop);
    const QString token = QStringLiteral("varnholt%1").arg(QRandomGenerator::global()->generate());
    // Subscribed before the call, so that no answer can come first.
    QString handle = RequestPath(bus, token);
    const auto subscribe = [&bus, &response](const QString &path) {
        return bus.connect(kPortalService, path, kRequest, QStringLiteral("Response"), &response,
                           SLOT(Response(uint, QVariantMap)));
    };
    if (!subscribe(handle)) {
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kFileChooser,
                                                       QStringLiteral("OpenFile"));
    QByteArray folder(start.native().data(), static_cast<qsizetype>(start.native().size()));
    folder.append('\0');
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("directory"), true},
                              {QStringLiteral("modal"), true},
                              {QStringLiteral("accept_label"), QStringLiteral("Choose")},
                              {QStringLiteral("current_folder"), folder}};
    call << ParentWindow(parent) << (note.isEmpty() ? title : title + QStringLiteral(": ") + note)
         << options;
    QDBusPendingCallWatcher opened(bus.asyncCall(call, kCallMilliseconds));
    QObject::connect(&opened, &QDBusPendingCallWatcher::finished, &response,
                     [&](QDBusPendingCallWatcher *watcher) {
                         const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                         if (reply.isError()) {
                             response.Fail();
                         } else if (reply.value().path() != handle) {
                             // An older portal's own path for the request.
                             bus.disconnect(kPortalService, handle, kRequest,
                                            QStringLiteral("Response"), &response,
                                            SLOT(Response(uint, QVariantMap)));
                             handle = reply.value().path();
                             if (!subscribe(handle)) {
                                 response.Fail();
                             }
                         }
                     });
    // A portal that ends before it answers answers nothing.
    QDBusServiceWatcher gone(kPortalService, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &response,
                     [&response] { response.Fail(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    bus.disconnect(kPortalService, handle, kRequest, QStringLiteral("Response"), &response,
                   SLOT(Response(uint, QVariantMap)));
    return response.Answer();
}

} // namespace varnholt

#include "SystemFolderChooser.moc"

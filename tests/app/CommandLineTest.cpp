/*
 * Tests how the command line is parsed, which platforms are tried in what order, what is reported
 * when no display can be reached, the X handshake under signals, and the help text for message
 * boxes. initTestCase builds a folder tree, binds sockets that play X servers and a compositor,
 * and starts one thread that answers on some of them. The data functions then build their rows
 * from the display numbers it found, so they depend on it having run. Tests change environment
 * variables through ScopedVariable, which puts them back, and cleanupTestCase stops the thread
 * before it closes the sockets.
 */
#include "CommandLine.h"
#include "ArgumentText.h"
#include "CommandLineText.h"
#include "DisplayProbe.h"
#include "DisplayTexts.h"
#include "posix/XHandshake.h"

#include "TestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Must stand at global scope, outside the namespace; it lets parse_data store a Request in a
// column and parse fetch it.
Q_DECLARE_METATYPE(varnholt::CommandLine::Request)

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using Request = CommandLine::Request;

// Holds a space, Latin letters beyond ASCII and two Chinese characters, so a wrong conversion of
// the UTF-8 bytes shows up as a folder that is not found.
const fs::path kNonAsciiName(u8"Spiele \u00e4\u00f6\u00df \u5175\u58eb");

QString Text(const fs::path &path) {
    return QFileInfo(path).filePath();
}

// Restores an environment variable when the test ends, however it ends.
class ScopedVariable {
public:
    // The old value is taken while the members are initialised, before Set changes the variable.
    // Set and unset are told apart, so a variable that was set but empty comes back empty and not
    // unset. The name is kept as a bare pointer and must outlive the object; the callers pass
    // literals.
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt) {
        Set(value);
    }
    // A copy would restore the variable a second time, possibly after another object had changed
    // it.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;
    ~ScopedVariable() { Set(m_old); }

private:
    void Set(const std::optional<QByteArray> &value) const {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Empty means unset.
std::optional<QByteArray> ValueOf(const QByteArray &value) {
    // A test row therefore cannot ask for a variable that is set but empty.
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// A socket bound to `path`, or -1 when the name is taken. Listening, it
// accepts connections (the kernel completes them without accept()); only
// bound, it refuses them, and keeps anyone else from listening there.
int Bind(const std::string &path, bool abstract, bool listening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the zeroed address already holds, so the
    // text goes in one byte later.
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Every byte within the length belongs to an abstract name, so it must end exactly with the
    // text. For "/tmp/.X11-unix/X4811", 20 characters, that is the offset of sun_path plus 1 plus
    // 20. A name on disk counts its closing zero instead, which gives the same sum.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    if (bound < 0) {
        qFatal("no socket: %s", std::strerror(errno));
    }
    // A failure here is expected when another process holds the name; the caller then moves on to
    // the next display number. Failing to make a socket at all ends the test program.
    if (bind(bound, reinterpret_cast<const sockaddr *>(&address), length) != 0 ||
        (listening && listen(bound, 16) != 0)) {
        close(bound);
        return -1;
    }
    return bound;
}

// A socket listening on the loopback address at `port`, or -1 when it is taken.
int ListenOnLoopback(int port) {
    const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bound < 0) {
        qFatal("no socket: %s", std::strerror(errno));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(bound, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(bound, 16) != 0) {
        close(bound);
        return -1;
    }
    return bound;
}

// The same text serves twice: as the abstract socket name that Bind takes, and as the file path
// whose absence the tests check before they use a display as unreachable.
std::string XSocket(int display) {
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

// One entry of an X authority file as the X library reads it: the family, then
// each field after its length, big-endian. For a server on this host.
std::string LocalAuthority(int display, std::string_view kind, std::string_view data) {
    // The last byte is left out of the call and stays zero, so the text ends even when the host
    // name fills the rest.
    std::array<char, 256> host{};
    gethostname(host.data(), host.size() - 1);
    const std::string number = std::to_string(display);
    std::string entry;
    // High byte first: 256 becomes the bytes 1 and 0, and a cookie of 60000 bytes gets the length
    // bytes 0xEA and 0x60. Two bytes limit a field to 65535.
    const auto add16 = [&entry](std::size_t value) {
        entry += static_cast<char>((value >> 8) & 0xff);
        entry += static_cast<char>(value & 0xff);
    };
    add16(256); // FamilyLocal
    // The order is fixed by the format: host name, display number as decimal text, kind of cookie,
    // cookie. A reader finds each field only by the lengths before it.
    for (const std::string_view field :
         {std::string_view(host.data()), std::string_view(number), kind, data}) {
        add16(field.size());
        entry += field;
    }
    return entry;
}

// Stand-in X servers on listening sockets: each new connection is given the
// header of the answer to a connection setup, accepting it (at once or a byte
// at a time) or refusing it with a reason, or saying nothing, and is closed.
// A listening socket that is never served stands in for a server that does not
// answer.
class StandInXServers {
public:
    StandInXServers() = default;
    StandInXServers(const StandInXServers &) = delete;
    StandInXServers &operator=(const StandInXServers &) = delete;
    ~StandInXServers() { Stop(); }

    // Accept; refuse; close without a word; accept, a byte at a time.
    enum class Reply { Accept, Refuse, None, AcceptInPieces };

    // Call it once, after the sockets are listening: assigning a new thread over one that still
    // runs would end the program. The thread owns its list of servers but not the descriptors,
    // which must stay open until Stop has returned.
    void Serve(std::vector<std::pair<int, Reply>> servers) {
        m_thread = std::thread([this, servers = std::move(servers)] {
            std::vector<pollfd> sockets;
            for (const auto &[listening, reply] : servers) {
                // Filled in the order of `servers`, so that index i below finds the socket and its
                // reply together.
                sockets.push_back({listening, POLLIN, 0});
            }
            while (!m_stop) {
                // Waits 20 ms at most, so that Stop is noticed soon. A timeout and an interrupted
                // call both just go round again.
                if (poll(sockets.data(), sockets.size(), 20) <= 0) {
                    continue;
                }
                for (std::size_t i = 0; i < sockets.size(); ++i) {
                    if ((sockets[i].revents & POLLIN) != 0) {
                        // Connections are answered one after another on this thread; one that is
                        // served slowly delays those behind it.
                        Answer(sockets[i].fd, servers[i].second);
                    }
                }
            }
        });
    }

    // May be called again: cleanupTestCase calls it and so does the destructor, and after the
    // first join the thread is no longer joinable. The flag is not cleared, so a later Serve would
    // end at once.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // Public because display_data expects this very text inside the message about a refusal.
    static constexpr std::string_view kReason = "No protocol specified";

private:
    // Takes one connection from accept to close: reads the setup once, builds the reply in
    // `answer`, and sends it whole or byte by byte. For None the answer stays empty, so the send
    // loop does not run and the client just sees the connection close.
    static void Answer(int listening, Reply reply) {
        const int client = ::accept(listening, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // Read first: a socket closed with unread data resets the connection.
        std::array<char, 4096> setup{};
        const ssize_t read = recv(client, setup.data(), setup.size(), 0);
        if (read < 0) {
            qWarning("the stand-in X server read nothing: %s", std::strerror(errno));
        }
        if (read == 0) {
            close(client); // gone without a setup: nobody to answer
            return;
        }
        std::string answer;
        if (reply == Reply::Accept || reply == Reply::AcceptInPieces) {
            // The eight-byte header: 1 for success, an unused byte, protocol version 11 (octal 13)
            // and 0 with the low byte first, then a zero length for what would follow. The
            // explicit 8 is needed because the text contains zero bytes.
            answer = std::string("\1\0\13\0\0\0\0\0", 8);
        } else if (reply == Reply::Refuse) {
            // A refusal starts with 0 and the reason's length in bytes; the header's last two
            // bytes give the length again in units of four bytes. The reason has 21 characters, so
            // that is (21 + 3) / 4 = 6 units.
            answer = std::string(1, '\0') + static_cast<char>(kReason.size()) +
                     std::string("\13\0\0\0", 4) + static_cast<char>((kReason.size() + 3) / 4) +
                     '\0' + std::string(kReason);
            // Pads the reason with zeros to the length just announced: 8 + 6 * 4 = 32 bytes, of
            // which the last three are padding.
            answer.resize(8 + (kReason.size() + 3) / 4 * 4, '\0');
        }
        // In pieces: each byte on its own, after the last one was surely read.
        const std::size_t piece = reply == Reply::AcceptInPieces ? 1 : answer.size();
        // Eight bytes with 10 ms before each take about 80 ms, well inside the 300 ms the display
        // test allows. A longer pause must keep within that limit.
        for (std::size_t at = 0; at < answer.size(); at += piece) {
            if (piece < answer.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Without MSG_NOSIGNAL, a client that has already gone would raise SIGPIPE and end the
            // test program.
            if (send(client, answer.data() + at, piece, MSG_NOSIGNAL) < 0) {
                qWarning("the stand-in X server could not answer: %s", std::strerror(errno));
            }
        }
        close(client);
    }

    // Set by the test's thread and read by the serving one, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them, and calls a function ending in _data first to fill the rows of the
// test it is named after.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void folderNamesAreBytes();
    void platformOrder_data();
    void platformOrder();
    void display_data();
    void display();
    void displaysLeftToQt_data();
    void displaysLeftToQt();
    void handshakeThroughSignals();
    void helpInAProportionalFont();

private:
    // The stand-in X servers and compositor, and the X display where none listens.
    std::vector<int> m_sockets;
    // These are display numbers, not descriptors; -1 stands until initTestCase has found a free
    // one.
    int m_liveX = -1;
    int m_refusingX = -1;
    int m_closingX = -1;
    int m_piecemealX = -1;
    // Listens but is left out of the list given to Serve, so a connection succeeds and no answer
    // comes.
    int m_silentX = -1;
    // Served on the loopback address only, none on its local sockets.
    int m_tcpX = -1;
    // Its abstract socket is bound without listening: connections are refused, and no other
    // process can start a server there during the run.
    int m_deadX = -1;
    StandInXServers m_servers;
    // Holds the folders the command lines name; the working directory meanwhile.
    test::TestFolder m_root;
    // Kept so that cleanupTestCase can go back to it.
    fs::path m_workingDirectory;
};

void CommandLineTest::initTestCase() {
    m_root.WriteFile(fs::path("game") / "SoF2MP.exe", "MZ");
    m_root.WriteFile(kNonAsciiName / "SoF2MP.exe", "MZ");
    // A name that starts like an option, for the row that passes it after "--".
    m_root.WriteFile(fs::path("-odd") / "SoF2MP.exe", "MZ");
    fs::create_directory(m_root.Path() / "no game");
    m_root.WriteFile("file", "");
    fs::create_directory(m_root.Path() / "runtime");
    // Display numbers far above any a desktop or a test display uses (and
    // above the one the end-to-end tests keep free), free
    // ones, as other runs of this test may hold some at the same time.
    std::vector<int *> wanted{&m_liveX,      &m_refusingX, &m_closingX,
                              &m_piecemealX, &m_silentX,   &m_deadX};
    for (int display = 4811; display < 4911 && !wanted.empty(); ++display) {
        // The dead display comes last in `wanted`, so the five before it get listening sockets and
        // it alone is only bound.
        const bool live = wanted.front() != &m_deadX;
        // The dead display must also have no socket file, because the expected messages say "No
        // such file or directory" for that path.
        if (!live && fs::exists(XSocket(display))) {
            continue;
        }
        if (const int bound = Bind(XSocket(display), true, live); bound >= 0) {
            // Descriptors are added in the order of `wanted`, which is what lets the list of
            // servers below pick them by index. A number that is taken leaves `wanted` as it is,
            // and the next one is tried.
            m_sockets.push_back(bound);
            *wanted.front() = display;
            wanted.erase(wanted.begin());
        }
    }
    // Returns from here when a hundred numbers did not yield six free ones, so the indexes below
    // are in range.
    QVERIFY(wanted.empty());
    using Reply = StandInXServers::Reply;
    // Index 4, the silent server, and index 5, the dead one, are left out on purpose.
    std::vector<std::pair<int, Reply>> servers{{m_sockets[0], Reply::Accept},
                                               {m_sockets[1], Reply::Refuse},
                                               {m_sockets[2], Reply::None},
                                               {m_sockets[3], Reply::AcceptInPieces}};
    // Its abstract socket only bound, so that it refuses, and none in the folder.
    for (int display = 4811; display < 4911 && m_tcpX < 0; ++display) {
        if (fs::exists(XSocket(display))) {
            continue;
        }
        // The displays found above still hold their names, so Bind fails for them and this one
        // gets a number of its own.
        const int local = Bind(XSocket(display), true, false);
        if (local < 0) {
            continue;
        }
        // X servers listen for TCP at port 6000 plus the display number: display 4817 would be
        // port 10817.
        const int tcp = ListenOnLoopback(6000 + display);
        if (tcp < 0) {
            // Gives the name up again, since both sockets are needed for the same number.
            close(local);
            continue;
        }
        m_sockets.insert(m_sockets.end(), {local, tcp});
        servers.emplace_back(tcp, Reply::Accept);
        m_tcpX = display;
    }
    QVERIFY(m_tcpX >= 0);
    // Comes after the loop above, because the thread works on a fixed list and would not see a
    // server added later.
    m_servers.Serve(std::move(servers));
    // A socket file on disk, as Wayland names are looked up in the runtime folder. It listens and
    // nobody answers on it, so being able to connect must be enough for the check.
    m_sockets.push_back(Bind((m_root.Path() / "runtime" / "compositor").string(), false, true));
    QVERIFY(m_sockets.back() >= 0);
    m_workingDirectory = fs::current_path();
    // The relative folders in the rows, such as "game" and "missing", are found from here.
    fs::current_path(m_root.Path());
}

void CommandLineTest::cleanupTestCase() {
    // The thread must have ended before its sockets are closed, or it would poll descriptors that
    // are closed or already used for something else.
    m_servers.Stop();
    for (const int bound : m_sockets) {
        close(bound);
    }
    fs::current_path(m_workingDirectory);
}

void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("gameFolder"); // empty: none
    QTest::addColumn<bool>("findGame");
    QTest::addColumn<QString>("platform"); // -platform
    QTest::addColumn<QString>("xDisplay"); // -display
    QTest::addColumn<QString>("mistake");

    const QString game = Text(m_root.Path() / "game");
    // Adds a row that is to parse without a mistake. The expected folder is the absolute one even
    // where the argument is relative.
    const auto run = [](const char *name, const QStringList &arguments, const QString &folder,
                        bool findGame = false, const QString &platform = {},
                        const QString &xDisplay = {}) {
        QTest::newRow(name) << arguments << Request::Run << folder << findGame << platform
                            << xDisplay << QString();
    };
    // Adds a row that ends in help, the version or a mistake; no folder, platform or display is to
    // be reported beside it.
    const auto answer = [](const char *name, const QStringList &arguments, Request request,
                           const QString &mistake = {}) {
        QTest::newRow(name) << arguments << request << QString() << false << QString() << QString()
                            << mistake;
    };

    // An empty expected folder means that the parser reports none, rather than filling in the
    // working directory itself.
    run("no argument: the working directory", {}, {});
    run("absolute folder", {game}, game);
    run("relative folder", {"game"}, game);
    // Both the leading "./" and the trailing slash have to be gone from the result.
    run("relative folder, trailing slash", {"./game/"}, game);
    // The parser checks only that the folder exists; the game missing from it is no mistake at
    // this stage.
    run("folder without the game", {"no game"}, Text(m_root.Path() / "no game"));
    run("non-ASCII folder", {Text(kNonAsciiName)}, Text(m_root.Path() / kNonAsciiName));
    run("folder like an option, after --", {"--", "-odd"}, Text(m_root.Path() / "-odd"));
    run("find the game", {"--find-game"}, {}, true);
    run("platform chosen", {"-platform", "offscreen"}, {}, false, "offscreen");
    run("platform chosen, long form", {"--platform=offscreen", "game"}, game, false, "offscreen");
    run("X display chosen", {"-display", ":5", "game"}, game, false, {}, ":5");
    // "fusion" must be taken as the value of -style: read as a folder, it would be a mistake, both
    // as a missing folder and beside --find-game.
    run("Qt's window options", {"-style", "fusion", "-reverse", "--find-game"}, {}, true);

    answer("help", {"--help"}, Request::Help);
    answer("help, short", {"-h"}, Request::Help);
    // Help wins over the folder, which is then not reported.
    answer("help beside a folder", {"game", "--help"}, Request::Help);
    answer("version", {"--version"}, Request::Version);
    answer("version, short", {"-v"}, Request::Version);

    answer("unknown option", {"--bogus"}, Request::Mistake, "Unknown option 'bogus'.");
    answer("unknown short option", {"-x"}, Request::Mistake, "Unknown option 'x'.");
    answer("option value missing", {"-platform"}, Request::Mistake,
           "Missing value after '-platform'.");
    answer("value on a switch", {"--find-game=yes"}, Request::Mistake,
           "Unexpected value after '--find-game'.");
    answer("missing folder", {"missing"}, Request::Mistake, "No such folder: missing");
    answer("file, not a folder", {"file"}, Request::Mistake, "Not a folder: file");
    answer("two folders", {"game", "no game"}, Request::Mistake,
           "Only one game folder can be given.");
    answer("folder and find the game", {"--find-game", "game"}, Request::Mistake,
           "Give either a game folder or --find-game, not both.");
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, gameFolder);
    QFETCH(bool, findGame);
    QFETCH(QString, platform);
    QFETCH(QString, xDisplay);
    QFETCH(QString, mistake);

    // The parser expects the program's name first, as in argv; the rows leave it out.
    arguments.prepend(QStringLiteral("varnholt"));
    const CommandLine parsed = ParseCommandLine(arguments);
    QCOMPARE(parsed.request, request);
    QCOMPARE(parsed.mistake, mistake);
    // Turns the column's empty text back into "no folder", so that a folder reported by accident
    // fails the comparison.
    const std::optional<fs::path> expectedFolder =
        gameFolder.isEmpty() ? std::nullopt
                             : std::optional(QFileInfo(gameFolder).filesystemFilePath());
    QCOMPARE(parsed.gameFolder, expectedFolder);
    QCOMPARE(parsed.findGame, findGame);
    QCOMPARE(parsed.display.platform, platform);
    QCOMPARE(parsed.display.xDisplay, xDisplay);
}

// A Latin-1 name, and bytes that only look like the start of UTF-8, reach
// the disk as they were given; only the mistake's text shows a stand-in.
void CommandLineTest::folderNamesAreBytes() {
#ifdef Q_OS_WIN
    QSKIP("Windows passes arguments as UTF-16");
#else
    // Overlong forms are no UTF-8 either: each of their bytes is kept as it is.
    for (const std::string name :
         {"Caf\xe9 Gold", "\xf0\x9f\x98 half", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong",
          "\xc1\xbf overlong", "\xe0\x9f\xbf overlong",
          "\xf0\x9f\x92\x80 beyond the first plane"}) {
        // The file is created from the raw bytes, so the comparison below succeeds only if the
        // parser gives back the same bytes after their way through a QString.
        m_root.WriteFile(fs::path(name) / "SoF2MP.exe", "MZ");
        const CommandLine parsed = ParseCommandLine({"varnholt", ArgumentText(name.c_str())});
        QCOMPARE(parsed.request, Request::Run);
        QCOMPARE(parsed.gameFolder, std::optional(m_root.Path() / name));
    }
    const CommandLine missing = ParseCommandLine({"varnholt", ArgumentText("Caf\xe9 Or")});
    // The lone byte E9 shows as one U+FFFD in the message, although the path looked up on disk
    // kept the byte.
    QCOMPARE(missing.mistake, QStringLiteral("No such folder: Caf\uFFFD Or"));
    // A character beyond the first plane shows whole, though the low half of its
    // pair lies where the stand-ins do.
    const CommandLine beyond =
        ParseCommandLine({"varnholt", ArgumentText("\xf0\x9f\x92\x80 \xe9")});
    // In UTF-16, U+1F480 is the pair D83D DC80. It must not be split, while the byte E9 after it
    // still becomes U+FFFD.
    QCOMPARE(beyond.mistake, QStringLiteral("No such folder: \U0001F480 \uFFFD"));
#endif
}

// Qt 6.4's own order (QGuiApplicationPrivate::createPlatformIntegration).
void CommandLineTest::platformOrder_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType"); // XDG_SESSION_TYPE
    QTest::addColumn<QByteArray>("platform");    // QT_QPA_PLATFORM
    QTest::addColumn<QString>("platformArgument");
    QTest::addColumn<QStringList>("order");

    const QStringList x{"xcb"};
    const QStringList waylandFirst{"wayland", "xcb"};
    const auto row = [](const char *name, const char *display, const char *waylandDisplay,
                        const char *sessionType, const char *platform,
                        const QString &platformArgument, const QStringList &order) {
        QTest::newRow(name) << QByteArray(display) << QByteArray(waylandDisplay)
                            << QByteArray(sessionType) << QByteArray(platform) << platformArgument
                            << order;
    };
    row("nothing set", "", "", "", "", {}, x);
    row("X11", ":0", "", "x11", "", {}, x);
    row("WAYLAND_DISPLAY", ":0", "wayland-0", "", "", {}, waylandFirst);
    row("Wayland session", ":0", "", "wayland", "", {}, waylandFirst);
    // xcb stays in the list as the second choice even when DISPLAY is unset.
    row("Wayland session without DISPLAY", "", "", "wayland", "", {}, waylandFirst);
    // The variable replaces the order worked out from the session; Wayland is not tried although
    // WAYLAND_DISPLAY is set.
    row("QT_QPA_PLATFORM", ":0", "wayland-0", "", "xcb", {}, x);
    // Entries are split at the semicolon, what follows a colon is dropped, and capitals are
    // lowered: "Wayland:opt;xcb" gives wayland, then xcb.
    row("QT_QPA_PLATFORM with arguments and a list", ":0", "", "", "Wayland:opt;xcb", {},
        waylandFirst);
    // The argument stands alone: nothing from the variable is added behind it.
    row("-platform before QT_QPA_PLATFORM", ":0", "", "", "wayland", "offscreen", {"offscreen"});
}

void CommandLineTest::platformOrder() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, platform);
    QFETCH(QString, platformArgument);
    QFETCH(QStringList, order);

    // A failing QCOMPARE returns from the function; the destructors still run then and put all
    // four variables back.
    const ScopedVariable displayVariable("DISPLAY", ValueOf(display));
    const ScopedVariable waylandVariable("WAYLAND_DISPLAY", ValueOf(waylandDisplay));
    const ScopedVariable sessionVariable("XDG_SESSION_TYPE", ValueOf(sessionType));
    const ScopedVariable platformVariable("QT_QPA_PLATFORM", ValueOf(platform));
    QCOMPARE(PlatformsToTry(platformArgument), order);
}

// Listening sockets stand in for the servers: an X server's abstract socket and a
// compositor's socket in the runtime folder. Nothing listens on the other X
// display.
void CommandLineTest::display_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("platformArgument");
    QTest::addColumn<QString>("xDisplayArgument");
    QTest::addColumn<QString>("problem"); // empty: none

    const QString runtime = Text(m_root.Path() / "runtime");
    // The numbers differ from run to run, so names and messages are put together here from what
    // initTestCase found.
    const QByteArray live = ":" + QByteArray::number(m_liveX);
    const QByteArray dead = ":" + QByteArray::number(m_deadX);
    const QByteArray refusing = ":" + QByteArray::number(m_refusingX);
    const QByteArray closing = ":" + QByteArray::number(m_closingX);
    const QByteArray silent = ":" + QByteArray::number(m_silentX);
    // The message gives the path of the socket file, the one failure reported for the display. %1
    // stands in the text twice, and a single arg fills both.
    const QString deadX = QStringLiteral("the display :%1 named by DISPLAY: no server there "
                                         "(/tmp/.X11-unix/X%1: No such file or directory)")
                              .arg(m_deadX);
    const QString deadWayland =
        QStringLiteral("the Wayland display gone named by WAYLAND_DISPLAY: no server there "
                       "(%1/gone: No such file or directory)")
            .arg(runtime);
    const auto row = [](const char *name, const QByteArray &display,
                        const QByteArray &waylandDisplay, const QByteArray &platform,
                        const QString &platformArgument, const QString &xDisplayArgument,
                        const QString &problem) {
        QTest::newRow(name) << display << waylandDisplay << platform << platformArgument
                            << xDisplayArgument << problem;
    };
    // Wraps the reasons in the sentence the player sees, so that the rows state only the part that
    // differs.
    const auto message = [](const QString &failures) {
        return QStringLiteral("Varnholt could not reach %1.").arg(failures);
    };

    row("nothing", "", "", "", {}, {}, QString::fromLatin1(kNoDisplayMessage));
    row("X server", live, "", "", {}, {}, {});
    // A screen number after the display, such as ":4811.0", must not keep the server from being
    // found.
    row("X server in a screen's name", live + ".0", "", "", {}, {}, {});
    row("X server on the local socket, named unix:N", "unix" + live, "", "", {}, {}, {});
    row("X server on the local socket, named unix/:N", "unix/" + live, "", "", {}, {}, {});
    // The abstract socket of this display refuses, so the row passes only if the check goes on to
    // the loopback address.
    row("X server on the loopback only, named :N", ":" + QByteArray::number(m_tcpX), "", "", {}, {},
        {});
    row("X server on the loopback only, named tcp/localhost:N",
        "tcp/localhost:" + QByteArray::number(m_tcpX), "", "", {}, {}, {});
    row("X server answering a byte at a time", ":" + QByteArray::number(m_piecemealX), "", "", {},
        {}, {});
    row("no X server", dead, "", "", {}, {}, message(deadX));
    // Without a colon and number there is nothing to connect to, so the name itself is reported.
    row("not a display name", "nowhere", "", "", {}, {},
        message("the display nowhere named by DISPLAY: not an X display name"));
    row("X server refusing", refusing, "", "", {}, {},
        message(QStringLiteral("the display %1 named by DISPLAY: the X server refused this "
                               "program's authorisation (%2)")
                    .arg(QString::fromLatin1(refusing),
                         QString::fromLatin1(StandInXServers::kReason))));
    row("closed without an answer", closing, "", "", {}, {},
        message(QStringLiteral("the display %1 named by DISPLAY: no server there (the "
                               "connection was closed without an answer)")
                    .arg(QString::fromLatin1(closing))));
    // The message speaks of 3 seconds although the test waits only 300 ms: its wording does not
    // follow the limit passed to ProbeDisplay.
    row("X server silent", silent, "", "", {}, {},
        message(QStringLiteral("the display %1 named by DISPLAY: no answer within 3 seconds")
                    .arg(QString::fromLatin1(silent))));
    // A live server named by DISPLAY must not hide the failure of the display given as an
    // argument, and the message names -display as its source.
    row("-display before DISPLAY", live, "", "", {}, dead,
        message(QStringLiteral("the display %1 named by -display: no server there "
                               "(/tmp/.X11-unix/X%2: No such file or directory)")
                    .arg(QString::fromLatin1(dead))
                    .arg(m_deadX)));
    // One display that can be reached is enough: the dead X display beside the compositor is not
    // reported.
    row("compositor", dead, "compositor", "", {}, {}, {});
    row("no compositor, X server", live, "gone", "", {}, {}, {});
    // With both out of reach, the reasons are joined in the order they were tried, Wayland first.
    row("no compositor, no X server", dead, "gone", "", {}, {},
        message(deadWayland + ", nor " + deadX));
    // Choosing a platform rules the others out: the compositor is there but is not used, and in
    // the next row the live X server is not either.
    row("X chosen, none named", "", "compositor", "xcb", {}, {},
        message("an X display: DISPLAY is not set"));
    row("Wayland chosen, no compositor", live, "gone", "wayland", {}, {}, message(deadWayland));
    row("a platform without a display", "", "", "offscreen", {}, {}, {});
    // offscreen alone would need no display, so the expected failure shows that the argument's xcb
    // was the one checked.
    row("-platform before QT_QPA_PLATFORM", dead, "", "offscreen", "xcb", {}, message(deadX));
}

void CommandLineTest::display() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, platform);
    QFETCH(QString, platformArgument);
    QFETCH(QString, xDisplayArgument);
    QFETCH(QString, problem);

    const ScopedVariable displayVariable("DISPLAY", ValueOf(display));
    const ScopedVariable waylandVariable("WAYLAND_DISPLAY", ValueOf(waylandDisplay));
    // Unset, so that running the tests in a Wayland session does not add Wayland to the platforms
    // tried.
    const ScopedVariable sessionVariable("XDG_SESSION_TYPE", std::nullopt);
    const ScopedVariable platformVariable("QT_QPA_PLATFORM", ValueOf(platform));
    // The names "compositor" and "gone" are relative and are looked up in this folder instead of
    // the user's real runtime folder.
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                         QFile::encodeName(Text(m_root.Path() / "runtime")));
    const std::optional<QString> expected =
        problem.isEmpty() ? std::nullopt : std::optional(problem);
    // A silent server is given up on sooner than a player's is.
    QCOMPARE(DisplayProblem(ProbeDisplay({platformArgument, xDisplayArgument},
                                         std::chrono::milliseconds(300))),
             expected);
}

// What the check cannot judge, Qt's own connection does: a cookie of the kind
// only the X library computes (XDM-AUTHORIZATION-1; sent as it is, the server
// would refuse it), and a Wayland connection the parent hands over in
// WAYLAND_SOCKET.
void CommandLineTest::displaysLeftToQt_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("platform");      // QT_QPA_PLATFORM
    QTest::addColumn<QByteArray>("waylandSocket"); // WAYLAND_SOCKET
    QTest::addColumn<QByteArray>("cookieKind");    // the user's cookie for the display, if any

    const QByteArray refusing = ":" + QByteArray::number(m_refusingX);
    // The server at this display does refuse, so the expected empty result shows that the kind of
    // cookie kept the refusal from being reported.
    QTest::newRow("an XDM-AUTHORIZATION-1 key")
        << refusing << QByteArray() << QByteArray() << QByteArray("XDM-AUTHORIZATION-1");
    // Wayland is chosen and WAYLAND_DISPLAY is unset, so WAYLAND_SOCKET is the only thing that can
    // keep this row from a failure.
    QTest::newRow("WAYLAND_SOCKET, no compositor named")
        << QByteArray() << QByteArray("wayland") << QByteArray("3") << QByteArray();
}

void CommandLineTest::displaysLeftToQt() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, waylandSocket);
    QFETCH(QByteArray, cookieKind);

    const fs::path authority = m_root.Path() / "authority";
    // The file may be left from the row before; a row without a cookie has to find none.
    fs::remove(authority);
    if (!cookieKind.isEmpty()) {
        // The entry must carry the refusing server's number and this host's name, or it would not
        // match the display being probed.
        m_root.WriteFile("authority", LocalAuthority(m_refusingX, cookieKind.toStdString(),
                                                     std::string(16, '\x5a')));
    }
    const ScopedVariable displayVariable("DISPLAY", ValueOf(display));
    const ScopedVariable waylandVariable("WAYLAND_DISPLAY", std::nullopt);
    const ScopedVariable socketVariable("WAYLAND_SOCKET", ValueOf(waylandSocket));
    const ScopedVariable sessionVariable("XDG_SESSION_TYPE", std::nullopt);
    const ScopedVariable platformVariable("QT_QPA_PLATFORM", ValueOf(platform));
    const ScopedVariable authorityVariable("XAUTHORITY", QFile::encodeName(Text(authority)));
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                         QFile::encodeName(Text(m_root.Path() / "runtime")));
    QCOMPARE(DisplayProblem(ProbeDisplay({}, std::chrono::milliseconds(300))),
             std::optional<QString>());
}

// Signals that interrupt the handshake while the server is slow to read it
// (a cookie larger than the socket takes at once) do not end it.
void CommandLineTest::handshakeThroughSignals() {
    // No server is involved: the handshake runs over a socket pair, and the number only has to
    // match the cookie's entry.
    constexpr int kDisplay = 4242;
    // Below the 65535 bytes an entry's field can hold, and far above what the send buffer set
    // below takes.
    const std::string cookie(60000, '\x5a');
    m_root.WriteFile("large-cookie", LocalAuthority(kDisplay, "MIT-MAGIC-COOKIE-1", cookie));
    const ScopedVariable authorityVariable("XAUTHORITY",
                                           QFile::encodeName(Text(m_root.Path() / "large-cookie")));
    std::array<int, 2> ends{};
    // The first end goes to XHandshake; the test plays the server on the second.
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()), 0);
    // Linux doubles the value it is given, and even 8192 bytes are far fewer than the 60032 of the
    // setup, so the send has to wait for the reader.
    const int small = 4096;
    QCOMPARE(setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    // Lets recv give up after two seconds, so a handshake that stops sending fails the test
    // instead of hanging it.
    const timeval patience{2, 0};
    QCOMPARE(setsockopt(ends[1], SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience), 0);
    // A handler without SA_RESTART: a system call it interrupts fails with EINTR.
    struct sigaction interrupting {};
    // An empty handler rather than SIG_IGN, since an ignored signal would not interrupt a system
    // call.
    interrupting.sa_handler = [](int) {};
    struct sigaction old {};
    QCOMPARE(sigaction(SIGUSR1, &interrupting, &old), 0);

    std::atomic<bool> done{false};
    // Starts with a verdict other than the one expected, so that the test cannot pass without an
    // answer.
    XAnswer answer{XAnswer::Verdict::Closed, {}};
    std::thread client([&] {
        // The client alone writes `answer`, and the test reads it after the join; `done` is what
        // both threads may touch meanwhile.
        answer = XHandshake(ends[0], kDisplay);
        done = true;
    });
    // Several, so that one finds the send waiting with nothing sent yet.
    for (int i = 0; i < 5 && !done; ++i) {
        // Five rounds of 40 ms leave the setup unread for about 200 ms, enough for the send to
        // fill its buffer and wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // Aimed at the client's thread; a signal to the whole process could be delivered to this
        // one instead. The handle stays valid until the join, even if the thread has just ended.
        pthread_kill(client.native_handle(), SIGUSR1);
    }
    // The setup: its header, the cookie's kind padded to four bytes, the cookie.
    const std::size_t setupSize = 12 + 20 + cookie.size();
    // The expected size is 12 + 20 + 60000 = 60032 bytes: the kind has 18 characters and is padded
    // to 20, and the cookie needs no padding.
    std::size_t received = 0;
    std::array<char, 4096> buffer{};
    while (received < setupSize && !done) {
        const ssize_t now = recv(ends[1], buffer.data(), buffer.size(), 0);
        // Zero means the other end was closed, and less than zero mostly that the two seconds ran
        // out; the count compared at the end then falls short.
        if (now <= 0) {
            break;
        }
        received += static_cast<std::size_t>(now);
    }
    const std::string accept("\1\0\13\0\0\0\0\0", 8);
    // Answers with the eight-byte acceptance only once the whole setup has arrived, so a setup cut
    // short cannot be accepted.
    if (received == setupSize && send(ends[1], accept.data(), accept.size(), MSG_NOSIGNAL) < 0) {
        qWarning("could not answer the handshake: %s", std::strerror(errno));
    }
    // The join comes before the sockets are closed, as the client still uses its end, and before
    // the old handler returns, as SIGUSR1 would by default end the process.
    client.join();
    sigaction(SIGUSR1, &old, nullptr);
    close(ends[0]);
    close(ends[1]);
    // The comparisons wait until here because a failing one returns, and leaving with the thread
    // unjoined would end the program.
    QCOMPARE(received, setupSize);
    QCOMPARE(answer.verdict, XAnswer::Verdict::Accepted);
}

// A message box shows the help in a proportional font, where columns of spaces
// do not line up: each entry's name on its line, its whole description below.
void CommandLineTest::helpInAProportionalFont() {
    const QString help = HelpText();
    const QStringList lines = HelpForProportionalFont(help).split(QLatin1Char('\n'));
    // The expected description is one line with an indent of four spaces; the line breaks of the
    // column layout have to be joined again.
    const QString findGame =
        QStringLiteral("    Use the game folder of the last successful save; if it no longer holds "
                       "SoF2MP.exe, look where Steam and wine install games, and ask when that "
                       "finds none or several.");
    const QString gameFolder = QStringLiteral(
        "    The SoF2 game folder, the one holding SoF2MP.exe (default: the folder the program "
        "is started in, or the program's own folder when that holds the game and the other "
        "does not).");
    for (const auto &[name, description] :
         {std::pair{QStringLiteral("-h, --help"), QStringLiteral("    Show this help and exit.")},
          std::pair{QStringLiteral("--find-game"), findGame},
          std::pair{QStringLiteral("GAME_FOLDER"), gameFolder}}) {
        // Looks for a line that is exactly the name, so a name with its description still on the
        // same line is not found.
        const qsizetype at = lines.indexOf(name);
        // Also makes sure that a line follows, which the next comparison reads.
        QVERIFY2(at >= 0 && at + 1 < lines.size(), qPrintable(name));
        QCOMPARE(lines.at(at + 1), description);
    }
    // No column lined up with spaces is left.
    for (const QString &line : lines) {
        // Matches two or more spaces after a visible character, as in "--help   Show"; the indent
        // at the start of a line does not match.
        QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("\\S {2,}"))), qPrintable(line));
    }
    QVERIFY(lines.first().startsWith(QStringLiteral("Usage: ")));
}

} // namespace varnholt

// Creates no application object, so no platform plugin opens a display while the tests change
// DISPLAY and the variables beside it.
QTEST_APPLESS_MAIN(varnholt::CommandLineTest)
#include "CommandLineTest.moc"

/*
 * Builds small trees of folders, files and links in temporary folders, runs the game search over
 * them and compares what it gives with paths relative to the tree's root, order included. A tree
 * is written as a list of text entries; one helper builds it, another names the places to look in
 * below it, and a third turns the results back into relative text. Later tests run the search in a
 * process of its own, or hold the locks of places themselves, and watch what is found, what is
 * told and which processes stay. The runtime folder for the locks is set once before the first
 * search. The tests change process-wide state such as the environment, the working folder and who
 * takes in orphans, so they are made to run one after another.
 */
#include "GameSearch.h"
#include "GamePlaces.h"
#include "GameSearchApart.h"
#include "PlaceHold.h"
#include "RunUntil.h"
#include "SearchWalk.h"

#include "TestFolder.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>
#ifdef __linux__
#include "../window/SleepingShareMount.h"
#include "posix/Descriptor.h"
#include "posix/PlaceLocks.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Build replaces this mark in the whole entry before it takes the entry apart, so it works in the
// target of a link and in the text of a file alike.
constexpr auto kRoot = "$ROOT";

// Steam's list of libraries naming `libraries` ($ROOT for the test's folder).
QString Vdf(const QStringList &libraries) {
    // Each library gets its index as its key, so two libraries give the blocks "0" and "1". The
    // paths go in as they are, without escaping, so a path with a quote or a backslash would not
    // come out as the same path. An empty list still gives a whole, closed block.
    QString text = QStringLiteral("\"libraryfolders\"\n{\n");
    for (qsizetype i = 0; i < libraries.size(); ++i) {
        text += QStringLiteral(
                    "\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n")
                    .arg(i)
                    .arg(libraries[i]);
    }
    return text + QStringLiteral("}\n");
}

// Gives the left half of an entry for Build, ending in the " = " that parts a file's name from its
// text. What is added behind it, as a rule a Vdf, becomes the contents of that install's list of
// libraries.
QString Steam(const QString &install) {
    return install + QStringLiteral("/steamapps/libraryfolders.vdf = ");
}

// Builds what `entries` describe below `root`: "a/b/" a folder, "a/b = text" a
// file with that text, "a -> b" a link to b, anything else an empty file.
void Build(const fs::path &root, const QStringList &entries) {
    // The entries are built in the order given, and the folders above an entry are made on the
    // way, so a row names just the leaves. A link must come before nothing else of the same name:
    // making a link where something already stands throws and ends the test.
    const QString rootText = QString::fromStdString(root.string());
    for (QString entry : entries) {
        entry.replace(QLatin1String(kRoot), rootText);
        // Links are looked for first, so an entry with an arrow is a link even when its target
        // ends in a slash or holds an equals sign. The text of a file must therefore not contain "
        // -> ".
        if (const qsizetype arrow = entry.indexOf(QLatin1String(" -> ")); arrow >= 0) {
            const fs::path link = root / entry.left(arrow).toStdString();
            fs::create_directories(link.parent_path());
            // The target is stored as written and need not exist yet. A relative one counts from
            // the folder the link is in: "home/.steam/steam -> ../.local/share/Steam" leads to
            // home/.local/share/Steam. The 4 is the length of " -> ".
            fs::create_symlink(entry.mid(arrow + 4).toStdString(), link);
        } else if (entry.endsWith(QLatin1Char('/'))) {
            fs::create_directories(root / entry.toStdString());
        } else {
            // Without " = " this is -1, and left(-1) gives the whole entry, so the entry is then
            // the file's name. With it, the first one parts the name from the text, and later ones
            // stay in the text.
            const qsizetype equals = entry.indexOf(QLatin1String(" = "));
            const fs::path file = root / entry.left(equals).toStdString();
            fs::create_directories(file.parent_path());
            // An entry without text gets the two bytes "MZ" as its contents, so the file is there
            // and not empty. Binary mode keeps line ends as they are written in the row.
            std::ofstream(file, std::ios::binary)
                << (equals < 0 ? std::string("MZ") : entry.mid(equals + 3).toStdString());
        }
    }
}

// Works on the text of the paths alone and resolves no link, so a copy reached through a link
// keeps the name the search gave it, and a row can tell the two apart. Order is kept too. The root
// must be spelled as the search spells it, or the result fills with "..".
QStringList Relative(const std::vector<fs::path> &paths, const fs::path &root) {
    QStringList relative;
    for (const fs::path &path : paths) {
        relative.append(QString::fromStdString(path.lexically_relative(root).generic_string()));
    }
    return relative;
}

// Any system but "windows" gives the Linux places, with every place moved below the test's root so
// that nothing of the real machine is searched. An empty prefix is handed on as an empty path,
// which stands for WINEPREFIX not being set; joined to the root it would name the root itself.
GamePlaces PlacesIn(const fs::path &root, const QString &system, const QString &winePrefix) {
    if (system == QLatin1String("windows")) {
        const fs::path drive = root / "C";
        return WindowsGamePlaces(drive / "Steam",
                                 {drive / "Program Files (x86)", drive / "Program Files"}, drive);
    }
    // The three folders given last are folders that hold drives: a game is expected in
    // mnt/win/Games, not in mnt/Games.
    GamePlaces places = LinuxGamePlaces(
        root / "home", winePrefix.isEmpty() ? fs::path() : root / winePrefix.toStdString(),
        {root / "mnt", root / "media/player", root / "run/media/player"});
    // Added as a drive itself, not as a folder of drives, since it is mounted directly in
    // run/media. It goes behind the drives already listed, which is why the row about the card
    // expects its copy last.
    places.drives.push_back(root / "run/media/mmcblk0p1");
    return places;
}

// The folder must be declared before the root, as members are made in that order and the root is
// resolved from the folder, which has to exist by then. Resolving matters where the temporary
// folder is itself reached through a link: unresolved, the relative paths would not match.
struct Home {
    test::TestFolder folder;
    // Resolved, as the search gives its folders.
    fs::path root = fs::canonical(folder.Path());
};

// The spelling the rows use for the executable. The search takes other letter cases too, which the
// rows with sof2mp.exe and SOF2MP.EXE hold it to.
const QString kGame = QStringLiteral("SoF2MP.exe");

#ifdef __linux__
// A place's lock held as another start's search holds it: on a descriptor of
// its own, which no hold of the search in this process shares.
class HeldElsewhere {
public:
    // Makes the lock's file if there is none and takes the lock without waiting. If the folder for
    // locks cannot be opened, or someone has the lock already, Held() is false, so a test must
    // check it before it relies on the place being held.
    explicit HeldElsewhere(const fs::path &place) {
        const Descriptor folder = OpenPlaceLockFolder();
        if (folder.IsOpen()) {
            m_lock = Descriptor(::openat(folder.Get(), PlaceLockName(place).c_str(),
                                         O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        }
        // flock ties a lock to the opening of the file, not to the process. That is why a second
        // opening in this same process is refused just as one in another process would be. Without
        // LOCK_NB a lock already taken would hang the test instead of failing it.
        m_held = m_lock.IsOpen() && ::flock(m_lock.Get(), LOCK_EX | LOCK_NB) == 0;
    }
    [[nodiscard]] bool Held() const { return m_held; }

private:
    // The lock lasts as long as this opening of the file does, so the object must live until the
    // search under test is over.
    Descriptor m_lock;
    bool m_held = false;
};
#endif

} // namespace

// Qt Test runs initTestCase first and then the slots in the order they are declared here, a _data
// slot filling the rows for the slot of the same name. Moving a declaration therefore moves the
// test in the run, which matters for those that must come last.
class GameSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void foundFolders_data();
    void foundFolders();
    void rootsOfferedForChoosing();
    void unreadableFoldersAreSkipped();
    void blockedRootIsGivenUp();
    void rootAtWorkIsWaitedFor();
    void walksTellTheirNews();
    void walkStaysInsideItsRoot();
    void eachPlaceWalkedOnce();
    void aDriveThatDoesNotAnswerIsGivenUpOnce();
    void searchApartGivesWhatItFound();
    void aRememberedFolderAnsweringLastStillHidesTheSearch();
    void copiesOrderedForChoosing_data();
    void copiesOrderedForChoosing();
#ifdef __linux__
    void aPlaceHeldElsewhereIsNotLookedInto_data();
    void aPlaceHeldElsewhereIsNotLookedInto();
    void aRememberedFolderHeldElsewhereDoesNotAnswer();
    void aPlaceHeldByTheProgramIsNotItsWorkApartsToo();
    void aDeadPlaceHeldElsewhereKeepsNoThreadHere();
    void locksOnlyInAPrivateFolderOfTheUsers_data();
    void locksOnlyInAPrivateFolderOfTheUsers();
    // Last: they take in the search's orphans, which the others must not see.
    void startsBesideADeadShareLeaveOneProcessThere();
    void searchApartEndsOnceItsWalksHave();
    void searchApartKilledLooksNoLonger();
    void searchApartOffersACopyToldTwiceOnce();
#endif

private:
    // The places' locks, in a private runtime folder of the test's own.
    test::TestFolder m_runtime;
};

// Sets the folder's rights to the owner's alone, whatever they were, and points XDG_RUNTIME_DIR at
// it. The locks of these tests then meet neither those of a program the user has running nor its
// searches. If this fails, Qt Test runs none of the tests.
void GameSearchTest::initTestCase() {
    fs::permissions(m_runtime.Path(), fs::perms::owner_all);
    // Before any search: its threads read the environment.
    QVERIFY(qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.Path().string())));
}

// One row for each layout of folders. The last column is compared with its order, so a row fixes
// not just which copies are found but also which comes first. Copies that are built but not named
// in that column are the ones the search must leave out.
void GameSearchTest::foundFolders_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("winePrefix");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("found");

    const QString linux = QStringLiteral("linux");
    // Both of these end in a slash, so the rows can add a folder's name directly.
    const QString common = QStringLiteral("home/.local/share/Steam/steamapps/common/");
    const QString wine = QStringLiteral("home/.wine/drive_c/");

    QTest::newRow("empty home") << linux << QString() << QStringList{"home/"} << QStringList{};
    QTest::newRow("Steam, game in its own library")
        << linux << QString() << QStringList{common + "Soldier of Fortune II/" + kGame}
        << QStringList{common + "Soldier of Fortune II"};
    // The install's own library holds another game with another executable, which must not be
    // taken for this one. The copy is reached through the second path of the list alone, as no
    // other place leads to the drive folder.
    QTest::newRow("Steam, game in a second library on another drive")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") +
                           Vdf({"$ROOT/home/.local/share/Steam", "$ROOT/drive/SteamLibrary"}),
                       "home/.local/share/Steam/steamapps/common/Other Game/game.exe",
                       "drive/SteamLibrary/steamapps/common/SoF2/" + kGame}
        << QStringList{"drive/SteamLibrary/steamapps/common/SoF2"};
    // The list names just the library on the drive. The install's own library is searched all the
    // same, and before the listed one, although its copy is built last here.
    QTest::newRow("Steam, two libraries with a copy each, own library first")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") + Vdf({"$ROOT/drive/SteamLibrary"}),
                       "drive/SteamLibrary/steamapps/common/SoF2/" + kGame,
                       common + "SoF2/" + kGame}
        << QStringList{common + "SoF2", "drive/SteamLibrary/steamapps/common/SoF2"};
    // Three ways lead to one folder here: the link, the install's own path and the path in the
    // list. The copy comes once, under the install's own path.
    QTest::newRow("~/.steam/steam leads to the install: found once")
        << linux << QString()
        << QStringList{"home/.steam/steam -> ../.local/share/Steam",
                       Steam("home/.local/share/Steam") + Vdf({"$ROOT/home/.local/share/Steam"}),
                       common + "SoF2/" + kGame}
        << QStringList{common + "SoF2"};
    QTest::newRow("~/.steam/steam as the only install")
        << linux << QString() << QStringList{"home/.steam/steam/steamapps/common/SoF2/" + kGame}
        << QStringList{"home/.steam/steam/steamapps/common/SoF2"};
    QTest::newRow("Flatpak Steam")
        << linux << QString()
        << QStringList{"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                       "common/SoF2/" +
                       kGame}
        << QStringList{
               "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/SoF2"};
    // The list breaks off before its braces are closed. The path in it could be read, but a list
    // that is not whole is not used, so the drive's copy stays out while the install itself is
    // still searched.
    QTest::newRow("damaged libraryfolders.vdf: its libraries unread, the install searched")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") + "\"libraryfolders\" { \"0\" { \"path\" "
                                                          "\"$ROOT/drive/SteamLibrary\"",
                       "drive/SteamLibrary/steamapps/common/SoF2/" + kGame,
                       common + "SoF2 Gold/" + kGame}
        << QStringList{common + "SoF2 Gold"};
    // The path lacks the $ROOT in front, so it does not start at the top of the file system. The
    // copy lies where the path would lead from the tree's root, and still must not be found.
    QTest::newRow("relative library path ignored")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") + Vdf({"drive/SteamLibrary"}),
                       "drive/SteamLibrary/steamapps/common/SoF2/" + kGame}
        << QStringList{};
    QTest::newRow("library that is gone")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") + Vdf({"$ROOT/unplugged/SteamLibrary"}),
                       common + "SoF2/" + kGame}
        << QStringList{common + "SoF2"};
    QTest::newRow("executable in another letter case")
        << linux << QString()
        << QStringList{common + "SoF2/sof2mp.exe", common + "SoF2 Gold/SOF2MP.EXE"}
        << QStringList{common + "SoF2", common + "SoF2 Gold"};
    // The slash at the end of the entry makes SoF2MP.exe a folder. A matching name is not enough:
    // it has to be a file.
    QTest::newRow("a folder named like the executable is no game")
        << linux << QString() << QStringList{common + "SoF2/SoF2MP.exe/"} << QStringList{};
    // The copy lies in common/Pack/SoF2, two levels below common, where a program folder would
    // still be searched but a Steam library is not.
    QTest::newRow("Steam looks one level into common")
        << linux << QString() << QStringList{common + "Pack/SoF2/" + kGame} << QStringList{};
    // Two of the six copies must stay out: the one in Program Files/Deep/Deeper/SoF2 lies three
    // levels deep, and the one in drive_c/SoF2 is in no program folder. The others come in the
    // order of the program folders, not in the order they are built.
    QTest::newRow("~/.wine, each program folder, two levels deep")
        << linux << QString()
        << QStringList{wine + "Program Files (x86)/Activision/Soldier of Fortune II/" + kGame,
                       wine + "Program Files/SoF2/" + kGame,
                       wine + "Games/SoF2/" + kGame,
                       wine + "GOG Games/SoF2/" + kGame,
                       wine + "Program Files/Deep/Deeper/SoF2/" + kGame,
                       wine + "SoF2/" + kGame}
        << QStringList{wine + "Program Files (x86)/Activision/Soldier of Fortune II",
                       wine + "Program Files/SoF2", wine + "Games/SoF2", wine + "GOG Games/SoF2"};
    // The copy one level down comes first although the folder of the other one sorts before it by
    // name, so the folders are taken level by level and not branch by branch.
    QTest::newRow("a program folder's first level before its second")
        << linux << QString()
        << QStringList{wine + "Program Files/Activision/SoF2/" + kGame,
                       wine + "Program Files/SoF2/" + kGame}
        << QStringList{wine + "Program Files/SoF2", wine + "Program Files/Activision/SoF2"};
    QTest::newRow("WINEPREFIX before ~/.wine")
        << linux << QStringLiteral("prefix")
        << QStringList{wine + "Games/SoF2/" + kGame, "prefix/drive_c/Games/SoF2/" + kGame}
        << QStringList{"prefix/drive_c/Games/SoF2", wine + "Games/SoF2"};
    QTest::newRow("Lutris")
        << linux << QString()
        << QStringList{"home/Games/soldier-of-fortune-2/drive_c/Program Files (x86)/SoF2/" + kGame}
        << QStringList{"home/Games/soldier-of-fortune-2/drive_c/Program Files (x86)/SoF2"};
    QTest::newRow("Bottles, native and Flatpak")
        << linux << QString()
        << QStringList{"home/.local/share/bottles/bottles/Games/drive_c/Games/SoF2/" + kGame,
                       "home/.var/app/com.usebottles.bottles/data/bottles/bottles/SoF2/drive_c/"
                       "Program Files/SoF2/" +
                           kGame}
        << QStringList{"home/.local/share/bottles/bottles/Games/drive_c/Games/SoF2",
                       "home/.var/app/com.usebottles.bottles/data/bottles/bottles/SoF2/drive_c/"
                       "Program Files/SoF2"};
    // The prefixes lie at two depths: one directly in Prefixes, the other one level further down
    // in its default folder. Both must be found, the one directly in Prefixes first.
    QTest::newRow("Heroic, both places of its prefixes")
        << linux << QString()
        << QStringList{"home/Games/Heroic/Prefixes/default/SoF2/drive_c/GOG Games/SoF2/" + kGame,
                       "home/Games/Heroic/Prefixes/SoF2 Gold/drive_c/Games/SoF2/" + kGame}
        << QStringList{"home/Games/Heroic/Prefixes/SoF2 Gold/drive_c/Games/SoF2",
                       "home/Games/Heroic/Prefixes/default/SoF2/drive_c/GOG Games/SoF2"};
    QTest::newRow("PlayOnLinux")
        << linux << QString()
        << QStringList{"home/.PlayOnLinux/wineprefix/SoF2/drive_c/Program Files/Activision/SoF2/" +
                       kGame}
        << QStringList{"home/.PlayOnLinux/wineprefix/SoF2/drive_c/Program Files/Activision/SoF2"};
    QTest::newRow("Steam before wine")
        << linux << QString() << QStringList{wine + "Games/SoF2/" + kGame, common + "SoF2/" + kGame}
        << QStringList{common + "SoF2", wine + "Games/SoF2"};
    // Four kinds of link: a game's folder in common, the executable itself, a folder in Games and
    // a whole program folder. None of the targets lies in a place the search looks in by itself,
    // so each copy can only have come through its link, and it carries the link's name, not the
    // target's.
    QTest::newRow("links players make, followed wherever they lead and named as made")
        << linux << QString()
        << QStringList{"media/games/SoF2 Gold/" + kGame,
                       common + "SoF2 Gold -> $ROOT/media/games/SoF2 Gold",
                       "elsewhere/" + kGame,
                       common + "SoF2/SoF2MP.exe -> $ROOT/elsewhere/" + kGame,
                       "other disk/SoF2/" + kGame,
                       wine + "Games/SoF2 -> $ROOT/other disk/SoF2",
                       "windows/Program Files/Activision/SoF2/" + kGame,
                       "home/Games/sof2/drive_c/Program Files -> $ROOT/windows/Program Files"}
        << QStringList{common + "SoF2", common + "SoF2 Gold", wine + "Games/SoF2",
                       "home/Games/sof2/drive_c/Program Files/Activision/SoF2"};
    // Program Files/Vendor/SoF2 would be within the two levels if Vendor were a real folder. As
    // Vendor is a link, the search looks for the executable in it but does not go on to the
    // folders below. The copy in Games/Deep/SoF2 comes once, under its real path, although Back
    // leads to Games as well.
    QTest::newRow("a link is looked through once, never walked below")
        << linux << QString()
        << QStringList{"elsewhere/SoF2/" + kGame, wine + "Program Files/Vendor -> $ROOT/elsewhere",
                       wine + "Program Files/Back -> ../Games", wine + "Games/Deep/SoF2/" + kGame,
                       common + "Pack -> $ROOT/elsewhere"}
        << QStringList{wine + "Games/Deep/SoF2"};
    // Each link leads back into or above what is being searched: Self to its own folder, Loop to
    // steamapps, Up to Games, and Top by three steps from Games to drive_c, to .wine and to home.
    // The search must end and give each copy once.
    QTest::newRow("loops and links to the place's own folders count once")
        << linux << QString()
        << QStringList{common + "SoF2/" + kGame,      common + "SoF2/Self -> .",
                       common + "Loop -> ..",         common + "Again -> SoF2",
                       wine + "Games/SoF2/" + kGame,  wine + "Games/SoF2/Up -> ..",
                       wine + "Games/Top -> ../../.."}
        << QStringList{common + "SoF2", wine + "Games/SoF2"};
    // Here a link is not followed where it stands for a whole prefix or a whole drive, in contrast
    // to links further down, inside a program folder. The link mnt/twice leads to a drive beside
    // it, and that drive's copy still comes once, under the real name.
    QTest::newRow("a prefix or a drive linked out of the folder that lists it is not followed")
        << linux << QString() << QStringList{"elsewhere/drive_c/Games/SoF2/" + kGame,
                                             "home/Games/sof2 -> $ROOT/elsewhere",
                                             "elsewhere/Games/SoF2/" + kGame,
                                             "mnt/d -> $ROOT/elsewhere",
                                             "mnt/real/Games/SoF2/" + kGame,
                                             "mnt/twice -> real"}
        << QStringList{"mnt/real/Games/SoF2"};
    QTest::newRow("a prefix's drive_c linked out of it is not followed")
        << linux << QString()
        << QStringList{"elsewhere/Games/SoF2/" + kGame,
                       "home/Games/sof2/drive_c -> $ROOT/elsewhere"}
        << QStringList{};
    // Program Files is searched before Games, so the copy is known by its real path when the two
    // links in Games lead to it again. The first name met is the one that is kept.
    QTest::newRow("link inside a root is followed, and its game found once")
        << linux << QString()
        << QStringList{wine + "Program Files/SoF2/" + kGame,
                       wine + "Games/SoF2 -> ../Program Files/SoF2",
                       wine + "Games/Other -> ../Program Files"}
        << QStringList{wine + "Program Files/SoF2"};
    const QString snap = QStringLiteral("home/snap/steam/common/");
    QTest::newRow("Snap Steam") << linux << QString()
                                << QStringList{snap + ".local/share/Steam/steamapps/common/SoF2/" +
                                               kGame}
                                << QStringList{snap + ".local/share/Steam/steamapps/common/SoF2"};
    QTest::newRow("Snap Steam's .steam/steam, and the libraries of its list")
        << linux << QString()
        << QStringList{Steam(snap + ".steam/steam") + Vdf({"$ROOT/drive/SteamLibrary"}),
                       "drive/SteamLibrary/steamapps/common/SoF2/" + kGame}
        << QStringList{"drive/SteamLibrary/steamapps/common/SoF2"};
    const QString compatdata = QStringLiteral("home/.local/share/Steam/steamapps/compatdata/");
    // Two of the copies must stay out: 2621 has the game in the user's folder, which is no program
    // folder, and 2622 has its drive_c directly in it, without the pfx folder between. The prefix
    // in the second library shows that the list's libraries are searched for prefixes as well.
    QTest::newRow("Proton prefixes of every library, as other prefixes")
        << linux << QString()
        << QStringList{Steam("home/.local/share/Steam") + Vdf({"$ROOT/drive/SteamLibrary"}),
                       compatdata + "2620/pfx/drive_c/Program Files (x86)/Activision/SoF2/" + kGame,
                       "drive/SteamLibrary/steamapps/compatdata/3141/pfx/drive_c/Games/SoF2/" +
                           kGame,
                       compatdata + "2621/pfx/drive_c/users/steamuser/SoF2/" + kGame,
                       compatdata + "2622/drive_c/Games/SoF2/" + kGame}
        << QStringList{compatdata + "2620/pfx/drive_c/Program Files (x86)/Activision/SoF2",
                       "drive/SteamLibrary/steamapps/compatdata/3141/pfx/drive_c/Games/SoF2"};
    QTest::newRow("Proton prefix linked out of its library is not followed")
        << linux << QString()
        << QStringList{"elsewhere/drive_c/Games/SoF2/" + kGame,
                       compatdata + "2620/pfx -> $ROOT/elsewhere"}
        << QStringList{};
    // The copy in mnt/win/Windows stays out, as Windows is not one of the program folders. The
    // others come in the order in which PlacesIn names the folders of drives.
    QTest::newRow("mounted drives, each as C: on Windows")
        << linux << QString()
        << QStringList{"mnt/win/Program Files (x86)/Activision/SoF2/" + kGame,
                       "media/player/WINDOWS/Games/SoF2/" + kGame,
                       "run/media/player/DATA/GOG Games/SoF2/" + kGame,
                       "mnt/win/Windows/SoF2/" + kGame}
        << QStringList{"mnt/win/Program Files (x86)/Activision/SoF2",
                       "media/player/WINDOWS/Games/SoF2", "run/media/player/DATA/GOG Games/SoF2"};
    // The library on mnt/d is reached both by the list and as a SteamLibrary folder at the top of
    // a drive, and its copy still comes once.
    QTest::newRow("Steam on a mounted drive, and the libraries of its list")
        << linux << QString()
        << QStringList{Steam("mnt/c/Program Files (x86)/Steam") + Vdf({"$ROOT/mnt/d/SteamLibrary"}),
                       "mnt/c/Program Files (x86)/Steam/steamapps/common/SoF2/" + kGame,
                       "mnt/d/SteamLibrary/steamapps/common/SoF2 Gold/" + kGame}
        << QStringList{"mnt/c/Program Files (x86)/Steam/steamapps/common/SoF2",
                       "mnt/d/SteamLibrary/steamapps/common/SoF2 Gold"};
    // The folder Library is built like the other two but has neither of the known names, and no
    // list leads to it, so its copy stays out.
    QTest::newRow("Steam folders at a drive's top, Steam and SteamLibrary")
        << linux << QString()
        << QStringList{"mnt/d/SteamLibrary/steamapps/common/SoF2/" + kGame,
                       "media/player/GAMES/Steam/steamapps/common/SoF2 Gold/" + kGame,
                       "mnt/d/Library/steamapps/common/SoF2/" + kGame}
        << QStringList{"mnt/d/SteamLibrary/steamapps/common/SoF2",
                       "media/player/GAMES/Steam/steamapps/common/SoF2 Gold"};
    // The copy in mnt/steamapps must stay out: mnt holds drives and is not one, so a steamapps
    // folder directly in it counts for nothing. The first result shows that a card's Proton
    // prefixes are searched as well as its common folder.
    QTest::newRow("a Steam Deck's card: steamapps at a drive's top, listed or not")
        << linux << QString()
        << QStringList{"run/media/mmcblk0p1/steamapps/common/SoF2/" + kGame,
                       "run/media/player/SDCARD/steamapps/common/SoF2 Gold/" + kGame,
                       "media/player/CARD/steamapps/compatdata/2620/pfx/drive_c/Games/SoF2/" +
                           kGame,
                       "mnt/steamapps/common/SoF2/" + kGame}
        << QStringList{"media/player/CARD/steamapps/compatdata/2620/pfx/drive_c/Games/SoF2",
                       "run/media/player/SDCARD/steamapps/common/SoF2 Gold",
                       "run/media/mmcblk0p1/steamapps/common/SoF2"};
    // mnt/disks/win lies one level too deep to be taken for a drive. In the second entry "Program
    // Files" is itself taken for a drive, and SoF2 at the top of a drive is in no program folder.
    QTest::newRow("drives one level of mount points deep, not the folder for drives itself")
        << linux << QString()
        << QStringList{"mnt/disks/win/Program Files/SoF2/" + kGame,
                       "mnt/Program Files/SoF2/" + kGame}
        << QStringList{};
    // The library on D is reached through the list alone. C/Other is no program folder, so its
    // copy stays out although it lies at the same depth as the ones that are found.
    QTest::newRow("Windows: Steam's libraries and the program folders")
        << QStringLiteral("windows") << QString()
        << QStringList{Steam("C/Steam") + Vdf({"$ROOT/D/SteamLibrary"}),
                       "D/SteamLibrary/steamapps/common/SoF2/" + kGame,
                       "C/Program Files (x86)/Activision/SoF2/" + kGame,
                       "C/Program Files/SoF2/" + kGame,
                       "C/Games/SoF2/" + kGame,
                       "C/GOG Games/SoF2/" + kGame,
                       "C/Other/SoF2/" + kGame}
        << QStringList{"D/SteamLibrary/steamapps/common/SoF2",
                       "C/Program Files (x86)/Activision/SoF2", "C/Program Files/SoF2",
                       "C/Games/SoF2", "C/GOG Games/SoF2"};
}

// Runs once for each row, with a new folder each time, so no row sees what another has built. The
// comparison takes in the order of the copies as well.
void GameSearchTest::foundFolders() {
    QFETCH(QString, system);
    QFETCH(QString, winePrefix);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, found);
    const Home home;
    Build(home.root, entries);
    const GameSearchResult result = SearchForGame(PlacesIn(home.root, system, winePrefix));
    QCOMPARE(Relative(result.gameFolders, home.root), found);
}

// No executable is built, so what counts are the roots the player is offered when nothing was
// found.
void GameSearchTest::rootsOfferedForChoosing() {
    const Home home;
    Build(home.root,
          {Steam("home/.local/share/Steam") + Vdf({"$ROOT/drive/SteamLibrary"}),
           "drive/SteamLibrary/steamapps/", "home/.wine/drive_c/", "home/Games/sof2/drive_c/",
           "home/Games/Not a prefix/", "home/.steam/steam -> ../.local/share/Steam",
           // Steam's own prefixes are reached from their library: one per game is too many.
           "home/.local/share/Steam/steamapps/compatdata/2620/pfx/drive_c/",
           "mnt/c/Program Files (x86)/", "mnt/c/Windows/"});
    const GameSearchResult result = SearchForGame(PlacesIn(home.root, "linux", {}));
    QCOMPARE(result.gameFolders, std::vector<fs::path>());
    // The folder "Not a prefix" stays out because it has no drive_c, and mnt/c/Windows because it
    // is no program folder. The link ~/.steam/steam adds nothing, as it leads to the install
    // already in the list. The folder of drives itself, mnt, comes after the program folder found
    // on one of its drives.
    QCOMPARE(Relative(result.roots, home.root),
             (QStringList{"home/.local/share/Steam", "drive/SteamLibrary", "home/.wine",
                          "home/Games/sof2", "mnt/c/Program Files (x86)", "mnt"}));
}

void GameSearchTest::unreadableFoldersAreSkipped() {
    // Taking away rights has no effect on root, so as root the test would prove nothing. It is
    // then skipped, unless the variable says that this run was meant to be without root's rights;
    // in that case skipping would hide a mistake in the set-up, so it fails.
    if (geteuid() == 0) {
        if (qEnvironmentVariableIsSet("VARNHOLT_NEEDS_UNPRIVILEGED")) {
            QFAIL("still root: every folder is readable");
        }
        QSKIP("root reads every folder; run as the game_search_unprivileged test");
    }
    const Home home;
    const QString common = QStringLiteral("home/.local/share/Steam/steamapps/common/");
    // Five copies are built and just one may be found. Each of the other four lies behind a
    // different obstacle: a folder that cannot be listed, one that can be listed but not entered,
    // a prefix whose drive_c is closed, and a library known only from a list that cannot be read.
    Build(home.root, {common + "Locked/SoF2/" + kGame, common + "SoF2/" + kGame,
                      common + "Closed/" + kGame, "home/.wine/drive_c/Games/SoF2/" + kGame,
                      Steam("home/.steam/steam") + Vdf({"$ROOT/drive/SteamLibrary"}),
                      "drive/SteamLibrary/steamapps/common/SoF2/" + kGame});
    using fs::perms;
    fs::permissions(home.root / common.toStdString() / "Locked", perms::none);
    // Its name can be read, but not what it holds.
    fs::permissions(home.root / common.toStdString() / "Closed", perms::owner_read);
    fs::permissions(home.root / "home/.wine/drive_c", perms::none);
    // The list's file is closed, not its folder. The search can see that the list is there but
    // cannot read it, and the library it names must then stay unknown instead of ending the
    // search.
    fs::permissions(home.root / "home/.steam/steam/steamapps/libraryfolders.vdf", perms::none);

    const GameSearchResult result = SearchForGame(PlacesIn(home.root, "linux", {}));
    // The rights are given back before anything is compared, as a comparison that fails leaves the
    // function at once, and the test folder could then not be emptied. The list's file needs none
    // back: removing a file takes rights on its folder, not on the file.
    for (const char *folder : {"Locked", "Closed"}) {
        fs::permissions(home.root / common.toStdString() / folder, perms::owner_all);
    }
    fs::permissions(home.root / "home/.wine/drive_c", perms::owner_all);
    QCOMPARE(Relative(result.gameFolders, home.root), QStringList{common + "SoF2"});
}

void GameSearchTest::blockedRootIsGivenUp() {
    // Stands for a look-up on a dead mount, which no deadline can interrupt.
    std::promise<void> release;
    // Lets the test wait until the blocked job has come past its last use of these promises. The
    // job refers to this one on the test's stack, so leaving the function earlier would leave it
    // with a dangling reference.
    std::promise<void> ended;
    // Three jobs, of which the middle one hangs. The future is shared because a std::function must
    // be copyable and a plain future is not.
    std::vector<std::function<int(Progress &)>> jobs{
        [](Progress &) { return 1; },
        [blocked = release.get_future().share(), &ended](Progress &progress) {
            // One sign of progress comes before the hang, so the job is given up for having
            // stopped, not for never having begun.
            progress.Step();
            blocked.wait();
            ended.set_value();
            return 2;
        },
        [](Progress &) { return 3; }};
    // The job stalls far beyond the 50 milliseconds, while the ten minutes are out of reach, so it
    // can only be the stall that ends the wait. With the two limits swapped the test would hang
    // for minutes.
    const auto results =
        RunUntil(std::move(jobs), {std::chrono::milliseconds(50), std::chrono::minutes(10)});
    // Let go only once the results are in, so that the job cannot have answered in time.
    release.set_value();
    ended.get_future().wait();
    // The results stand in the order of the jobs, with an empty one in the place of the job given
    // up on. The job behind it still gives its 3, so one hanging place costs no other its answer.
    QCOMPARE(results, (std::vector<std::optional<int>>{1, std::nullopt, 3}));
}

void GameSearchTest::rootAtWorkIsWaitedFor() {
    // A large library read from a slow disk: far longer than the stall limit,
    // but never a stall.
    std::vector<std::function<int(Progress &)>> jobs{[](Progress &progress) {
        // Forty steps of at least 5 milliseconds take 200 or more, twice the stall limit of 100.
        // The limit must therefore count from the last step and not from the start, or this job
        // would be given up half way.
        for (int step = 0; step < 40; ++step) {
            progress.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 1;
    }};
    const auto results =
        RunUntil(std::move(jobs), {std::chrono::milliseconds(100), std::chrono::minutes(10)});
    QCOMPARE(results, (std::vector<std::optional<int>>{1}));
}

// Each walk tells when it begins and ends, with the copies it found, so that
// the player sees the search go on.
void GameSearchTest::walksTellTheirNews() {
    const Home home;
    const QString common = QStringLiteral("home/.local/share/Steam/steamapps/common/");
    Build(home.root, {common + "SoF2/" + kGame, "home/.wine/drive_c/Games/SoF2/" + kGame,
                      "home/.wine/drive_c/Games/SoF2/base/mp/ui/ingame_radio.menu = {}"});
    // Filled by the walks while the test's own thread waits in the search, so every access goes
    // through the mutex.
    struct Told {
        std::mutex mutex;
        QStringList begun;
        QStringList ended;
        QStringList found;
        QStringList withMenu;
    };
    // Shared by the callbacks and not kept on the stack: a walk that is given up goes on by itself
    // and may still call them when this function has returned. The root is copied into the
    // callback below for the same reason.
    auto told = std::make_shared<Told>();
    auto news = std::make_shared<SearchNews>();
    news->begun = [told](const fs::path &place) {
        const std::lock_guard lock(told->mutex);
        told->begun.append(QString::fromStdString(place.string()));
    };
    news->ended = [told, root = home.root](const fs::path &place, const GameSearchResult &found) {
        const std::lock_guard lock(told->mutex);
        told->ended.append(QString::fromStdString(place.string()));
        told->found += Relative(found.gameFolders, root);
        told->withMenu += Relative(found.withMenu, root);
    };
    const GameSearchResult result =
        SearchForGame(PlacesIn(home.root, "linux", {}), kRootTimeBudget, news);
    // Taken for the rest of the function, as the search having returned does not by itself rule
    // out a walk that still tells something.
    const std::lock_guard lock(told->mutex);
    // The walks tell their news in no fixed order, so the lists are sorted before they are
    // compared. The result of the search itself is compared unsorted further down, since its order
    // is part of what it promises.
    told->begun.sort();
    told->ended.sort();
    // Equal lists mean that each beginning has exactly one end. A place told twice, or left
    // without its end, would make them differ.
    QCOMPARE(told->ended, told->begun);
    QVERIFY(told->begun.contains(QString::fromStdString((home.root / "home/.wine").string())));
    told->found.sort();
    QCOMPARE(told->found, (QStringList{common + "SoF2", "home/.wine/drive_c/Games/SoF2"}));
    // Only the copy in the prefix was built with base/mp/ui/ingame_radio.menu, so it alone may be
    // told as having a menu. The other one must still be among the copies found.
    QCOMPARE(told->withMenu, QStringList{"home/.wine/drive_c/Games/SoF2"});
    QCOMPARE(Relative(result.gameFolders, home.root),
             (QStringList{common + "SoF2", "home/.wine/drive_c/Games/SoF2"}));
}

// One folder reached through two names is walked once, by the first name in
// the order of the places, and a place that is not there is not walked.
void GameSearchTest::eachPlaceWalkedOnce() {
    const Home home;
    // Three folders have a second name here: the install through ~/.steam/steam, which its own
    // list names again, the prefix through WINEPREFIX and ~/.wine, and the drive mnt/c through
    // mnt/d.
    Build(home.root, {"home/.steam/steam -> ../.local/share/Steam",
                      Steam("home/.local/share/Steam") + Vdf({"$ROOT/home/.steam/steam"}),
                      "home/.wine/drive_c/Games/SoF2/" + kGame, "prefix -> home/.wine",
                      "home/Games/", "mnt/c/Games/", "mnt/d -> c"});
    auto begun = std::make_shared<std::pair<std::mutex, QStringList>>();
    auto news = std::make_shared<SearchNews>();
    news->begun = [begun, root = home.root](const fs::path &place) {
        const std::lock_guard lock(begun->first);
        begun->second.append(QString::fromStdString(place.lexically_relative(root).string()));
    };
    news->ended = [](const fs::path &, const GameSearchResult &) {};
    const GameSearchResult result =
        SearchForGame(PlacesIn(home.root, "linux", "prefix"), kRootTimeBudget, news);
    // The copy carries the name of the link "prefix", not that of the folder it leads to, because
    // WINEPREFIX comes before ~/.wine among the places.
    QCOMPARE(Relative(result.gameFolders, home.root), QStringList{"prefix/drive_c/Games/SoF2"});
    const std::lock_guard lock(begun->first);
    begun->second.sort();
    // Neither home/.wine, nor home/.steam/steam, nor anything below mnt/d is in the list, as each
    // is a second name of a folder already there. The two compatdata folders are expected although
    // the tree was built without them: their beginning is told all the same.
    QCOMPARE(begun->second,
             (QStringList{"home/.local/share/Steam", "home/.local/share/Steam/steamapps/compatdata",
                          "home/Games", "mnt/c", "mnt/c/Games", "mnt/c/steamapps/compatdata",
                          "prefix"}));
}

// A drive mounted in /mnt that has stopped answering (a sleeping network
// drive) is given up once, when its Steam folders are read: none of its
// places is walked, each to be given up again.
void GameSearchTest::aDriveThatDoesNotAnswerIsGivenUpOnce() {
#ifdef __linux__
    // The variable names the program that serves a drive whose calls sleep. Without it, or without
    // rights on /dev/fuse, there is nothing to mount and the test is skipped.
    const QByteArray share = qgetenv("SLEEPING_SHARE");
    if (share.isEmpty() || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        QSKIP("no drive whose calls sleep: built without libfuse3, or no /dev/fuse");
    }
    const Home home;
    // mnt/dead has to exist before the drive can be mounted on it. The copy in the install shows
    // later that the rest of the search went on.
    Build(home.root, {"home/.local/share/Steam/steamapps/common/SoF2/" + kGame, "mnt/dead/"});
    const fs::path mount = home.root / "mnt/dead";
    QProcess sleeping;
    // Gone before the test folder is removed, also after a failure: removing
    // it would sleep in the drive.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> unmount(&sleeping, [](QProcess *process) {
        // The lazy form takes the mount out of the tree at once, even while calls are asleep in
        // it; a plain umount would be refused as busy. It must come before the kill, and the
        // mount's path is read back from the process's own arguments.
        QProcess::execute(QStringLiteral("umount"),
                          {QStringLiteral("-l"), process->arguments().constFirst()});
        process->kill();
        process->waitForFinished();
    });
    sleeping.start(QString::fromLocal8Bit(share), {QString::fromStdString(mount.string())});
    // Looks in the kernel's list of mounts instead of at the folder itself, since a look at the
    // folder would fall asleep in the drive as soon as it is mounted.
    const auto mounted = [&mount] {
        std::ifstream mounts("/proc/mounts");
        // The spaces make sure the whole mount point is matched, and "fuse" without one behind it
        // also matches types such as "fuse.name". The list writes a space in a path as \040, so
        // this holds for paths without spaces.
        const std::string wanted = " " + mount.string() + " fuse";
        for (std::string line; std::getline(mounts, line);) {
            if (line.find(wanted) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    if (!QTest::qWaitFor(mounted, 5000)) {
        QSKIP("the drive could not be mounted");
    }
    auto begun = std::make_shared<std::pair<std::mutex, QStringList>>();
    auto news = std::make_shared<SearchNews>();
    news->begun = [begun, root = home.root](const fs::path &place) {
        const std::lock_guard lock(begun->first);
        begun->second.append(QString::fromStdString(place.lexically_relative(root).string()));
    };
    news->ended = [](const fs::path &, const GameSearchResult &) {};
    const GameSearchResult result =
        SearchForGame(PlacesIn(home.root, "linux", {}), kRootTimeBudget, news);
    QCOMPARE(Relative(result.gameFolders, home.root),
             QStringList{"home/.local/share/Steam/steamapps/common/SoF2"});
    const std::lock_guard lock(begun->first);
    // The filter keeps every place with the drive's path in it, so the drive itself and all
    // folders below it are covered by one comparison with an empty list.
    QCOMPARE(begun->second.filter(QStringLiteral("mnt/dead")), QStringList{});
#else
    QSKIP("a drive whose calls sleep is a FUSE file system");
#endif
}

// A folder is inside the root only where it truly is: not through a link
// leading out, nor a step up out of it.
void GameSearchTest::walkStaysInsideItsRoot() {
    const Home home;
    Build(home.root, {"root/a/b/", "root/link -> ../elsewhere", "root/inner -> a", "elsewhere/c/"});
    Progress progress;
    // Into may give nothing, so the result is checked before the lines below look into it.
    const std::optional<SearchWalk> walk = SearchWalk::Into(home.root / "root", progress);
    QVERIFY(walk);
    QCOMPARE(walk->FolderInside(home.root / "root/a/b"), std::optional(home.root / "root/a/b"));
    // The link inner leads to a, which is inside the root, so the folder counts as inside. It is
    // given back as it was asked for and not resolved, and so is the path with ".." in it below.
    QCOMPARE(walk->FolderInside(home.root / "root/inner/b"),
             std::optional(home.root / "root/inner/b"));
    QCOMPARE(walk->FolderInside(home.root / "root/a/../a/b"),
             std::optional(home.root / "root/a/../a/b"));
    // elsewhere/c does exist, so the empty answer comes from where the folder truly is and not
    // from its being absent.
    QCOMPARE(walk->FolderInside(home.root / "root/link/c"), std::optional<fs::path>());
    // From root/a the first step up leads to root and the second out of it. The same ".." in the
    // path above stays inside and is accepted, so it is not the dots as such that are refused.
    QCOMPARE(walk->FolderInside(home.root / "root/a/../../elsewhere/c"), std::optional<fs::path>());
    QCOMPARE(walk->FolderInside(home.root / "root/a/missing"), std::optional<fs::path>());
}

// The look at the remembered folder and the search, apart from the program:
// what they found comes back whole, names of any bytes too, and work that
// answered in time leaves nothing behind (on Linux, no child process). The
// look that does not answer is the end-to-end test sleeping-share.sh.
void GameSearchTest::searchApartGivesWhatItFound() {
    const Home home;
    const QString common = QStringLiteral("home/.local/share/Steam/steamapps/common/");
    // The line break in the folder's name is there to break any passing on of paths line by line.
    // The folders remembered and empty are for the two answers about the remembered folder: with
    // the game and without it.
    Build(home.root, {common + "SoF2\nline/" + kGame, "remembered/" + kGame, "empty/",
                      common + "SoF2\nline/base/mp/ui/ingame_radio.menu = {}"});
    // A name that is no UTF-8, as a Linux folder may have.
    const fs::path latin1 = home.root / common.toStdString() / std::string("SoF2 \xe9");
    fs::create_directories(latin1);
    std::ofstream(latin1 / kGame.toStdString()) << "MZ";
    const GamePlaces places = PlacesIn(home.root, "linux", {});
    const TimeBudget budget{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};

    // A remembered folder that holds the game makes the search's own copies unwanted: the two that
    // lie in the install must not be in the answer.
    const FoundApart remembered =
        GameSearchApart::Start(places, home.root / "remembered", budget).Wait();
    QCOMPARE(remembered.remembered, std::optional(home.root / "remembered"));
    QCOMPARE(remembered.rememberedHoldsGame, std::optional(true));
    QCOMPARE(remembered.search.gameFolders, std::vector<fs::path>());

    // One folder is there without the game, the other does not exist. Both must give a plain "no",
    // which is a different answer from none at all, and both must let the search's copies through.
    for (const fs::path &notGame : {home.root / "empty", home.root / "gone"}) {
        const FoundApart found = GameSearchApart::Start(places, notGame, budget).Wait();
        QCOMPARE(found.rememberedHoldsGame, std::optional(false));
        // The same search made in this process is the measure for the one made apart: copies,
        // roots and menus must be equal, in the same order. The counts below keep the comparison
        // from passing with both sides empty.
        const GameSearchResult here = SearchForGame(places, budget);
        QCOMPARE(found.search.gameFolders, here.gameFolders);
        QCOMPARE(found.search.roots, here.roots);
        QCOMPARE(found.search.withMenu, here.withMenu);
        QCOMPARE(found.search.gameFolders.size(), std::size_t{2});
        QCOMPARE(found.search.withMenu,
                 std::vector<fs::path>{home.root / common.toStdString() / "SoF2\nline"});
    }
    // With no folder remembered there is no answer about it either, neither yes nor no.
    const FoundApart none = GameSearchApart::Start(places, std::nullopt, budget).Wait();
    QCOMPARE(none.remembered, std::optional<fs::path>());
    QCOMPARE(none.rememberedHoldsGame, std::optional<bool>());
    QCOMPARE(none.search.gameFolders.size(), std::size_t{2});
#ifdef __linux__
    // waitpid gives -1 when there is no child at all. A child still running would give 0, and one
    // that has ended but was not waited for would give its number, so both kinds of leftover are
    // caught.
    QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
#endif
}

void GameSearchTest::aRememberedFolderAnsweringLastStillHidesTheSearch() {
    // The remembered folder holds the game under a name in other letters among
    // many files, so its look lists them all and answers after the walks,
    // which have told their copies by then.
    const Home home;
    const QString common = QStringLiteral("home/.local/share/Steam/steamapps/common/");
    Build(home.root, {common + "SoF2/" + kGame, common + "SoF2 Copy/" + kGame});
    const fs::path remembered = home.root / "remembered";
    fs::create_directories(remembered);
    // Each file is made empty and closed again within its own turn of the loop, so the many files
    // never need many open descriptors.
    for (int i = 0; i < 15'000; ++i) {
        std::ofstream(remembered / ("file" + std::to_string(i)));
    }
    // In small letters, so that asking for SoF2MP.exe by name does not find it where letter case
    // counts, and the whole folder has to be listed.
    std::ofstream(remembered / "sof2mp.exe") << "MZ";
    const GamePlaces places = PlacesIn(home.root, "linux", {});
    const TimeBudget budget{std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)};

    const FoundApart found = GameSearchApart::Start(places, remembered, budget).Wait();
    QCOMPARE(found.rememberedHoldsGame, std::optional(true));
    // The walks may have handed over two copies before the remembered folder answered. Its "yes"
    // must still empty the search's part of the answer, as if it had come first.
    QCOMPARE(found.search.gameFolders, std::vector<fs::path>());
    QCOMPARE(found.search.withMenu, std::vector<fs::path>());
}

void GameSearchTest::copiesOrderedForChoosing_data() {
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("withMenu");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("ordered");

    // Stands for the copies in the order of the places. The last column of each row is the same
    // four, moved about.
    const QStringList found{"/a", "/b", "/c", "/d"};
    QTest::newRow("the order of the places") << found << QStringList{} << QString() << found;
    // The copies with a menu are given as /d, /b but come out as /b, /d: their order is taken from
    // the list of copies found, not from the list of those with a menu.
    QTest::newRow("those with a menu first, each group in the places' order")
        << found << QStringList{"/d", "/b"} << QString() << QStringList{"/b", "/d", "/a", "/c"};
    QTest::newRow("the remembered folder before those with a menu")
        << found << QStringList{"/b"} << QStringLiteral("/c")
        << QStringList{"/c", "/b", "/a", "/d"};
    // /e is not among the copies found, so it is neither put first nor added; the copy with a menu
    // stays in front.
    QTest::newRow("a remembered folder not found changes nothing")
        << found << QStringList{"/b"} << QStringLiteral("/e")
        << QStringList{"/b", "/a", "/c", "/d"};
}

void GameSearchTest::copiesOrderedForChoosing() {
    QFETCH(QStringList, found);
    QFETCH(QStringList, withMenu);
    QFETCH(QString, remembered);
    QFETCH(QStringList, ordered);
    const auto paths = [](const QStringList &texts) {
        std::vector<fs::path> paths;
        for (const QString &text : texts) {
            paths.emplace_back(text.toStdString());
        }
        return paths;
    };
    GameSearchResult result;
    result.gameFolders = paths(found);
    result.withMenu = paths(withMenu);
    // An empty text in the row means that no folder is remembered, which is passed on as no value
    // instead of an empty path.
    const std::optional<fs::path> rememberedFolder =
        remembered.isEmpty() ? std::nullopt : std::optional(fs::path(remembered.toStdString()));
    QCOMPARE(OrderedForChoosing(result, rememberedFolder), paths(ordered));
}

#ifdef __linux__
namespace {

// The search apart runs in an orphaned grandchild; while this process takes
// in orphans, it is a child here, to be watched and ended.
class OrphansTakenIn {
public:
    // From here on a process whose parent has ended becomes a child of this one instead of going
    // to init or another reaper above. It has to be in force before the work apart is started, or
    // the orphan would be out of reach of waitpid.
    OrphansTakenIn() { (void)prctl(PR_SET_CHILD_SUBREAPER, 1); }
    // A copy would kill the children and turn the taking in of orphans off when it goes, while the
    // first object is still counted on.
    OrphansTakenIn(const OrphansTakenIn &) = delete;
    OrphansTakenIn &operator=(const OrphansTakenIn &) = delete;
    // Kills the children first and then waits for them; in the other order the wait would hang on
    // one that sleeps. waitpid gives -1 once none is left, which ends the loop. Taking in orphans
    // is turned off last, so those set free by the kills still arrive here to be waited for.
    ~OrphansTakenIn() {
        for (const pid_t child : Living()) {
            kill(child, SIGKILL);
        }
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        (void)prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // The children that have not ended, by their state in /proc.
    [[nodiscard]] static std::vector<pid_t> Living() {
        std::vector<pid_t> living;
        for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            // /proc also holds entries that are no processes. Just names made of digits alone are
            // process numbers.
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid: the name may hold anything but ends at the last ')'.
            const std::size_t end = line.rfind(')');
            // The process may have ended between the listing and this reading. The line is then
            // empty, no ')' is found in it, and the process is passed over.
            if (end == std::string::npos) {
                continue;
            }
            // For the line "812 (a) b) S 640" the text behind the last ')' is " S 640", which
            // gives the state S and the parent 640. Splitting the whole line at spaces would go
            // wrong on such a name.
            std::istringstream rest(line.substr(end + 1));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            // A process in state Z has ended and just waits to be collected, so it does not count
            // as living.
            if (parent == getpid() && state != 'Z') {
                living.push_back(static_cast<pid_t>(std::stoi(name)));
            }
        }
        return living;
    }

    // Whether every child has ended within `limit` (far beyond the search's time).
    [[nodiscard]] static bool AllEndWithin(std::chrono::seconds limit) {
        // Uses the steady clock, so a change of the system's time cannot shorten or stretch the
        // limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Collects every child that has ended before counting the living, so that none is left
            // as a zombie when this answers. WNOHANG keeps it from waiting on those still running.
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            if (Living().empty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

} // namespace

// Once the search has told all it found and its walks have ended, the work
// apart ends too: nothing stays asleep in the player's session.
void GameSearchTest::searchApartEndsOnceItsWalksHave() {
    // Made before the search starts, so that the process left behind by it comes to this one.
    const OrphansTakenIn orphans;
    const Home home;
    Build(home.root, {"home/.local/share/Steam/steamapps/common/SoF2/" + kGame,
                      "home/.wine/drive_c/Games/SoF2/" + kGame});
    const FoundApart found =
        GameSearchApart::Start(PlacesIn(home.root, "linux", {}), std::nullopt, kRootTimeBudget)
            .Wait();
    QCOMPARE(found.search.gameFolders.size(), std::size_t{2});
    // Wait has already returned by now, which says nothing about the processes; this is the part
    // that sees whether they are gone.
    QVERIFY(OrphansTakenIn::AllEndWithin(std::chrono::seconds(30)));
}

// The search apart killed in the middle of a walk (by the player, or the
// system short of memory) tells nothing more: it is over, and looks nowhere.
void GameSearchTest::searchApartKilledLooksNoLonger() {
    const OrphansTakenIn orphans;
    const Home home;
    QStringList games;
    // So many folders give the walk enough to do that it can be stopped between its beginning and
    // its end.
    for (int i = 0; i < 2000; ++i) {
        games.append(QStringLiteral("home/.local/share/Steam/steamapps/common/Game %1/").arg(i));
    }
    Build(home.root, games);
    GameSearchApart search =
        GameSearchApart::Start(PlacesIn(home.root, "linux", {}), std::nullopt, kRootTimeBudget);
    // The orphan alone, once the process that started it has ended: that one
    // is a child here too for a moment, and held still it would never end.
    // The orphan is known by the folder it works in, the root.
    const auto inTheRoot = [](pid_t process) {
        // With the error code a process that has just ended gives an empty path, which is not "/",
        // instead of an exception.
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(process) + "/cwd", error) == "/";
    };
    std::vector<pid_t> living;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Goes on until exactly one child is alive and it works in "/". The count is tested first, so
    // front() is not asked of an empty list. Follow is called on each turn with a deadline that is
    // already reached, so it takes in what was told without holding up the loop.
    while (std::chrono::steady_clock::now() < giveUp &&
           (living.size() != 1 || !inTheRoot(living.front()))) {
        (void)search.Follow(std::chrono::steady_clock::now());
        living = OrphansTakenIn::Living();
    }
    QCOMPARE(living.size(), std::size_t{1});
    QVERIFY(inTheRoot(living.front()));
    // Its number must be taken now, while it is sure to be the work apart, as the signals below go
    // to it directly.
    const pid_t apart = living.front();
    // Held still, and let go a moment at a time, until a walk has begun and
    // not ended.
    kill(apart, SIGSTOP);
    // While the process is stopped, Follow takes in what it has told so far. If no walk is under
    // way it runs on for about 100 microseconds and is stopped again. Left to run freely, it could
    // begin and end a walk between two looks. The number of turns bounds the loop in case that
    // moment never comes.
    for (int i = 0; i < 10'000 && search.LookingIn().empty(); ++i) {
        (void)search.Follow(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        if (search.LookingIn().empty()) {
            kill(apart, SIGCONT);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            kill(apart, SIGSTOP);
        }
    }
    QVERIFY(!search.LookingIn().empty());
    // Works on a stopped process too. The walk seen above has told its beginning and now cannot
    // tell its end any more.
    kill(apart, SIGKILL);
    QVERIFY(search.Follow(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // The walk without an end must not stay listed, or the player would see the search looking in
    // a folder for ever. Settled must then be true as well: nothing more is to come.
    QCOMPARE(search.LookingIn(), std::vector<fs::path>());
    QVERIFY(search.Settled());
}

// Every place given up at once, as a search of sleeping disks is, and each
// answering later: a copy that two of them tell (a prefix named by
// WINEPREFIX and found again among Lutris' prefixes) is offered once.
void GameSearchTest::searchApartOffersACopyToldTwiceOnce() {
    const OrphansTakenIn orphans;
    const Home home;
    Build(home.root, {"home/Games/sof2/drive_c/Games/SoF2/" + kGame});
    // The prefix is named as WINEPREFIX and also lies in home/Games, so two places lead to the one
    // copy. With both limits at zero no walk can answer in time, and all answers come late.
    GameSearchApart search =
        GameSearchApart::Start(PlacesIn(home.root, "linux", "home/Games/sof2"), std::nullopt,
                               {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    (void)search.Wait();
    // Waits for the processes to end before reading on: by then everything that will be told has
    // been told, and the Follow below can take in all of it.
    QVERIFY(OrphansTakenIn::AllEndWithin(std::chrono::seconds(30)));
    (void)search.Follow(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    QCOMPARE(Relative(search.Found().search.gameFolders, home.root),
             QStringList{"home/Games/sof2/drive_c/Games/SoF2"});
}
// A place whose lock another start's search holds (one stuck in it) is not
// looked into at all, as a place given up on at once: what it holds is not
// found, its walk is told ended, and the other places are searched as ever.
void GameSearchTest::aPlaceHeldElsewhereIsNotLookedInto_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("found");
    const QString steam = QStringLiteral("home/.local/share/Steam/steamapps/common/SoF2");
    const QString proton =
        QStringLiteral("home/.local/share/Steam/steamapps/compatdata/1/pfx/drive_c/Games/Proton");
    const QString wine = QStringLiteral("home/.wine/drive_c/Games/Wine");
    const QString lutris = QStringLiteral("home/Games/lutris/drive_c/Games/Lutris");
    const QString drive = QStringLiteral("mnt/c/Games/Drive");
    const QString library = QStringLiteral("lib/steamapps/common/Lib");
    const QString libraryProton =
        QStringLiteral("lib/steamapps/compatdata/2/pfx/drive_c/Games/LibProton");
    // The copies that depend on the install, in the order the search gives them: first its own
    // two, then the two of the library in its list.
    const QStringList steamAll{steam, proton, library, libraryProton};
    QTest::newRow("none") << QString() << steamAll + QStringList{wine, lutris, drive};
    // All four of the Steam copies go, also the two in lib, which itself is not held: lib is known
    // only from the list inside the install, and that list is not read.
    QTest::newRow("a Steam install")
        << QStringLiteral("home/.local/share/Steam") << QStringList{wine, lutris, drive};
    // Holding the library takes out its game and its Proton prefix, but the install's own two
    // copies stay.
    QTest::newRow("a Steam library")
        << QStringLiteral("lib") << QStringList{steam, proton, wine, lutris, drive};
    QTest::newRow("a wine prefix")
        << QStringLiteral("home/.wine") << steamAll + QStringList{lutris, drive};
    QTest::newRow("a launcher's prefixes")
        << QStringLiteral("home/Games") << steamAll + QStringList{wine, drive};
    // Holding the folder of drives takes out the drives in it as well, although no lock is held on
    // mnt/c itself.
    QTest::newRow("the folder of drives")
        << QStringLiteral("mnt") << steamAll + QStringList{wine, lutris};
    QTest::newRow("a drive") << QStringLiteral("mnt/c") << steamAll + QStringList{wine, lutris};
    // The lock is on the program folder alone, below the drive. It takes out the same copy as a
    // lock on the drive or on mnt does.
    QTest::newRow("a drive's program folder")
        << QStringLiteral("mnt/c/Games") << steamAll + QStringList{wine, lutris};
}

void GameSearchTest::aPlaceHeldElsewhereIsNotLookedInto() {
    QFETCH(QString, held);
    QFETCH(QStringList, found);
    const Home home;
    Build(home.root,
          {"home/.local/share/Steam/steamapps/common/SoF2/" + kGame,
           "home/.local/share/Steam/steamapps/compatdata/1/pfx/drive_c/Games/Proton/" + kGame,
           "home/.wine/drive_c/Games/Wine/" + kGame,
           "home/Games/lutris/drive_c/Games/Lutris/" + kGame, "mnt/c/Games/Drive/" + kGame,
           Steam("home/.local/share/Steam") + Vdf({"$ROOT/lib"}),
           "lib/steamapps/common/Lib/" + kGame,
           "lib/steamapps/compatdata/2/pfx/drive_c/Games/LibProton/" + kGame});
    // Empty in the row where nothing is held, which shows that all seven copies are found when no
    // lock stands in the way. Otherwise the lock stays until the end of the function, past the
    // search.
    std::optional<HeldElsewhere> elsewhere;
    if (!held.isEmpty()) {
        // The lock's name is made from the place, so the path must be the one the search uses,
        // built on the resolved root.
        elsewhere.emplace(home.root / held.toStdString());
        QVERIFY(elsewhere->Held());
    }
    struct Told {
        std::mutex mutex;
        QStringList begun;
        QStringList ended;
    };
    auto told = std::make_shared<Told>();
    auto news = std::make_shared<SearchNews>();
    news->begun = [told](const fs::path &place) {
        const std::lock_guard lock(told->mutex);
        told->begun.append(QString::fromStdString(place.string()));
    };
    news->ended = [told](const fs::path &place, const GameSearchResult &) {
        const std::lock_guard lock(told->mutex);
        told->ended.append(QString::fromStdString(place.string()));
    };
    const GameSearchResult result =
        SearchForGame(PlacesIn(home.root, "linux", {}), kRootTimeBudget, news);
    QCOMPARE(Relative(result.gameFolders, home.root), found);
    const std::lock_guard lock(told->mutex);
    told->begun.sort();
    told->ended.sort();
    // Holds in the rows with a held place too: a place that is passed over must not be left as
    // begun without an end, or the player would see it as still being looked into.
    QCOMPARE(told->ended, told->begun);
}

// The remembered folder's look, apart from the program, is not made where
// another start is stuck: the folder is told as not answering at once, and
// the search goes on.
void GameSearchTest::aRememberedFolderHeldElsewhereDoesNotAnswer() {
    const Home home;
    Build(home.root, {"home/.wine/drive_c/Games/SoF2/" + kGame, "remembered/" + kGame});
    const HeldElsewhere elsewhere(home.root / "remembered");
    QVERIFY(elsewhere.Held());
    const FoundApart found = GameSearchApart::Start(PlacesIn(home.root, "linux", {}),
                                                    home.root / "remembered", kRootTimeBudget)
                                 .Wait();
    // No answer, in contrast to "no": the folder holds the game, and saying that it does not would
    // be false. Without a "yes" the search's own copy is not held back either.
    QCOMPARE(found.rememberedHoldsGame, std::optional<bool>());
    QCOMPARE(Relative(found.search.gameFolders, home.root),
             QStringList{"home/.wine/drive_c/Games/SoF2"});
}

// The work apart is another process than the program: a place the program
// itself holds when it starts the work is one the work leaves alone.
void GameSearchTest::aPlaceHeldByTheProgramIsNotItsWorkApartsToo() {
    const Home home;
    Build(home.root, {"home/.wine/drive_c/Games/SoF2/" + kGame,
                      "home/Games/lutris/drive_c/Games/Lutris/" + kGame});
    // The hold must last until the work apart is done, so it is kept in a variable of the
    // function. The lock tests above hold the place through a separate descriptor; this one goes
    // through the program's own HoldPlace.
    const std::optional<PlaceHold> hold = HoldPlace(home.root / "home/.wine");
    QVERIFY(hold);
    const FoundApart found =
        GameSearchApart::Start(PlacesIn(home.root, "linux", {}), std::nullopt, kRootTimeBudget)
            .Wait();
    // The copy in ~/.wine lies in the held place and stays out; the launcher's prefix is free and
    // gives its copy.
    QCOMPARE(Relative(found.search.gameFolders, home.root),
             QStringList{"home/Games/lutris/drive_c/Games/Lutris"});
}

// Not even the look that tells one place from another (its identity) is made
// in a place held elsewhere: on a dead share it would leave a thread of this
// process stuck there.
void GameSearchTest::aDeadPlaceHeldElsewhereKeepsNoThreadHere() {
    const Home home;
    Build(home.root, {"games/SoF2/" + kGame});
    const test::SleepingShare share(home.root / "share");
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, or no /dev/fuse");
    }
    const HeldElsewhere elsewhere(home.root / "share/Games");
    QVERIFY(elsewhere.Held());
    // /proc/self/task has one entry for each thread of this process, so the number of entries is
    // the number of threads.
    const auto threads = [] {
        return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    };
    // Counted once the share is mounted and the lock is taken, so that whatever those needed is in
    // the number and just the search's own threads can add to it.
    const auto before = threads();
    GamePlaces places;
    // Just these two places, one in the share and one beside it. The copy in the second shows that
    // the search ran at all.
    places.installFolders = {home.root / "share/Games", home.root / "games"};
    const GameSearchResult result = SearchForGame(places);
    QCOMPARE(Relative(result.gameFolders, home.root), QStringList{"games/SoF2"});
    // The walks' threads end by themselves, soon after the search.
    QVERIFY(QTest::qWaitFor([&] { return threads() <= before; }, 30'000));
}

// A lock in a folder someone else may open could be held by them, and so keep
// the search out of a place: only the user's own private folder is taken.
void GameSearchTest::locksOnlyInAPrivateFolderOfTheUsers_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<bool>("taken");
    QTest::newRow("missing, made private") << QString() << true;
    // A folder is made for every row but the first and the one about the runtime folder; in the
    // first the opening has to make it, with the right permissions.
    QTest::newRow("private") << QStringLiteral("0700") << true;
    QTest::newRow("others may read it") << QStringLiteral("0755") << false;
    QTest::newRow("a link to a private folder") << QStringLiteral("link") << false;
    // Giving a folder to another user takes root's rights, so these rows exist only when the tests
    // run as root.
    if (geteuid() == 0) {
        QTest::newRow("someone else's") << QStringLiteral("nobody") << false;
        // Root with the player's environment (sudo -E) writes nothing into
        // the player's runtime folder: its own state folder holds the locks.
        QTest::newRow("in someone else's runtime folder")
            << QStringLiteral("runtime of nobody") << true;
    }
}

void GameSearchTest::locksOnlyInAPrivateFolderOfTheUsers() {
    QFETCH(QString, made);
    QFETCH(bool, taken);
    const test::TestFolder runtime;
    const fs::path folder = runtime.Path() / "varnholt";
    // The folder behind the link has the very rights that are accepted in the "private" row, so a
    // refusal can only be due to the link. The target is relative and counts from the runtime
    // folder.
    if (made == QLatin1String("link")) {
        fs::create_directory(runtime.Path() / "private");
        fs::permissions(runtime.Path() / "private", fs::perms::owner_all);
        fs::create_directory_symlink("private", folder);
    } else if (!made.isEmpty() && made != QLatin1String("runtime of nobody")) {
        fs::create_directory(folder);
        // Sets the rights outright, so they do not depend on the umask under which the folder was
        // made.
        fs::permissions(folder, made == QLatin1String("0755")
                                    ? fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec
                                    : fs::perms::owner_all);
        // The rights stay at 0700 and only the owner changes, so this row tests the owner by
        // itself.
        if (made == QLatin1String("nobody")) {
            QCOMPARE(::chown(folder.c_str(), 65534, 65534), 0);
        }
    }
    // The state folder is set for every row, so that a fallback to it writes into a test folder
    // and not into the user's own.
    const test::TestFolder state;
    if (made == QLatin1String("runtime of nobody")) {
        // Here the runtime folder itself changes hands, and nothing is made inside it beforehand.
        QCOMPARE(::chown(runtime.Path().c_str(), 65534, 65534), 0);
    }
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    QVERIFY(qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path().string())));
    QVERIFY(qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.Path().string())));
    const Descriptor open = OpenPlaceLockFolder();
    // Both variables are put back before the result is looked at. A check that fails returns at
    // once, and the tests after this one would then run with the path of a folder that has been
    // removed.
    QVERIFY(qputenv("XDG_RUNTIME_DIR", before));
    // A variable that was not set comes back as null and is taken away again; writing back an
    // empty text would leave it set.
    if (stateBefore.isNull()) {
        QVERIFY(qunsetenv("XDG_STATE_HOME"));
    } else {
        QVERIFY(qputenv("XDG_STATE_HOME", stateBefore));
    }
    QCOMPARE(open.IsOpen(), taken);
    if (made == QLatin1String("runtime of nobody")) {
        // Nothing may have been made in the other user's folder, not even an empty one.
        QVERIFY(!fs::exists(folder));
        struct stat opened {};
        struct stat stateFolder {};
        QCOMPARE(::fstat(open.Get(), &opened), 0);
        QCOMPARE(::stat((state.Path() / "varnholt").c_str(), &stateFolder), 0);
        // Shows by the inode that the folder opened is the varnholt folder in the state folder,
        // and not just some folder that could be opened.
        QCOMPARE(opened.st_ino, stateFolder.st_ino);
    }
    if (taken) {
        struct stat status {};
        QCOMPARE(::fstat(open.Get(), &status), 0);
        // Checked on the open descriptor, for the folder that was just made as well as for the one
        // that was there: no rights at all for the group or others.
        QCOMPARE(status.st_mode & 0777, mode_t{0700});
    }
}

// Fifty starts beside a share that has stopped answering, each searching it
// (a program folder in it, the remembered folder too): the first start's
// work stays stuck there, and no later start adds a process to it; each still
// finds the copy elsewhere, and no process left keeps the folder the starts
// were made in.
void GameSearchTest::startsBesideADeadShareLeaveOneProcessThere() {
    const OrphansTakenIn orphans;
    const Home home;
    Build(home.root, {"games/SoF2/" + kGame, "start/"});
    const test::SleepingShare share(home.root / "share");
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, or no /dev/fuse");
    }
    GamePlaces places;
    places.installFolders = {home.root / "share/Games", home.root / "games"};
    const fs::path before = fs::current_path();
    // The starts are made from a folder inside the test's tree, so that a process left behind with
    // that working folder could be told from one that has moved to "/".
    fs::current_path(home.root / "start");
    for (int start = 0; start < 50; ++start) {
        // The same remembered folder and the same place in the share each time. The first start
        // gets stuck in them, the later ones find them held, and both must look alike from
        // outside: no answer for the folder, and the copy beside the share found.
        const FoundApart found =
            GameSearchApart::Start(places, home.root / "share/SoF2", kRootTimeBudget).Wait();
        QCOMPARE(found.rememberedHoldsGame, std::optional<bool>());
        QCOMPARE(Relative(found.search.gameFolders, home.root), QStringList{"games/SoF2"});
    }
    fs::current_path(before);
    // The starts' work that did not stay in the share ends by itself.
    const auto stuck = [&share] {
        std::vector<pid_t> living = OrphansTakenIn::Living();
        // The process that serves the share is alive too and may be a child of this one. It is no
        // work of a start, so it is taken out of the count.
        std::erase(living, static_cast<pid_t>(share.Server()));
        return living;
    };
    std::vector<pid_t> living = stuck();
    // Up to 1500 turns of 20 milliseconds give the others about 30 seconds to end. It stops at
    // one, since the one in the share is not expected to end by itself.
    for (int i = 0; i < 1500 && living.size() > 1; ++i) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        living = stuck();
    }
    // Fifty starts may leave one process, not fifty. None at all would fail too, as it would mean
    // that no start had really got stuck and the test had shown nothing.
    QCOMPARE(living.size(), std::size_t{1});
    std::error_code error;
    // A process holds on to its working folder, which would keep a drive the player started from
    // busy. The one left behind must therefore sit in "/".
    QCOMPARE(fs::read_symlink(fs::path("/proc") / std::to_string(living.front()) / "cwd", error),
             fs::path("/"));
}
#endif

} // namespace varnholt

// Makes a main with a QCoreApplication, so the tests run without a display. The moc file is
// included after the class because the Q_OBJECT class is declared in this source file and its
// generated code needs the full declaration.
QTEST_GUILESS_MAIN(varnholt::GameSearchTest)
#include "GameSearchTest.moc"

/*
 * Feeds the library list reader one text per row and compares the folders it returns, in the order
 * of the file, with the expected ones. Qt Test calls read once for each row that read_data adds,
 * and Shown turns the reader's optional result into a plain list, so one comparison covers both
 * folders and refusals. The rows up to the UTF-8 one must be read; the rest must give nothing at
 * all, even where a library was complete before the damage.
 */
#include "SteamLibraryFolders.h"

#include <QStringList>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace varnholt {

namespace {

// What the reader gave, as a list QCOMPARE can show: "damaged" for nothing.
QStringList Shown(const std::optional<std::vector<std::string>> &folders) {
    // An empty vector becomes an empty list, so a text that lists no libraries stays distinct from
    // one the reader refused.
    if (!folders) {
        return {QStringLiteral("damaged")};
    }
    QStringList shown;
    for (const std::string &folder : *folders) {
        shown.append(QString::fromStdString(folder));
    }
    return shown;
}

} // namespace

class SteamLibraryFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void SteamLibraryFoldersTest::read_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("folders");

    // Despite its name this is not the empty list but the one entry Shown gives for a refusal.
    const QStringList none{QStringLiteral("damaged")};
    QTest::newRow("as Steam writes it")
        << QByteArray("\"libraryfolders\"\n{\n"
                      "\t\"0\"\n\t{\n"
                      "\t\t\"path\"\t\t\"/home/player/.local/share/Steam\"\n"
                      "\t\t\"label\"\t\t\"\"\n"
                      "\t\t\"contentid\"\t\t\"4462730352463931466\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"345117054\"\n\t\t}\n"
                      "\t}\n"
                      "\t\"1\"\n\t{\n"
                      "\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t}\n"
                      "\t}\n}\n")
        << QStringList{"/home/player/.local/share/Steam", "/mnt/games/SteamLibrary"};
    // Escaped twice, once for C++ and once for the format: four backslashes here are two in the
    // text and one in the folder.
    QTest::newRow("Windows paths, escaped")
        << QByteArray(
               "\"libraryfolders\" { \"0\" { \"path\" \"C:\\\\Program Files (x86)\\\\Steam\" }"
               " \"1\" { \"path\" \"D:\\\\Games \\\"Steam\\\"\" } }")
        << QStringList{"C:\\Program Files (x86)\\Steam", "D:\\Games \"Steam\""};
    QTest::newRow("CR LF line ends and comments")
        << QByteArray("// written by Steam\r\n\"libraryfolders\"\r\n{\r\n\"0\"\r\n{\r\n"
                      "\"path\" \"/games\" // the second drive\r\n}\r\n}\r\n")
        << QStringList{"/games"};
    QTest::newRow("key in another letter case")
        << QByteArray("\"LibraryFolders\" { \"0\" { \"Path\" \"/games\" } }")
        << QStringList{"/games"};
    QTest::newRow("no libraries") << QByteArray("\"libraryfolders\" { }") << QStringList{};
    // Only entries of the top-level object name libraries.
    QTest::newRow("path elsewhere is no library")
        << QByteArray(
               "\"libraryfolders\" { \"path\" \"/top\" \"0\" { \"apps\" { \"path\" \"/deep\" "
               "} } }")
        << QStringList{};
    QTest::newRow("UTF-8 kept as bytes")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"/Spiele \xc3\xa4\" } }")
        << QStringList{"/Spiele \xc3\xa4"};

    QTest::newRow("empty file") << QByteArray() << none;
    QTest::newRow("blanks only") << QByteArray(" \n\t\r\n") << none;
    // The path pair is complete here; only the two closing braces are missing.
    QTest::newRow("cut off inside an entry")
        << QByteArray("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/games\"") << none;
    QTest::newRow("quote left open")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"/games } }") << none;
    // The quote does close, on the next line, and the braces balance, so the line break inside the
    // quotes is the only damage.
    QTest::newRow("quote left open at the line end")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"/games\n\" } }") << none;
    QTest::newRow("key without a value") << QByteArray("\"libraryfolders\" { \"0\" }") << none;
    QTest::newRow("one brace too many")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"/games\" } } }") << none;
    // After C++ unescaping the text holds a single backslash before the G.
    QTest::newRow("unknown escape")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"C:\\Games\" } }") << none;
    QTest::newRow("unquoted word")
        << QByteArray("\"libraryfolders\" { \"0\" { path \"/games\" } }") << none;
    QTest::newRow("loose pair at the top") << QByteArray("\"path\" \"/games\"") << none;
    // The reader must return here as well as refuse: a call per level, 100000 deep, could exhaust
    // the stack and end the whole test program.
    QTest::newRow("nested far too deep")
        << (QByteArray("\"a\" ") + QByteArray("{ \"a\" ").repeated(100000)) << none;
    QTest::newRow("conditional") << QByteArray("\"libraryfolders\" { \"0\" [$WIN32] { } }") << none;
}

void SteamLibraryFoldersTest::read() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, folders);
    // The view borrows the bytes of text, which outlives the call.
    QCOMPARE(Shown(SteamLibraryFolders(
                 std::string_view(text.constData(), static_cast<std::size_t>(text.size())))),
             folders);
}

} // namespace varnholt

QTEST_GUILESS_MAIN(varnholt::SteamLibraryFoldersTest)
#include "SteamLibraryFoldersTest.moc"

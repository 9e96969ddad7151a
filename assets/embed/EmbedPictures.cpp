// Build step: decodes pictures with Qt's own image readers and writes them as
// C++ arrays of pixels in the format a pixmap keeps them in, so the program
// shows exactly what it would have decoded at run time. A picture given a size
// is scaled to it here, as a label with scaled contents would scale it on the
// first paint: the label then finds it at its size and has nothing left to do.
// Usage: varnholt_embed_pictures OUTPUT.cpp NAME=PICTURE[@WIDTHxHEIGHT]...
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// What a raster pixmap converts every image to: premultiplied where there is
// alpha, else 32-bit opaque.
QImage::Format PixmapFormat(const QImage &image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

const char *FormatName(QImage::Format format) {
    return format == QImage::Format_RGB32 ? "QImage::Format_RGB32"
                                          : "QImage::Format_ARGB32_Premultiplied";
}

// PICTURE or PICTURE@WIDTHxHEIGHT: the file, and the size it is shown at
// (invalid when it is shown as it is), or nothing when the size is no size.
std::optional<std::pair<QString, QSize>> ParsePicture(const QString &picture) {
    const qsizetype at = picture.lastIndexOf(u'@');
    if (at < 0) {
        return std::pair{picture, QSize()};
    }
    const QStringList sides = picture.mid(at + 1).split(u'x');
    bool wide = false;
    bool high = false;
    const QSize size =
        sides.size() == 2 ? QSize(sides[0].toInt(&wide), sides[1].toInt(&high)) : QSize();
    if (!wide || !high || size.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{picture.left(at), size};
}

bool WritePicture(QTextStream &out, const QString &name, const QString &picture) {
    const std::optional<std::pair<QString, QSize>> parsed = ParsePicture(picture);
    if (!parsed) {
        std::fprintf(stderr, "not a size in %s\n", qPrintable(picture));
        return false;
    }
    const auto &[path, shown] = *parsed;
    const QImage decoded(path);
    if (decoded.isNull()) {
        std::fprintf(stderr, "cannot read the picture %s\n", qPrintable(path));
        return false;
    }
    const QImage::Format format = PixmapFormat(decoded);
    QImage image = decoded.convertToFormat(format);
    if (shown.isValid()) {
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out << "namespace {\nalignas(16) constexpr std::uint32_t k" << name << "[] = {";
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out << ((x % 8 == 0) ? "\n    " : " ") << "0x" << Qt::hex << qSetFieldWidth(8)
                << qSetPadChar(u'0') << line[x] << qSetFieldWidth(0) << Qt::dec << "u,";
        }
    }
    out << "\n};\n} // namespace\n\n"
        << "QImage " << name << "() {\n"
        << "    return {reinterpret_cast<const uchar *>(k" << name << "), " << image.width() << ", "
        << image.height() << ", " << image.width() * 4 << ", " << FormatName(format) << "};\n}\n\n";
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp NAME=PICTURE...\n", argv[0]);
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Generated when the program is built, from the pictures in assets/.\n"
        << "#include \"Pictures.h\"\n\n#include <cstdint>\n\n"
        << "namespace varnholt::pictures {\n\n";
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(u'=');
        if (equals <= 0 || !WritePicture(out, argument.left(equals), argument.mid(equals + 1))) {
            return 1;
        }
    }
    out << "} // namespace varnholt::pictures\n";
    out.flush();

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "Pictures.h"
#include "Form1Layout.h"

#include <QPixmap>
#include <QTest>

namespace varnholt {

// The pictures compiled into the program against the same files (the icon: its
// rendering at the window's size) decoded by Qt
// at run time, the way the window used to load them: a wrong stride, channel
// order or alpha handling in the build step shows here, not as a subtly
// different window. The logo is compared with what its label made of the file
// when it stretched it over its box on the first paint.
class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsTheSource_data();
    void samePixelsAsTheSource();
};

void PicturesTest::samePixelsAsTheSource_data() {
    QTest::addColumn<QImage>("embedded");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stretched");
    QTest::newRow("banner") << pictures::Banner() << VARNHOLT_ASSETS_DIR "/banner.jpg"
                            << QSize(256, 93) << false;
    QTest::newRow("logo") << pictures::Logo() << VARNHOLT_ASSETS_DIR "/logo.png"
                          << form1_layout::ToPixels(form1_layout::kImage1).size() << true;
    QTest::newRow("icon") << pictures::Icon() << VARNHOLT_ICON_DIR "/32x32/varnholt.png"
                          << QSize(32, 32) << false;
}

void PicturesTest::samePixelsAsTheSource() {
    QFETCH(QImage, embedded);
    QFETCH(QString, source);
    QFETCH(QSize, size);
    QFETCH(bool, stretched);

    const QPixmap decoded(source);
    QVERIFY(!decoded.isNull());
    QCOMPARE(embedded.size(), size);
    const QImage expected =
        stretched ? decoded.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  : decoded.toImage();
    QCOMPARE(embedded.format(), expected.format());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (embedded.pixel(x, y) != expected.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("first differing pixel at %1, %2").arg(x).arg(y)));
            }
        }
    }
    // Already in a pixmap's own format: showing it converts nothing.
    QCOMPARE(QPixmap::fromImage(embedded).toImage().constBits(), embedded.constBits());
}

} // namespace varnholt

QTEST_MAIN(varnholt::PicturesTest)
#include "PicturesTest.moc"

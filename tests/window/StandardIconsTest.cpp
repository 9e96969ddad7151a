// The boxes' standard icons are looked up once a run: every box after the
// first is given the icon already found.
#include "KeptStandardIcons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

class StandardIconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { varnholt::KeepStandardIcons(); }

    void eachIconIsLookedUpOnce() {
        QStyle *style = QApplication::style();
        for (const QStyle::StandardPixmap icon :
             {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation,
              QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton}) {
            const QIcon first = style->standardIcon(icon);
            QCOMPARE(style->standardIcon(icon).cacheKey(), first.cacheKey());
        }
    }

    // The buttons of a second box share the first box's icons.
    void aSecondBoxSharesTheFirstsIcons() {
        QDialogButtonBox first(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QDialogButtonBox second(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        for (const QDialogButtonBox::StandardButton button :
             {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
            QCOMPARE(second.button(button)->icon().cacheKey(),
                     first.button(button)->icon().cacheKey());
        }
    }
};

QTEST_MAIN(StandardIconsTest)
#include "StandardIconsTest.moc"

// The floor for start-up: a bare QDialog holding the same controls as the
// program's window at the same places (ten lists, two check boxes, two buttons,
// the labels), with the toolkit's default fonts and colours, no pictures and no
// file read. The lists stay empty, so everything the program adds is counted
// against it.
#include "Form1Layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace layout = varnholt::form1_layout;

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Bare dialog"));
    window.setFixedSize(layout::ToPixels(layout::kClientWidth),
                        layout::ToPixels(layout::kClientHeight));
    for (const layout::LabelDesign &design : layout::kLabels) {
        auto *label = new QLabel(QString::fromLatin1(design.caption), &window);
        label->setGeometry(layout::ToPixels(design.rect));
    }
    for (const layout::TwipsRect &rect : layout::kCombos) {
        (new QComboBox(&window))->setGeometry(layout::ToPixels(rect));
    }
    (new QCheckBox(QStringLiteral("SoF2 Voice Manager Installed?"), &window))
        ->setGeometry(layout::ToPixels(layout::kCheck2));
    (new QCheckBox(QStringLiteral("&Make Menu Transparent"), &window))
        ->setGeometry(layout::ToPixels(layout::kCheck1));
    auto *ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setGeometry(layout::ToPixels(layout::kCommand1));
    ok->setDefault(true);
    (new QPushButton(QStringLiteral("E&xit"), &window))
        ->setGeometry(layout::ToPixels(layout::kCommand2));
    window.show();
    return QApplication::exec();
}

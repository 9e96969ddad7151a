// The floor for start-up: the smallest Qt Widgets program that shows a window
// of the same size.
#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(259, 633);
    window.show();
    return QApplication::exec();
}

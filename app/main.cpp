#include "Form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnholt"));
    QApplication::setApplicationVersion(QStringLiteral(VARNHOLT_VERSION));

    varnholt::Form1 form;
    form.Form1_Load();
    QObject::connect(&form, &QDialog::finished, &application, &QApplication::quit);
    form.show();
    return QApplication::exec();
}

/*
 * Words a question from what happened to the menu and where, shows it in a modal box and turns the
 * clicked button into the answer. It touches no file itself, so replacing or loading is left to
 * the caller.
 */
#include "MenuOnDiskQuestion.h"

#include "ApplicationTitle.h"
#include "GameFolderTexts.h"

#include <QMessageBox>
#include <QPushButton>

namespace varnholt {

namespace {

QString Situation(MenuOnDisk situation, const QString &folder) {
    switch (situation) {
    case MenuOnDisk::Changed:
        return QStringLiteral("The radio menu in %1 was changed since Varnholt read it, by another "
                              "program or another Varnholt window.")
            .arg(folder);
    case MenuOnDisk::Appeared:
        return QStringLiteral("A radio menu was put into %1 since Varnholt looked there, by "
                              "another program or another Varnholt window.")
            .arg(folder);
    case MenuOnDisk::Removed:
        return QStringLiteral("The radio menu in %1 was removed since Varnholt read it.")
            .arg(folder);
    case MenuOnDisk::AlreadyThere:
        // Leaves the switch for the sentence below it, which also gives a value outside the enum
        // something to return.
        break;
    }
    return QStringLiteral("%1 already holds a radio menu.").arg(folder);
}

} // namespace

MenuOnDiskAnswer AskAboutMenuOnDisk(QWidget *parent, MenuOnDisk situation,
                                    const std::filesystem::path &gameFolder) {
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
                    Situation(situation, ShownFolder(gameFolder)) +
                        QStringLiteral("\nReplace it with the choices in this window, or load it "
                                       "into the window? Nothing has been saved yet."),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MenuOnDiskQuestion"));
    QPushButton *replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("Replace"));
    QPushButton *load = box.addButton(QStringLiteral("&Load"), QMessageBox::ActionRole);
    load->setObjectName(QStringLiteral("Load"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // A reflex Enter must not overwrite a menu the player has not seen.
    box.setDefaultButton(cancel);
    // Escape and the close box then count as a click on Cancel, so the comparisons below see that
    // button.
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are compared by pointer because exec() gives no meaningful number for buttons
    // added with a text of their own.
    if (box.clickedButton() == replace) {
        return MenuOnDiskAnswer::Replace;
    }
    if (box.clickedButton() == load) {
        return MenuOnDiskAnswer::Load;
    }
    // Whatever is not plainly Replace or Load ends here, so an unclear end of the box changes
    // nothing.
    return MenuOnDiskAnswer::Cancel;
}

} // namespace varnholt

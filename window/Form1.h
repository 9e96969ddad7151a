#pragma once

#include "FileState.h"
#include "GameFolderChooser.h"
#include "MenuChoices.h"
#include "MenuOnDiskQuestion.h"
#include "WriteRadioMenu.h"

#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <array>
#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

namespace varnholt {

// The program's one window: a list per key, the two options, OK and Exit.
class Form1 : public QDialog {
    Q_OBJECT

public:
    // `gameFolder` defaults to the working directory, where the program is meant to run.
    explicit Form1(std::filesystem::path gameFolder = {}, QWidget *parent = nullptr);

    // Restores the saved menu; runs once, before the window is first shown.
    void Form1_Load();

    // For a start told its game folder: the window names the folder it works on.
    void NameGameFolder();
    // For a start that finds its game: OK without a game folder asks for one
    // instead of refusing, offering `hints`.
    void AskForMissingGameFolder(ChooserHints hints);

    [[nodiscard]] const std::filesystem::path &GameFolder() const { return m_gameFolder; }

    // Makes the window fit `available` (a screen's work area, in the toolkit's
    // pixels) with its frame: scaled down as a whole where the design does
    // not fit, as at 175 % on a 1080 pixel screen.
    void FitInto(const QRect &available);

    // Exit invites the player to "Visit " this address.
    static constexpr const char *kForumAddress = "varnholt.example/forums";

signals:
    // A menu was written into the game folder.
    void MenuSaved();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Check2_Click();
    void Command1_Click();
    void Command2_Click();

    // Shows the menu in the game folder; what the player must be told about it, if anything.
    [[nodiscard]] std::optional<QString> ShowMenuOnDisk();
    // The folder the player chose after OK found no game: true when the save
    // is to go ahead there, false when it is to wait for the next OK.
    [[nodiscard]] bool TakeChosenFolder(const std::filesystem::path &folder);
    // What became of a save that found the menu changed: asks until the
    // player answers or a save goes through.
    [[nodiscard]] std::optional<SaveOutcome> AskWhileChanged(SaveOutcome outcome);

    [[nodiscard]] QComboBox *Combo(KeySlot slot) const { return m_combos[slot.Index()]; }
    [[nodiscard]] CatalogueKind CatalogueInUse() const;
    void FillLists();
    [[nodiscard]] MenuChoices ChoicesFromControls() const;
    // The folder chosen in place of the one started with; the banner names it.
    void SetGameFolder(const std::filesystem::path &folder);
    void DescribeBanner();
    void ShowMessage(const QString &caption, const QString &text, QMessageBox::Icon icon);
    // The window's own font at m_scale, which its controls take unless they have their own.
    [[nodiscard]] QFont WindowFont() const;
    // Sizes, places and sets the fonts of the window and its controls at m_scale.
    void LayOut();
    // A rectangle of the design in pixels, at m_scale.
    [[nodiscard]] QRect Placed(const QRect &designed) const;

    std::filesystem::path m_gameFolder;
    // The design's size times this is the window's: 1 unless it would not fit.
    double m_scale = 1.0;
    // The menu file the lists were last filled from or saved to: a save
    // replaces only that without asking.
    FileState m_builtFrom;
    // The choices right after the lists were filled from it: the player has
    // chosen in the window when the controls hold others.
    MenuChoices m_builtChoices;
    bool m_nameGameFolder = false;
    std::optional<ChooserHints> m_askForGameFolder;
    const QPixmap m_banner;
    QLabel *const m_bannerArea;
    QLabel *const m_image1;
    std::array<QLabel *, 14> m_labels{};
    std::array<QComboBox *, KeySlot::kCount> m_combos{};
    QCheckBox *const m_check2;
    QCheckBox *const m_check1;
    QPushButton *const m_command1;
    QPushButton *const m_command2;
    QStringListModel *m_entries = nullptr;
    // Why the menu could not be read: kept until the window is first on screen.
    std::optional<QString> m_loadProblem;
};

} // namespace varnholt

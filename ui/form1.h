// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the reels, the buttons, the counters and the menus.
//
// The window owns one Form1State. Each event hands it to one operation of
// the game and then shows the whole state in showState(), so what the player
// sees is always what an event left when it ran to its end.
#pragma once

#include "game/counters.h"
#include "game/form1_state.h"
#include "game/random_source.h"
#include "savegame/file_store.h"
#include "savegame/save_load.h"
#include "ui/form2.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QLocale;
class QMenu;
class QMessageBox;
class QPushButton;

namespace fartolet::ui {

// What the strict reading of the sum takes from a locale.
game::NumberLocale NumberLocaleOf(const QLocale &locale);

class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // Without arguments the window draws from the clock and saves to disk;
    // tests hand in a scripted source and a file store of their own.
    explicit Form1(std::unique_ptr<game::RandomSource> random = nullptr,
                   std::unique_ptr<savegame::FileStore> store = nullptr, QWidget *parent = nullptr);
    ~Form1() override;

    const game::Form1State &state() const { return state_; }

    // For tests: put the window into a state, as a loaded game would.
    void setState(const game::Form1State &state);

    // The open About window, or null.
    Form2 *aboutWindow() const { return about_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void opensFromMenus(QWidget *window);
    void giveFocusBackAfterWindow();
    void createMenus();
    void startUp();

    void spin();
    void stop();
    void tick();
    void runTick(const std::function<void()> &step);
    void reset();
    void save();
    void load();
    void exitProgram();
    void showAbout();

    // A message that the status line shows is presented to screen readers
    // when it appears: when the line is shown or its caption changes, and,
    // for a command that showed it again (Tell::Anew), also when it is the
    // same message.
    enum class Tell { Changes, Anew };
    void showState(Tell tell = Tell::Changes);
    bool showsMessage(const std::function<void()> &command);
    void handOffFocus();
    void showReel(QLabel *reel, game::Symbol symbol);
    void showFailure(const savegame::FailureReport &report);

    game::Form1State state_;
    std::unique_ptr<game::RandomSource> random_;
    std::unique_ptr<savegame::FileStore> store_;
    game::NumberLocale locale_;
    QTimer *Timer1 = nullptr;
    // Whether the window has the whole icon, or has it coming.
    bool iconHandedOver_ = false;

    QLabel *Label5 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command9 = nullptr;
    QLineEdit *TextBox1 = nullptr;
    QLineEdit *TextBox2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    // The hidden holders of the four symbol pictures, by symbol number.
    std::array<QLabel *, game::kSymbolCount> pictures_{};

    QAction *MReset = nullptr;
    QAction *MSave = nullptr;
    QAction *MLoad = nullptr;
    QAction *MExit = nullptr;
    QAction *MPlay = nullptr;
    QAction *MAbout = nullptr;

    // Where the focus was when F10 opened the menus, to go back to.
    QPointer<QWidget> focusBeforeMenus_;
    // Where it goes back to once the window that a menu item opened has
    // taken the keyboard from this one, or has closed (see opensFromMenus).
    QPointer<QWidget> focusAfterWindow_;
    QPointer<Form2> about_;
    QPointer<QMessageBox> failureBox_;
};

} // namespace fartolet::ui

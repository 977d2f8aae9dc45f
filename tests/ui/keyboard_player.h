// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a player who plays by the keyboard alone finds in the main window,
// pressed on its real widgets: each suite runs these checks on its own
// platform (offscreen, X11, Wayland). Each check returns with the window as
// it found it, its menus closed; a failed one leaves QTest's failure set.
#pragma once

#include "test_doubles.h"

#include "ui/form1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <utility>

namespace fartolet::testing::keyboard {

// Counter texts as the game writes them and as a loaded game brings them:
// a sign slot ahead of one or two digits, the start's "100", Reset's "0",
// four digits, a loss.
inline const char *const kCounterTexts[] = {" 51", " 82", " 7", "0", "100", " 1234", "-1"};

// A text as Orca 43 reads it: in the runs of attributes that it is told of,
// each asked for at the offset where the one before ended, and the text of
// each run read from there. run(offset) gives a run's start and end.
template <typename Run, typename Text> QString readInRuns(int characterCount, Run run, Text text) {
    QString read;
    for (int offset = 0; offset < characterCount;) {
        const std::pair<int, int> found = run(offset);
        const int start = qMax(found.first, offset);
        if (found.second > start)
            read += text(start, found.second);
        offset = qMax(found.second, offset + 1);
    }
    return read;
}

inline QString readInRuns(QLineEdit *box) {
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
    return readInRuns(
        text->characterCount(),
        [text](int offset) {
            std::pair<int, int> run;
            text->attributes(offset, &run.first, &run.second);
            return run;
        },
        [text](int start, int end) { return text->text(start, end); });
}

inline void showSum(ui::Form1 &window, const char *sum) {
    game::Form1State state = window.state();
    state.TextBox1 = sum;
    window.setState(state);
}

template <typename T> T *child(const ui::Form1 &window, const char *name) {
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Counts the key releases that reach a widget, ahead of its own filters.
class KeyReleases final : public QObject {
public:
    explicit KeyReleases(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyRelease)
            ++count;
        return false;
    }
};

// A key pressed and released on `target`, back once the release has reached
// it. While a screen reader listens, Qt hands every key to the desktop's
// accessibility registry first and delivers it when the registry gives it
// back; and it learns only a while later that the last one has gone, so a
// suite's next test meets that too.
inline void click(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    KeyReleases releases(target);
    QTest::keyClick(target, key, modifiers);
    QTRY_VERIFY_WITH_TIMEOUT(releases.count > 0, kPatience);
}

// A key on the window's focused control.
inline void press(const ui::Form1 &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    click(window.focusWidget(), key, modifiers);
}

// Return and Enter click the focused button, Spin and Stop alike, and
// nothing where no button has the focus; Escape clicks nothing. The window
// is shown and active, with the focus on Spin, in the state of the start.
// Without keys on the counter boxes where the desktop has no keyboard to
// type with: Qt 6.4's Wayland plugin then fails on a key that a box takes.
enum class OnBoxes { Press, DoNotPress };
inline void returnClicksTheFocusedButtonAlone(ui::Form1 &window, PatternRandom &random,
                                              OnBoxes onBoxes = OnBoxes::Press) {
    auto *spin = child<QPushButton>(window, "Command1");
    auto *stop = child<QPushButton>(window, "Command9");
    const auto games = [&] { return QString::fromStdString(window.state().TextBox2); };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    int played = 0;
    for (const auto &[key, modifiers] : keys) {
        QCOMPARE(window.focusWidget(), spin);
        press(window, Qt::Key_Escape);
        QCOMPARE(window.state().Timer1, 0);
        press(window, key, modifiers);
        QCOMPARE(window.state().Timer1, 100);
        QCOMPARE(window.focusWidget(), stop);
        press(window, Qt::Key_Escape);
        QCOMPARE(window.state().Timer1, 100);
        random.Queue(game::Symbol::Lemon, game::Symbol::Grapes, game::Symbol::Apple);
        press(window, key, modifiers);
        QCOMPARE(window.state().Timer1, 0);
        QCOMPARE(games(), QStringLiteral(" %1").arg(++played));
        QCOMPARE(window.focusWidget(), spin);
    }
    // On a counter box they press nothing, not even the button beside it.
    if (onBoxes == OnBoxes::DoNotPress)
        return;
    const game::Form1State before = window.state();
    for (const char *box : {"TextBox1", "Text2"}) {
        child<QLineEdit>(window, box)->setFocus();
        for (const auto &[key, modifiers] : keys)
            press(window, key, modifiers);
        press(window, Qt::Key_Escape);
    }
    QCOMPARE(window.state().Timer1, 0);
    QCOMPARE(games(), QString::fromStdString(before.TextBox2));
    QCOMPARE(window.state().Label5.Caption, before.Label5.Caption);
    spin->setFocus();
}

// F10 opens «Игра» on its first item that can be chosen; in «Помощь»,
// reached by the arrows, they rest on the disabled «Как играть», which a
// screen reader finds focused and unavailable, and Return there chooses
// nothing. Escape closes the menus and gives the focus back. The window is
// shown and active, with the focus on Spin, in the state of the start.
inline void f10AndTheArrowsReachEveryItem(ui::Form1 &window, PatternRandom &random) {
    auto *game = child<QMenu>(window, "menu1");
    auto *help = child<QMenu>(window, "MHelp");
    QAction *play = child<QAction>(window, "MPlay");
    auto *spin = child<QPushButton>(window, "Command1");
    auto *stop = child<QPushButton>(window, "Command9");
    QSignalSpy chosen(play, &QAction::triggered);
    QSignalSpy about(child<QAction>(window, "MAbout"), &QAction::triggered);
    const auto closeMenus = [&](QWidget *focusAfter) {
        if (QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            click(open, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!game->isVisible() && !help->isVisible(), kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(window.focusWidget(), focusAfter, kPatience);
        // Qt's offscreen platform leaves the closed menu the focus window,
        // where a desktop gives the window its focus back.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            window.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window.windowHandle(), kPatience);
        }
    };

    QCOMPARE(window.focusWidget(), spin);
    press(window, Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(game->isVisible(), kPatience);
    QCOMPARE(game->activeAction(), child<QAction>(window, "MReset"));
    click(game, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), kPatience);
    QVERIFY(!game->isVisible());
    QCOMPARE(help->activeAction(), child<QAction>(window, "MAbout"));
    // The menu bar holds the focus while the arrows pass from menu to menu:
    // were it Spin's, a screen reader would hear it go back there.
    QCOMPARE(window.focusWidget(), window.menuBar());
    const auto playIsChosen = [&] {
        QCOMPARE(help->activeAction(), play);
        QAccessibleInterface *item =
            QAccessible::queryAccessibleInterface(help)->child(int(help->actions().indexOf(play)));
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Как играть"));
        QVERIFY(item->state().focused);
        QVERIFY(item->state().disabled);
    };
    click(help, Qt::Key_Up);
    playIsChosen();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        click(help, key);
    click(help, Qt::Key_Down);
    QCOMPARE(help->activeAction(), child<QAction>(window, "MAbout"));
    click(help, Qt::Key_Down); // round to the top
    playIsChosen();
    click(help, Qt::Key_Return);
    QVERIFY(help->isVisible());
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(about.count(), 0);
    QVERIFY(!window.aboutWindow());
    closeMenus(spin);

    // While the reels turn, «Сброс» cannot be chosen: F10 opens on «Сохранить».
    press(window, Qt::Key_Space);
    QCOMPARE(window.focusWidget(), stop);
    press(window, Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(game->isVisible(), kPatience);
    QCOMPARE(game->activeAction(), child<QAction>(window, "MSave"));
    closeMenus(stop);
    random.Queue(game::Symbol::Lemon, game::Symbol::Grapes, game::Symbol::Apple);
    press(window, Qt::Key_Space);
    QCOMPARE(window.state().Timer1, 0);
    QCOMPARE(window.focusWidget(), spin);
}

// In About, Return and Enter click OK, which has the focus, as Space does;
// Escape does nothing, as OK is not the window's cancel button. The main
// window is shown, without About.
inline void returnClicksAboutsOk(ui::Form1 &window) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const auto &[key, modifiers] : keys) {
        child<QAction>(window, "MAbout")->trigger();
        QWidget *about = window.aboutWindow();
        QVERIFY(about);
        QTRY_VERIFY_WITH_TIMEOUT(about->isVisible(), kPatience);
        auto *ok = about->findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(about->focusWidget(), ok);
        click(ok, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        click(ok, key, modifiers);
        QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), kPatience);
    }
}

} // namespace fartolet::testing::keyboard

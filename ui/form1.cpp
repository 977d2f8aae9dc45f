// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "accessibility.h"
#include "fonts.h"
#include "form2.h"
#include "symbol_pictures.h"
#include "window_keeper.h"

#include "game/spin_cycle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace fartolet::ui {

namespace {

const QColor kGreen(0, 128, 0);

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    return label;
}

QLineEdit *makeCounterBox(QWidget *parent, const char *name, QLabel *caption, QRect geometry) {
    auto *box = new QLineEdit(parent);
    MakeReadOnlyBox(box); // before anything is told of it
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setReadOnly(true);
    // A loaded game can bring texts of any length; Qt would cut them at 32767.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setAccessibleName(caption->text());
    caption->setBuddy(box);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    PressOnReturn(button);
    return button;
}

// The green client area, which also draws the frame round the reels. Each
// edge keeps its place as a widget of its own (Line1 to Line4), but the
// client area paints them, on whole pixels of the screen and all of one
// width, so that at 125 % or 150 % the four edges stay as thick as each
// other instead of coming out one or two pixels wide as their places round.
// At a scale of 1 each edge is exactly one pixel wide.
class ClientArea final : public QWidget {
public:
    explicit ClientArea(QWidget *parent) : QWidget(parent) {}

    void addFrameLine(const char *name, QRect geometry) {
        auto *line = new QWidget(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setGeometry(geometry);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines_.push_back(line);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        painter.scale(1 / ratio, 1 / ratio);
        const int width = qMax(1, qRound(ratio));
        const auto onScreen = [ratio](int logical) { return qRound(logical * ratio); };
        for (const QWidget *line : lines_) {
            const QRect g = line->geometry();
            const QRect pixels(QPoint(onScreen(g.left()), onScreen(g.top())),
                               QPoint(onScreen(g.right()) + width - 1, onScreen(g.bottom()) + width - 1));
            painter.fillRect(pixels, palette().color(QPalette::WindowText));
        }
    }

private:
    std::vector<QWidget *> lines_;
};

// What a screen reader says for a reel that stands.
QString fruitName(game::Symbol symbol) {
    switch (symbol) {
    case game::Symbol::Lemon: return QStringLiteral("Лимон");
    case game::Symbol::Grapes: return QStringLiteral("Виноград");
    case game::Symbol::Banana: return QStringLiteral("Банан");
    case game::Symbol::Apple: return QStringLiteral("Яблоко");
    }
    return {};
}

} // namespace

game::NumberLocale NumberLocaleOf(const QLocale &locale) {
    game::NumberLocale result;
    result.decimalSeparator = locale.decimalPoint().toStdString();
    // Without a language setting (LANG=C) Qt still groups with ",", so that
    // a loaded "1,000" would read as a thousand; such a player gets the
    // plain reading, with no group separator at all.
    const bool plain = locale.language() == QLocale::C || (locale.numberOptions() & QLocale::OmitGroupSeparator);
    if (!plain)
        result.groupSeparator = locale.groupSeparator().toStdString();
    return result;
}

Form1::Form1(std::unique_ptr<game::RandomSource> random, std::unique_ptr<savegame::FileStore> store,
             QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      random_(random ? std::move(random) : std::make_unique<game::ClockRandomSource>()),
      store_(store ? std::move(store) : std::make_unique<savegame::PosixFileStore>()),
      locale_(NumberLocaleOf(QLocale::system())) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kNameAndVersion));
    // The large pictures of the icon follow the first frame (showEvent).
    setWindowIcon(StartingIcon());
    setFont(StandardFont());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A coarse timer lets a tick drift by up to 5 % to save wake-ups; the
    // reels are to turn ten times a second.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Form1::tick);

    createControls();
    createMenus();

    // The client area below the menu bar is fixed. The menu bar takes the
    // height that the window's layout gives it at this width, which in some
    // styles is a pixel more than its size hint.
    const int clientWidth = 312;
    const int menuHeight = menuBar()->heightForWidth(clientWidth);
    setFixedSize(clientWidth, 308 + menuHeight);
    // The client area below the menu bar at (225, 133) on the screen.
    new WindowKeeper(this, QPoint(225, 133 - menuHeight));

    startUp();
    showState();
    Command1->setFocus();
}

Form1::~Form1() {
    if (about_)
        delete about_;
}

void Form1::createControls() {
    auto *client = new ClientArea(this);
    client->setAutoFillBackground(true);
    QPalette green = client->palette();
    green.setColor(QPalette::Window, kGreen);
    client->setPalette(green);
    setCentralWidget(client);

    Label5 = new QLabel(client); // showState() gives it its caption
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(10, 10, 291, 31);
    Label5->setFont(HeavyFont(23));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette white = Label5->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label5->setPalette(white);
    MakeMessageLabel(Label5);

    const auto reel = [&](const char *name, int left, const QString &which) {
        auto *image = new QLabel(client);
        image->setObjectName(QString::fromLatin1(name));
        image->setGeometry(left, 60, 85, 85);
        image->setAccessibleDescription(which);
        return image;
    };
    Image1 = reel("Image1", 20, QStringLiteral("Левый барабан"));
    Image2 = reel("Image2", 110, QStringLiteral("Средний барабан"));
    Image3 = reel("Image3", 200, QStringLiteral("Правый барабан"));

    client->addFrameLine("Line1", QRect(10, 50, 1, 111));
    client->addFrameLine("Line2", QRect(10, 50, 291, 1));
    client->addFrameLine("Line3", QRect(10, 160, 291, 1));
    client->addFrameLine("Line4", QRect(300, 50, 1, 111));

    Command1 = makeButton(client, "Command1", QStringLiteral("Вращать"), QRect(10, 180, 91, 31));
    Command9 = makeButton(client, "Command9", QStringLiteral("Стоп"), QRect(10, 220, 91, 31));
    connect(Command1, &QPushButton::clicked, this, &Form1::spin);
    connect(Command9, &QPushButton::clicked, this, &Form1::stop);

    auto *label1 = makeLabel(client, "Label1", QStringLiteral("Сумма"), QRect(130, 170, 61, 21));
    TextBox1 = makeCounterBox(client, "TextBox1", label1, QRect(220, 170, 81, 24));
    auto *label2 = makeLabel(client, "Label2", QStringLiteral("Игр"), QRect(130, 200, 61, 21));
    TextBox2 = makeCounterBox(client, "TextBox2", label2, QRect(220, 200, 81, 24));
    auto *label3 = makeLabel(client, "Label3", QStringLiteral("Всего выигрышей"), QRect(130, 230, 81, 31));
    Text1 = makeCounterBox(client, "Text1", label3, QRect(220, 240, 81, 24));
    auto *label4 = makeLabel(client, "Label4", QStringLiteral("Из них больших"), QRect(130, 270, 81, 31));
    Text2 = makeCounterBox(client, "Text2", label4, QRect(220, 270, 81, 24));

    // The holders keep the pictures, made once from the pixels compiled into
    // the program; they are never shown.
    for (int symbol = 0; symbol < game::kSymbolCount; ++symbol) {
        auto *holder = new QLabel(client);
        holder->setObjectName(QStringLiteral("Picture%1").arg(symbol + 1));
        holder->setGeometry(10 + 20 * symbol, 270, 21, 21);
        holder->setPixmap(LoadSymbolPicture(static_cast<game::Symbol>(symbol), devicePixelRatioF()));
        holder->setEnabled(false);
        holder->hide();
        pictures_[static_cast<std::size_t>(symbol)] = holder;
    }

    // Tab moves through the controls in the order they were made, except
    // Stop, made beside Spin: it comes last in the focus chain.
    setTabOrder(Text2, Command9);
}

void Form1::createMenus() {
    QMenuBar *bar = menuBar();
    // On a desktop with a global menu (KDE Plasma's, Unity's) Qt would hand
    // the menus to the desktop and take the bar out of the window, which
    // would then be its menu bar short. The bar stays in the window.
    bar->setNativeMenuBar(false);

    QMenu *game = bar->addMenu(QStringLiteral("Игра"));
    game->setObjectName(QStringLiteral("menu1"));
    game->setFont(font());
    MReset = game->addAction(QStringLiteral("Сброс"), this, &Form1::reset);
    MSave = game->addAction(QStringLiteral("Сохранить"), this, &Form1::save);
    MLoad = game->addAction(QStringLiteral("Загрузить"), this, &Form1::load);
    game->addSeparator()->setObjectName(QStringLiteral("MLine"));
    MExit = game->addAction(QStringLiteral("Выход"), this, &Form1::exitProgram);

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("MHelp"));
    help->setFont(font());
    MPlay = help->addAction(QStringLiteral("Как играть"));
    MPlay->setEnabled(false);
    MAbout = help->addAction(QStringLiteral("О программе"), this, &Form1::showAbout);

    // The focus goes back where F10 found it once the menus have closed.
    for (QMenu *menu : {game, help}) {
        connect(menu, &QMenu::aboutToHide, this, [this, bar] {
            // Once the menu has gone, and no other has opened in its place,
            // unless a window that its item opened is to take the focus.
            QTimer::singleShot(0, this, [this, bar] {
                if (focusBeforeMenus_ && focusWidget() == bar && !QApplication::activePopupWidget() &&
                    !focusAfterWindow_)
                    focusBeforeMenus_->setFocus(Qt::MenuBarFocusReason);
                if (!QApplication::activePopupWidget())
                    focusBeforeMenus_.clear();
            });
        });
    }

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (focusAfterWindow_ && now && now->window() != this)
            giveFocusBackAfterWindow();
    });

    MReset->setObjectName(QStringLiteral("MReset"));
    MSave->setObjectName(QStringLiteral("MSave"));
    MLoad->setObjectName(QStringLiteral("MLoad"));
    MExit->setObjectName(QStringLiteral("MExit"));
    MPlay->setObjectName(QStringLiteral("MPlay"));
    MAbout->setObjectName(QStringLiteral("MAbout"));
}

void Form1::setState(const game::Form1State &state) {
    state_ = state;
    showState();
}

void Form1::closeEvent(QCloseEvent *event) {
    // Closing from the caption bar plays no part in the game: nothing is
    // saved or asked, and the reels stop with the window. An About window
    // left minimised keeps the program running, so it comes back into view.
    Timer1->stop();
    if (about_)
        about_->keeper().keepInView();
    event->accept();
}

// F10 opens the first menu, as on GNOME and in KDE's programs, on its
// first item that can be chosen, as Alt and the down arrow leave it. It
// comes here from whichever control has the focus, as none takes F10; a
// window shortcut would need the window active, which a desktop without a
// keyboard (weston's headless output) never makes it.
//
// The menu bar holds the focus while its menus are open, as it does when
// Alt opens them: Qt would otherwise give the focus back to the window's
// control each time the arrows pass from one menu to the other, and Orca
// follow it there, away from the menus (see createMenus).
void Form1::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QMenuBar *bar = menuBar();
    QMenu *game = bar->actions().constFirst()->menu();
    if (focusWidget() != bar)
        focusBeforeMenus_ = focusWidget();
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(game->menuAction());
    for (QAction *item : game->actions()) {
        if (item->isEnabled() && !item->isSeparator()) {
            game->setActiveAction(item);
            break;
        }
    }
}

void Form1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!iconHandedOver_) {
        iconHandedOver_ = true;
        HandOverProgramIcon(this);
    }
}

void Form1::startUp() { game::StartUp(state_); }

void Form1::spin() {
    game::Spin(state_);
    showState();
}

void Form1::stop() { runTick([this] { game::Stop(state_, *random_, locale_); }); }

void Form1::tick() {
    // Defence only: a stopped QTimer delivers no timeout, not even one that
    // was already due, so a tick never meets the reels standing here. If one
    // did, it must not count as a second settling tick.
    if (state_.Timer1 == 0)
        return;
    runTick([this] { game::Tick(state_, *random_, locale_); });
}

void Form1::runTick(const std::function<void()> &step) {
    try {
        step();
    } catch (const game::TypeMismatch &) {
        // Only a spinning tick can get here, on a loaded sum that is not a
        // number: the settling tick rewrites the sum before it tests it. The
        // tick is abandoned at its end test; say so where the player looks,
        // once per tick, and let Stop rewrite the sum so that play goes on.
        state_.Label5.Show(game::caption::SumNotANumber);
    }
    showState();
}

void Form1::reset() {
    showState(showsMessage([this] { game::Reset(state_); }) ? Tell::Anew : Tell::Changes);
}

// Runs a command and tells whether it showed a message on the status line:
// the line is hidden while it runs, and a command that shows a message
// shows the line. A line that the command left alone is as it was.
bool Form1::showsMessage(const std::function<void()> &command) {
    const bool visible = std::exchange(state_.Label5.Visible, false);
    command();
    if (state_.Label5.Visible)
        return true;
    state_.Label5.Visible = visible;
    return false;
}

void Form1::save() {
    std::optional<savegame::Failure> failure;
    const bool shown = showsMessage([&] { failure = savegame::Save(state_, *store_); });
    if (failure)
        showFailure(savegame::ReportSaveFailure(*failure));
    showState(shown ? Tell::Anew : Tell::Changes);
}

void Form1::load() {
    std::optional<savegame::Failure> failure;
    const bool shown = showsMessage([&] { failure = savegame::Load(state_, *store_); });
    if (failure)
        showFailure(savegame::ReportLoadFailure(*failure));
    showState(shown ? Tell::Anew : Tell::Changes);
}

void Form1::exitProgram() {
    if (about_)
        about_->close();
    close();
    QCoreApplication::quit();
}

// A window opened by a menu item (About, a failure box) is shown at once,
// and the desktop makes it the active one a moment later. The focus given
// back to this window's control in between would tell a screen reader
// that this window and that control had it again, and Orca 48 then reads
// the new window twice, with them between. So the control gets the focus
// back only once a control of the new window has it, when no screen reader
// hears of it (see createMenus), or once that window has closed if it
// never took the focus. Not as this window goes inactive: on X11 it still
// counts as active then, and the control would be heard.
void Form1::opensFromMenus(QWidget *window) {
    if (!focusBeforeMenus_ || focusWidget() != menuBar())
        return;
    focusAfterWindow_ = focusBeforeMenus_;
    window->removeEventFilter(this);
    window->installEventFilter(this);
}

void Form1::giveFocusBackAfterWindow() {
    const QPointer<QWidget> control = focusAfterWindow_;
    focusAfterWindow_.clear();
    if (control && focusWidget() == menuBar())
        control->setFocus(Qt::MenuBarFocusReason);
}

bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Hide && focusAfterWindow_ && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        giveFocusBackAfterWindow();
    return QMainWindow::eventFilter(watched, event);
}

void Form1::showAbout() {
    // A closed About window is discarded, and the next one made afresh.
    // The closed one is hidden, not deleted, until then: a screen reader
    // asks after the objects of a window that it has just read out, and Qt
    // 6.8 answers for each deleted one with a line on standard error.
    if (about_ && !about_->isVisible())
        delete about_;
    if (!about_)
        about_ = new Form2();
    opensFromMenus(about_);
    about_->keeper().bringToFront();
}

void Form1::showFailure(const savegame::FailureReport &report) {
    // One box, made at the first failure and kept for the next, for the
    // screen readers that still hold it (see showAbout).
    if (!failureBox_) {
        failureBox_ = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
        failureBox_->setObjectName(QStringLiteral("failureMessage"));
        // Qt's Russian translation leaves this button in Latin letters.
        failureBox_->button(QMessageBox::Ok)->setText(QStringLiteral("Закрыть"));
    }
    failureBox_->setWindowTitle(QString::fromStdString(report.title));
    failureBox_->setText(QString::fromStdString(report.message));
    opensFromMenus(failureBox_);
    // Opened, not executed: the reels and their timer go on behind it.
    failureBox_->open();
}

void Form1::showReel(QLabel *reel, game::Symbol symbol) {
    // The reel shares its holder's picture: nothing is decoded here.
    const QPixmap picture = pictures_[static_cast<std::size_t>(symbol)]->pixmap();
    if (reel->pixmap().cacheKey() != picture.cacheKey())
        reel->setPixmap(picture);
    // A screen reader hears the fruit once the reels stand; a name that
    // changed ten times a second while they turn would drown everything else.
    const QString name = state_.Timer1 == 0 ? fruitName(symbol) : QStringLiteral("Барабан вращается");
    if (reel->accessibleName() != name)
        reel->setAccessibleName(name);
}

// Space keeps playing: the focus goes to the button the player needs next
// (Stop after Spin, Spin after Stop) before the focused button is disabled,
// and to Spin when Reset gives it back after a finished game, which left the
// focus on a counter box. A focus that the player put on a counter box
// stays there while the buttons take turns.
void Form1::handOffFocus() {
    QPushButton *const next = state_.Command9 ? Command9 : state_.Command1 ? Command1 : nullptr;
    if (!next || next->isEnabled())
        return;
    const QWidget *focused = focusWidget();
    const bool buttonGoesOff = (focused == Command1 && !state_.Command1) || (focused == Command9 && !state_.Command9);
    const bool noButtonWasOn = !Command1->isEnabled() && !Command9->isEnabled();
    if (buttonGoesOff || noButtonWasOn) {
        next->setEnabled(true);
        next->setFocus();
    }
}

void Form1::showState(Tell tell) {
    const auto showCounter = [](QLineEdit *box, const std::string &value) {
        const QString shown = QString::fromStdString(value);
        if (box->text() != shown) {
            box->setText(shown);
            box->setCursorPosition(0);
        }
    };
    showCounter(TextBox1, state_.TextBox1);
    showCounter(TextBox2, state_.TextBox2);
    showCounter(Text1, state_.Text1);
    showCounter(Text2, state_.Text2);

    handOffFocus();
    // Off before on: a button that goes off while it has the focus would
    // otherwise pass it along the focus chain to the one coming on.
    if (!state_.Command1)
        Command1->setEnabled(false);
    if (!state_.Command9)
        Command9->setEnabled(false);
    Command1->setEnabled(state_.Command1);
    Command9->setEnabled(state_.Command9);
    MReset->setEnabled(state_.MReset);
    MSave->setEnabled(state_.MSave);

    const QString caption = QString::fromStdString(state_.Label5.Caption);
    const bool wasInView = !Label5->isHidden();
    const bool newMessage = !wasInView || Label5->text() != caption || tell == Tell::Anew;
    Label5->setText(caption);
    Label5->setVisible(state_.Label5.Visible);
    if (isVisible() && state_.Label5.Visible && newMessage)
        Announce(Label5, !wasInView);

    showReel(Image1, state_.Image1);
    showReel(Image2, state_.Image2);
    showReel(Image3, state_.Image3);

    if (state_.Timer1 == 0)
        Timer1->stop();
    else if (!Timer1->isActive() || Timer1->interval() != state_.Timer1)
        Timer1->start(state_.Timer1);
}

} // namespace fartolet::ui

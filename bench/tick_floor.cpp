// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The least a spinning tick costs in Qt: a window like the game's whose
// three labels take one of the four reel pictures each on a 100 ms timer,
// and nothing else. The tick benchmark runs it beside the real window.
//   tick_floor [SECONDS]    (60 unless told)
// Prints the CPU time of the whole process per tick, as window_bench does.
#include "process_cpu.h"
#include "ui/symbol_pictures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Игра"));
    window.menuBar()->addMenu(QStringLiteral("Помощь"));
    auto *client = new QWidget;
    client->setFixedSize(312, 308);
    client->setAutoFillBackground(true);
    QPalette green = client->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    client->setPalette(green);
    window.setCentralWidget(client);
    std::array<QPixmap, 4> pictures;
    for (int i = 0; i < 4; ++i)
        pictures[static_cast<std::size_t>(i)] = fartolet::ui::LoadSymbolPicture(static_cast<fartolet::game::Symbol>(i));
    std::array<QLabel *, 3> reels{};
    for (int i = 0; i < 3; ++i) {
        reels[static_cast<std::size_t>(i)] = new QLabel(client);
        reels[static_cast<std::size_t>(i)]->setGeometry(20 + 90 * i, 60, 85, 85);
        reels[static_cast<std::size_t>(i)]->setPixmap(pictures[1]);
    }
    for (int i = 0; i < 4; ++i) {
        (new QLabel(QStringLiteral("Сумма"), client))->setGeometry(130, 170 + 30 * i, 61, 21);
        (new QLineEdit(client))->setGeometry(220, 170 + 30 * i, 81, 24);
    }
    (new QPushButton(QStringLiteral("Вращать"), client))->setGeometry(10, 180, 91, 31);
    (new QPushButton(QStringLiteral("Стоп"), client))->setGeometry(10, 220, 91, 31);
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    long ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        for (QLabel *reel : reels)
            reel->setPixmap(pictures[QRandomGenerator::global()->bounded(4u)]);
    });
    const double cpuBefore = ProcessCpuSeconds();
    timer.start(100);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    QApplication::exec();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    std::printf("%d s of swapping on %s, %ld ticks\n", seconds, qPrintable(QGuiApplication::platformName()), ticks);
    std::printf("%-28s %8.3f ms per tick\n", "CPU of the process", 1000.0 * cpu / static_cast<double>(ticks));
    return 0;
}

// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The least a spinning tick costs in Qt: the floor's window (floor_window.h)
// whose three labels take one of the four reel pictures each on a 100 ms timer,
// and nothing else. The tick benchmark runs it beside the real window.
//   tick_floor [SECONDS]    (60 unless told)
// Prints the CPU time of the whole process per tick, as window_bench does.
#include "floor_window.h"
#include "process_figures.h"
#include "ui/symbol_pictures.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QApplication app(argc, argv);
    std::array<QPixmap, 4> pictures;
    for (int i = 0; i < 4; ++i)
        pictures[static_cast<std::size_t>(i)] = fartolet::ui::LoadSymbolPicture(static_cast<fartolet::game::Symbol>(i));
    FloorWindow floor(pictures[1]);
    QMainWindow &window = floor.window;
    const auto &reels = floor.reels;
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

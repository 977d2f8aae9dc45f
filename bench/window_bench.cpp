// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The spinning reels in the real main window, driven by its own timer, on
// the X server of $DISPLAY (bench/window.sh starts an Xvfb for it):
//   window_bench [SECONDS]    (60 unless told)
// For every tick it takes the time from the timer's event to the moment the
// repainted window has been flushed to the X server (the event loop's next
// rest, where Qt flushes its X connection), and the time between two ticks.
// At the end it prints their median, 1st and 99th percentile, and the CPU
// time of the whole process per tick.
#include "ui/form1.h"

#include <QAbstractEventDispatcher>
#include "process_figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {


void report(const char *what, std::vector<double> values) {
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    std::printf("%-28s median %8.3f ms   p1 %8.3f ms   p99 %8.3f ms   (%zu)\n", what, at(0.5), at(0.01), at(0.99),
                values.size());
}

// Notes the timer's events and the window's repaints, as they arrive.
class Watch final : public QObject {
public:
    QElapsedTimer clock;
    qint64 tickStarted = -1;
    bool repainted = false;
    std::vector<double> latencies, periods;
    qint64 lastTick = -1;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Timer && watched->objectName() == QLatin1String("Timer1")) {
            const qint64 now = clock.nsecsElapsed();
            if (lastTick >= 0)
                periods.push_back(static_cast<double>(now - lastTick) / 1e6);
            lastTick = now;
            tickStarted = now;
            repainted = false;
        } else if (event->type() == QEvent::UpdateRequest && tickStarted >= 0) {
            repainted = true;
        }
        return false;
    }
    void atRest() {
        if (tickStarted >= 0 && repainted) {
            latencies.push_back(static_cast<double>(clock.nsecsElapsed() - tickStarted) / 1e6);
            tickStarted = -1;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QApplication app(argc, argv);
    fartolet::ui::Form1 window;
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Watch watch;
    watch.clock.start();
    window.findChild<QTimer *>(QStringLiteral("Timer1"))->installEventFilter(&watch);
    window.installEventFilter(&watch); // widgets get their repaints as UpdateRequest
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watch,
                     [&watch] { watch.atRest(); });

    const double cpuBefore = ProcessCpuSeconds();
    window.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    QApplication::exec();
    const double cpu = ProcessCpuSeconds() - cpuBefore;

    std::printf("%d s of spinning on %s, %zu ticks\n", seconds, qPrintable(QGuiApplication::platformName()),
                watch.periods.size() + 1);
    report("tick to flushed frame", watch.latencies);
    report("tick period", watch.periods);
    std::printf("%-28s %8.3f ms per tick\n", "CPU of the process",
                1000.0 * cpu / static_cast<double>(watch.periods.size() + 1));
    return 0;
}

// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt 6 Widgets program with the game's kinds of controls costs
// at start (floor_window.h). The start-up benchmarks measure against it.
#include "floor_window.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QPixmap picture(85, 85);
    picture.fill(Qt::blue);
    FloorWindow floor(picture);
    floor.window.show();
    return QApplication::exec();
}

// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The floor's window: a main window with a menu bar, three 85 x 85 reels, a
// title, labels, line edits and buttons on a green client area, the game's
// kinds of controls and nothing else. The benchmarks measure against it.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>

#include <array>

struct FloorWindow {
    QMainWindow window;
    std::array<QLabel *, 3> reels{};

    explicit FloorWindow(const QPixmap &picture) {
        window.menuBar()->addMenu(QStringLiteral("Игра"))->addAction(QStringLiteral("Выход"), qApp,
                                                                      &QApplication::quit);
        window.menuBar()->addMenu(QStringLiteral("Помощь"));
        auto *client = new QWidget;
        client->setFixedSize(312, 308);
        client->setAutoFillBackground(true);
        QPalette green = client->palette();
        green.setColor(QPalette::Window, QColor(0, 128, 0));
        client->setPalette(green);
        window.setCentralWidget(client);
        for (int i = 0; i < 3; ++i) {
            reels[static_cast<std::size_t>(i)] = new QLabel(client);
            reels[static_cast<std::size_t>(i)]->setGeometry(20 + 90 * i, 60, 85, 85);
            reels[static_cast<std::size_t>(i)]->setPixmap(picture);
        }
        (new QLabel(QStringLiteral("ФАРТОЛЁТ"), client))->setGeometry(10, 10, 291, 31);
        for (int i = 0; i < 4; ++i) {
            (new QLabel(QStringLiteral("Сумма"), client))->setGeometry(130, 170 + 30 * i, 61, 21);
            (new QLineEdit(client))->setGeometry(220, 170 + 30 * i, 81, 24);
        }
        (new QPushButton(QStringLiteral("Вращать"), client))->setGeometry(10, 180, 91, 31);
        (new QPushButton(QStringLiteral("Стоп"), client))->setGeometry(10, 220, 91, 31);
    }
};

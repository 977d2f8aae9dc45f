// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the program's name and version, who made it and how to
// reach them. Modeless; closing it hides it, and the next About discards
// the hidden one and makes it afresh.
#pragma once

#include <QWidget>

namespace fartolet::ui {

class WindowKeeper;

// The program's name and version: the main window's caption and the About
// window's heading.
inline constexpr const char *kNameAndVersion = "ФАРТОЛЁТ " FARTOLET_VERSION;

class Form2 : public QWidget {
    Q_OBJECT

public:
    static const QString kNotice;

    explicit Form2(QWidget *parent = nullptr);

    WindowKeeper &keeper() const { return *keeper_; }

private:
    WindowKeeper *keeper_ = nullptr;
};

} // namespace fartolet::ui

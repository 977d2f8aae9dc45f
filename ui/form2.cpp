// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "form2.h"

#include "accessibility.h"
#include "fonts.h"
#include "symbol_pictures.h"
#include "window_keeper.h"

#include <QLabel>
#include <QPushButton>

namespace fartolet::ui {

const QString Form2::kNotice = QStringLiteral(
    "Фруктовый игровой автомат с тремя барабанами.\n\n"
    "© 2026 Команда разработчиков ФАРТОЛЁТ. Это свободная программа по лицензии "
    "GNU GPL версии 3 или более поздней; гарантий нет.\n\n"
    "Вопросы и сообщения об ошибках оставляйте в трекере задач репозитория "
    "проекта: так они дойдут до авторов.");

Form2::Form2(QWidget *parent)
    // A window of its own, not a dialog: on X11 Qt makes a dialog without a
    // parent transient for the whole program, and metacity, marco, mutter
    // and xfwm4 then keep it above the main window, which a click no longer
    // brings to the front. Without the minimise and maximise buttons; to
    // screen readers it is still a dialog (InstallAccessibility).
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    // Closing hides it; the main window discards it (see Form1::showAbout).
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(ProgramIcon());
    setFont(StandardFont());
    setFixedSize(369, 218);
    keeper_ = new WindowKeeper(this, QPoint(203, 192));

    auto *heading = new QLabel(QString::fromUtf8(kNameAndVersion), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setGeometry(40, 10, 291, 31);
    heading->setFont(HeavyFont(20));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As it is read out. Screen readers say the labels of a dialog that
    // opens, but pass over those of fewer than three words (Orca), which a
    // name and a number would be.
    heading->setAccessibleName(QStringLiteral("ФАРТОЛЁТ, версия " FARTOLET_VERSION));

    auto *notice = new QLabel(kNotice, this);
    notice->setObjectName(QStringLiteral("Label2"));
    notice->setGeometry(10, 40, 351, 131);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(140, 180, 91, 31);
    ok->setAutoDefault(false);
    PressOnReturn(ok);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace fartolet::ui

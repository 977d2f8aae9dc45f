// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "style.h"

#include <QApplication>
#include <QProxyStyle>

namespace fartolet::ui {

namespace {

// A menu bar asks its style, as it is made, for the arrow it would show if
// its menus did not fit. Qt's styles give an icon read from a file, and the
// first file read makes Qt load every image-format plugin it has (a
// megabyte and a few milliseconds of the start). The game's two menus
// always fit, so the arrow is never shown, and an empty icon does as well.
class NoFileIconsStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
            return {};
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

void InstallStyle() { QApplication::setStyle(new NoFileIconsStyle); }

} // namespace fartolet::ui

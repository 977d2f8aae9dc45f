// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "style.h"

#include "fonts.h"

#include <QApplication>
#include <QProxyStyle>

namespace fartolet::ui {

namespace {

// A menu bar asks its style, as it is made, for the arrow it would show if
// its menus did not fit. Qt's styles give an icon read from a file, and the
// first file read makes Qt load every image-format plugin it has (a
// megabyte and a few milliseconds of the start). The game's two menus
// always fit, so the arrow is never shown, and an empty icon does as well.
//
// A message box's text is plain text, not one to select: Qt 6.8 tells a
// screen reader of every change to a selectable label through an interface
// that such a label does not have, and says so on standard error, line after
// line, while Orca listens. The screen reader reads the text all the same.
class GameStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
            return {};
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return Qt::NoTextInteraction;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void InstallStyle() {
    QApplication::setStyle(new GameStyle);
    // The message boxes, which name no font, take the windows' standard face
    // too. Made in it from the start, every control needs that one face
    // alone: Qt's default would be loaded first, at 9 points, only to be
    // replaced.
    QApplication::setFont(StandardFont());
}

} // namespace fartolet::ui

// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "style.h"

#include "fonts.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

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
//
// The arrows in a menu rest on a disabled item too, drawn grey as it is,
// so that a screen reader says it is there and unavailable (see styleHint): otherwise a
// player who listens would never learn of «Как играть». Styles such as Fusion
// draw no highlight behind a disabled item, so the player who looks would
// not see where the arrows are: a pale one is laid under its grey text.
class GameStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        if (element == CE_MenuItem && (option->state & State_Selected) && !(option->state & State_Enabled)) {
            QColor pale = option->palette.color(QPalette::Active, QPalette::Highlight);
            pale.setAlpha(64);
            painter->fillRect(option->rect, pale);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
            return {};
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return Qt::NoTextInteraction;
        if (hint == SH_Menu_AllowActiveAndDisabled) {
            // Only from an item that the arrows rest on: a menu still opens
            // on its first item that can be chosen, so that Return on a menu
            // just opened chooses something, as before.
            const auto *menu = qobject_cast<const QMenu *>(widget);
            return menu && menu->activeAction();
        }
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

// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told of the windows beyond what Qt tells them,
// and the keys a keyboard player expects beyond Qt's own.
#pragma once

class QLabel;
class QLineEdit;
class QPushButton;

namespace fartolet::ui {

// Tells screen readers that the About window is a dialog, and, before Qt
// 6.8, that the labels that bring messages are notifications; from Qt 6.8
// on such a label keeps its own role and Announce speaks for it. Leaves out
// the one notice that Qt 6.8 prints whenever a screen reader listens.
void InstallAccessibility();

// Makes the label one whose messages screen readers present as they
// appear, wherever the keyboard focus is (see Announce).
void MakeMessageLabel(QLabel *label);

// Has screen readers present the message that a message label shows now,
// without the keyboard focus moving: call once its text is set and it is
// shown. cameIntoView: the label was hidden until now.
void Announce(QLabel *label, bool cameIntoView);

// Makes a read-only box one whose whole text screen readers read: Qt before
// 6.8 tells them that each character is a run of no characters, and Orca 43
// then reads the text short of its last character ("10" for "100", nothing
// for "0").
void MakeReadOnlyBox(QLineEdit *box);

// Return and Enter press the button while it has the focus, as Space does:
// neither window has a default button that they would press instead. Qt
// takes them so on GNOME alone.
void PressOnReturn(QPushButton *button);

} // namespace fartolet::ui

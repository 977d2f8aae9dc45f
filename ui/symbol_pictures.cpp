// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbol_pictures.h"

#include "picture_data.h"

#include <QEvent>
#include <QImage>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <initializer_list>

namespace fartolet::ui {

namespace {

const PictureData &pictureOf(game::Symbol symbol, bool sharp) {
    switch (symbol) {
    case game::Symbol::Lemon: return sharp ? pictures::lemon2x : pictures::lemon;
    case game::Symbol::Grapes: return sharp ? pictures::grapes2x : pictures::grapes;
    case game::Symbol::Banana: return sharp ? pictures::banana2x : pictures::banana;
    case game::Symbol::Apple: return sharp ? pictures::apple2x : pictures::apple;
    }
    return pictures::grapes;
}

// The compiled pixels as they are: QImage reads them in place.
QImage imageOf(const PictureData &data, QImage::Format format) {
    return QImage(reinterpret_cast<const uchar *>(data.pixels), data.width, data.height, data.width * 4, format);
}

} // namespace

QPixmap LoadSymbolPicture(game::Symbol symbol, qreal devicePixelRatio) {
    if (devicePixelRatio <= 1.0)
        return QPixmap::fromImage(imageOf(pictureOf(symbol, false), QImage::Format_RGB32));
    QImage sharp = imageOf(pictureOf(symbol, true), QImage::Format_RGB32);
    const int pixels = qRound(85 * devicePixelRatio);
    if (sharp.width() != pixels)
        sharp = sharp.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap picture = QPixmap::fromImage(sharp);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

namespace {

QIcon iconAt(std::initializer_list<const PictureData *> sizes) {
    QIcon icon;
    for (const PictureData *size : sizes)
        icon.addPixmap(QPixmap::fromImage(imageOf(*size, QImage::Format_ARGB32)));
    return icon;
}

} // namespace

QIcon ProgramIcon() {
    // Up to the size of the largest task bars and window switchers, which
    // would otherwise scale a small one up.
    return iconAt({&pictures::icon, &pictures::icon64, &pictures::icon128, &pictures::icon256});
}

QIcon StartingIcon() { return iconAt({&pictures::icon, &pictures::icon64}); }

namespace {

// Waits on a native window for its first exposure. The exposure is painted
// and flushed before the event queue goes on, so what is queued then comes
// after the first frame. It lives as long as the native window at most, and
// a call queued for it goes with it.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWindow *native, QWidget *window) : QObject(native), window_(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    window_->setWindowIcon(ProgramIcon());
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void HandOverProgramIcon(QWidget *window) {
    QWindow *native = window->windowHandle();
    if (!native)
        return;
    if (native->isExposed()) {
        window->setWindowIcon(ProgramIcon());
        return;
    }
    native->installEventFilter(new AfterFirstFrame(native, window));
}

} // namespace fartolet::ui

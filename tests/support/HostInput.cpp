#include "support/HostInput.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/host/WindowHost.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// The Qt window has the tree's size: its positions are the tree's points.
QPointF hostPosition(ui::WindowHost& host, graphics::Point windowLocation) {
    const QPointF at(windowLocation.x, windowLocation.y);
    const graphics::Point mapped = host.pointFromWindowPosition(at);
    EXPECT_NEAR(mapped.x, windowLocation.x, 1e-6);
    EXPECT_NEAR(mapped.y, windowLocation.y, 1e-6);
    return at;
}

}  // namespace

void sendControlChord(ui::WindowHost& host, char letter) {
    QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QGuiApplication::sendEvent(host.qWindow(), &controlDown);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_A + (letter - 'A'), Qt::ControlModifier, QString(QChar(letter - 'A' + 1)));
        QGuiApplication::sendEvent(host.qWindow(), &event);
    }
    QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QGuiApplication::sendEvent(host.qWindow(), &controlUp);
}

HostInput::HostInput(std::shared_ptr<ui::Window> window) : host_(std::make_unique<ui::WindowHost>(std::move(window))) {}

HostInput::~HostInput() = default;

bool HostInput::turn(graphics::Point windowLocation, int notches) {
    const QPointF at = hostPosition(*host_, windowLocation);
    bool accepted = false;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        if (notch > 0) foundation::RunLoop::main().advance(notchInterval);
        QWheelEvent event(at, host_->qWindow()->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(host_->qWindow(), &event);
        accepted = event.isAccepted();
    }
    return accepted;
}

void HostInput::click(graphics::Point windowLocation) {
    const QPointF at = hostPosition(*host_, windowLocation);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, host_->qWindow()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(host_->qWindow(), &event);
    }
}

void HostInput::key(int qtKey) {
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QGuiApplication::sendEvent(host_->qWindow(), &event);
}

void HostInput::control(char letter) { sendControlChord(*host_, letter); }

void HostInput::type(const std::string& text) {
    const QString characters = QString::fromStdString(text);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // A character beyond the basic plane comes as its two halves at once.
        const qsizetype length = characters.at(i).isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, characters.mid(i, length));
        QGuiApplication::sendEvent(host_->qWindow(), &event);
        i += length - 1;
    }
}

void HostInput::closeWindow() {
    // A window that never showed has nothing the desktop could close.
    if (!host_->qWindow()->isVisible()) host_->show();
    host_->qWindow()->close();
}

bool HostInput::windowIsVisible() const { return host_->qWindow()->isVisible(); }

}  // namespace testsupport

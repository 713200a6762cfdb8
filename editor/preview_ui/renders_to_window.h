// A background renderer whose results come back on a window's own thread.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "editor/preview/background_render.h"

namespace corvane {

// Each finished render is handed to (receiver->*finished)(result, number) through the
// receiver's event loop, never on the render thread; it is dropped when the receiver has gone
// meanwhile.
template <class Receiver>
std::unique_ptr<BackgroundRenderer> RendererFor(
    Receiver* receiver,
    void (Receiver::*finished)(std::shared_ptr<const PreviewResult>, std::uint64_t)) {
    QPointer<Receiver> self(receiver);
    return std::make_unique<BackgroundRenderer>(
        [self, finished](std::shared_ptr<const PreviewResult> result, std::uint64_t number) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, finished, result = std::move(result), number]() mutable {
                    if (self) (self.data()->*finished)(std::move(result), number);
                },
                Qt::QueuedConnection);
        });
}

}  // namespace corvane

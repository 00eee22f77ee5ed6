// The Qt side of the message loop: pumping without blocking, waiting without spinning,
// putting changed client surfaces on screen, and deleting what was torn down only where no
// event handler can still be running.
#pragma once

#include <memory>

#include "platform/gdi/handles.h"

namespace plat::qt {

// One non-blocking round of Qt events after the enlisted windows' changes went to the
// screen. True when Qt handled something.
bool pump_events();
// Blocks until Qt has something to handle, and handles it.
void wait_events();
// Ends the wait of wait_events, or the next one; safe on any thread once the dispatcher is
// tracked (from start to stop of the layer).
void wake_events();
void track_dispatcher(bool on);
// Whether the last round handled something; reading it clears it.
bool take_pump_busy();

// Deletes what was retired, unless a round of events or a handler is running below.
void collect_retired();

// Marks code that may run inside a Qt event handler of a retired widget: a round of events,
// or a handler the layer's own calls can set off directly. Nothing retired is deleted
// while one is on the stack.
class HandlerScope {
  public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};

// Keeps a released record's memory until the next safe point.
void retire_record(std::unique_ptr<Object> rec);

} // namespace plat::qt

#include "platform/qt/pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <vector>

#include "platform/qt/layer.h"
#include "platform/qt/window.h"

namespace plat::qt {

namespace {

// Rounds of Qt events and handlers on the stack.
int handler_depth = 0;
bool pump_busy = false;
// The program thread's dispatcher, for wakes from other threads.
std::atomic<QAbstractEventDispatcher *> dispatcher{nullptr};

struct Graveyard {
    std::vector<QPointer<QWidget>> widgets;
    std::vector<std::unique_ptr<Object>> records;
};

Graveyard &graveyard() {
    static Graveyard g;
    return g;
}

} // namespace

HandlerScope::HandlerScope() {
    ++handler_depth;
}
HandlerScope::~HandlerScope() {
    --handler_depth;
}

// Only outside every round of events is no handler of a retired widget running. Qt's own
// deferred deletions posted at this level would wait for an event loop otherwise, and there
// is none: the program's loop is ours.
void collect_retired() {
    if (handler_depth) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Graveyard &g = graveyard();
    // A parent deleted first takes its retired children along; QPointer sees it.
    std::vector<QPointer<QWidget>> widgets;
    widgets.swap(g.widgets);
    for (QPointer<QWidget> &w : widgets)
        delete w.data();
    g.records.clear();
}

namespace {

void flush_windows() {
    for (HWND h : enlisted_windows()) {
        WindowRec *w = lookup<WindowRec>(h);
        if (!w || w->client.dirty.empty()) continue;
        const Rect changed = w->client.dirty;
        w->client.dirty = Rect{};
        if (Companion *c = companion(w)) c->flush(changed);
    }
}

} // namespace

bool pump_events() {
    collect_retired();
    flush_windows();
    HandlerScope handlers;
    pump_busy = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    return pump_busy;
}

void wait_events() {
    collect_retired();
    flush_windows();
    HandlerScope handlers;
    pump_busy = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
}

// A wake before the wait is kept by the dispatcher until its next round, so none is lost.
void wake_events() {
    if (QAbstractEventDispatcher *d = dispatcher.load(std::memory_order_acquire)) d->wakeUp();
}

void track_dispatcher(bool on) {
    dispatcher.store(on ? QAbstractEventDispatcher::instance() : nullptr,
                     std::memory_order_release);
}

bool take_pump_busy() {
    return std::exchange(pump_busy, false);
}

void retire_widget(QWidget *w) {
    if (!w) return;
    w->hide();
    graveyard().widgets.emplace_back(w);
}

void retire_record(std::unique_ptr<Object> rec) {
    if (rec) graveyard().records.push_back(std::move(rec));
}

} // namespace plat::qt

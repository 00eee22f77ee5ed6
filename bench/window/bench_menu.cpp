// How long a menu takes to open while the window draws 8192-pixel rows at limit 65535 (the
// boundary view, centre -0.745 + 0.11i, width 0.02), with the idle step computing each row
// itself (--threads 1) and with workers on every core. The real program runs offscreen: a
// helper thread clicks the menu bar's first menu every 250 ms, as the window system would
// deliver the click, and the time from the click to the menu being shown is the latency;
// idle: the same with no drawing. Counters in milliseconds: mean and max of 12 clicks;
// rows_left: rows the drawing still had to go at the end, so every click came while it ran.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "core/zq11.h"
#include "platform/qt/app.h"
#include "platform/testapi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int CLICKS = 12;

// Shows of a menu after a click, and the click times.
class MenuWatch : public QObject {
  public:
    std::mutex m;
    std::vector<Clock::time_point> clicks;
    std::vector<double> latencies_ms;

    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && qobject_cast<QMenu *>(o)) {
            std::lock_guard lock(m);
            if (latencies_ms.size() < clicks.size())
                latencies_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - clicks.back())
                        .count());
            QTimer::singleShot(0, static_cast<QMenu *>(o), &QMenu::hide);
        }
        return false;
    }
};

// Runs the program: the title answered, then (when drawing) an 8192-pixel-wide picture
// behind the window, then the clicks; closes it after the last one.
std::vector<double> menu_latencies(bool drawing, int *rows_left) {
    quazel_test::queue_box_answer(IDYES);
    MenuWatch watch;
    qApp->installEventFilter(&watch);
    std::atomic<bool> done{false};
    std::thread clicker;
    QTimer driver;
    int stage = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (stage == 0 && complete == 0) {
            stage = 1;
            if (!drawing) return;
            cx = -0.745, cy = 0.11, w = 0.02;
            max_count = 65535;
            area_flag = 1;
            comp_x = 8192, comp_y = 512;
            LPbmi->bmiHeader.biWidth = comp_x;
            LPbmi->bmiHeader.biHeight = comp_y;
            zq_start();
            return;
        }
        if (stage == 0 && !drawing && title_flag == 0 && complete == 1) stage = 1;
        if (stage != 1) return;
        stage = 2;
        QMenuBar *bar = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (!bar) bar = top->findChild<QMenuBar *>();
        const QPoint at = bar->actionGeometry(bar->actions().front()).center();
        QPointer<QMenuBar> target = bar;
        clicker = std::thread([&watch, &done, target, at] {
            for (int i = 0; i < CLICKS; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                {
                    std::lock_guard lock(watch.m);
                    watch.clicks.push_back(Clock::now());
                }
                QCoreApplication::postEvent(target.data(),
                                            new QMouseEvent(QEvent::MouseButtonPress, QPointF(at),
                                                            QPointF(at), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            done = true;
        });
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!done) return;
        closer.stop();
        *rows_left = complete ? 0 : cj;
        zq_cancel();
        complete = 1;
        quazel_test::queue_box_answer(IDYES);
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    });
    driver.start(5);
    closer.start(50);
    char line[] = "";
    WINMAIN(plat::qt::program_instance(), HINSTANCE(), line, SW_SHOWNORMAL);
    if (clicker.joinable()) clicker.join();
    qApp->removeEventFilter(&watch);
    return watch.latencies_ms;
}

void BM_MenuLatency(benchmark::State &state) {
    const bool drawing = state.range(0) != 0;
    threads = static_cast<short>(state.range(1));
    std::vector<double> ms;
    int rows_left = 0;
    for (auto _ : state)
        ms = menu_latencies(drawing, &rows_left);
    threads = 0;
    if (ms.empty()) {
        state.SkipWithError("no menu was shown");
        return;
    }
    state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["shown"] = static_cast<double>(ms.size());
    state.counters["rows_left"] = rows_left; // the drawing still ran at the last click
}

} // namespace

BENCHMARK(BM_MenuLatency)
    ->ArgNames({"drawing", "threads"})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    plat::qt::start_layer(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    plat::qt::stop_layer();
    return 0;
}

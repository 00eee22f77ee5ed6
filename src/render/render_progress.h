// The progress bar quazel-render shows on a terminal.
#pragma once

#include <cstdio>
#include <optional>

#include "render/render.h"

// A bar that redraws itself on one terminal line when the shown figure changes.
class ProgressBar {
  public:
    explicit ProgressBar(std::FILE *f) : f_(f) {}
    void operator()(unsigned done, unsigned total) {
        constexpr int WIDTH = 40;
        int percent = static_cast<int>(100ull * done / total);
        if (percent == shown_) return;
        shown_ = percent;
        int filled = percent * WIDTH / 100;
        std::fprintf(f_, "\r[%.*s%*s] %3d%%", filled, "########################################",
                     WIDTH - filled, "", percent);
        std::fflush(f_);
    }
    ~ProgressBar() {
        if (shown_ >= 0) std::fputc('\n', f_);
    }

  private:
    std::FILE *f_;
    int shown_ = -1;
};

// Progress to bar where there is one.
inline RenderProgress progress_to(std::optional<ProgressBar> &bar) {
    return [&bar](unsigned done, unsigned total) {
        if (bar) (*bar)(done, total);
    };
}

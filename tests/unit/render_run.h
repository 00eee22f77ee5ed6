// quazel-render's command line run in-process, as the tests of the renderer use it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "render/render_cli.h"

// Runs render_main with args after the program name; its exit status, and what it wrote to
// stderr in *err.
inline int run_render_main(std::vector<std::string> args, std::string *err) {
    args.insert(args.begin(), "quazel-render");
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    std::FILE *f = std::tmpfile();
    const int status = render_main(static_cast<int>(argv.size()), argv.data(), f);
    std::rewind(f);
    err->clear();
    for (int c; (c = std::fgetc(f)) != EOF;)
        *err += static_cast<char>(c);
    std::fclose(f);
    return status;
}

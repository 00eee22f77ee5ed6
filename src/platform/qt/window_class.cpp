// Window classes by name. A class stays registered for the life of the program, so a
// second registration of a name fails and the first one's class is used.
#include <map>

#include "platform/qt/window.h"
#include "platform/res/nocase.h"

namespace plat::qt {

namespace {
std::map<std::string, WindowClass, NoCaseLess> &classes() {
    static std::map<std::string, WindowClass, NoCaseLess> map;
    return map;
}

// A menu named by a number cannot be found in the resource script: such a class has none.
std::string menu_name(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) > 0xFFFF ? name : "";
}
} // namespace

const WindowClass *find_class(std::string_view name) {
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : &it->second;
}

} // namespace plat::qt

BOOL RegisterClass(const WNDCLASS *wc) {
    using namespace plat::qt;
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return FALSE;
    if (find_class(wc->lpszClassName)) return FALSE;
    classes().emplace(wc->lpszClassName,
                      WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hIcon,
                                  wc->hbrBackground, menu_name(wc->lpszMenuName)});
    return TRUE;
}

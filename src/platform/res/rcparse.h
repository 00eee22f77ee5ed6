// The resource script: menus and dialog templates parsed from our RC-like text, and the
// script embedded in the executable, parsed once on first use.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classic_types.h"
#include "platform/res/nocase.h"

// A menu entry: a command (id, text), a separator, or a popup with at least one item.
// Separators and popups have id 0.
struct MenuItem {
    std::string text;
    int id = 0;
    bool separator = false;
    std::vector<MenuItem> popup;
};

struct MenuTemplate {
    std::string name;
    std::vector<MenuItem> items;
};

enum class ControlKind { Button, Edit, ListBox, Static, ScrollBar };

// style holds exactly the classic bits the script names: the kind's own low bits
// (BS_DEFPUSHBUTTON, SS_GRAYFRAME, LBS_SORT, ...) and WS_GROUP, WS_TABSTOP, WS_BORDER, ...
struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    std::string text;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
};

struct DialogTemplate {
    std::string name, caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    std::string font; // empty: no font named
    int font_size = 0;
    std::vector<ControlTemplate> controls; // template order, which is the tab order

    // The first control with this id, or nullptr.
    const ControlTemplate *find_control(int id) const;
};

// Menus and dialogs by name; names compare without regard to ASCII letter case.
struct ResourceScript {
    std::map<std::string, MenuTemplate, NoCaseLess> menus;
    std::map<std::string, DialogTemplate, NoCaseLess> dialogs;

    const MenuTemplate *find_menu(std::string_view name) const;
    const DialogTemplate *find_dialog(std::string_view name) const;
};

// Parses a whole script. On failure returns false, leaves *out untouched and sets *error to
// "line N: what is wrong". Any input is safe: bad input is refused, never trusted.
bool parse_resource_script(std::string_view text, ResourceScript *out, std::string *error);

// The script embedded as resource RC "QUAZEL", parsed on first use. A missing or invalid
// embedded script is a build fault: the program stops with a message on stderr.
const ResourceScript &resource_script();

// Basic types, handles and message-word helpers of the classic windowing interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classic_records.h"

using BOOL = int;
using UINT = unsigned int;
using WPARAM = std::uint16_t;
using LPARAM = std::intptr_t; // wide enough for a pointer; LOWORD/HIWORD use the low 32 bits
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;
using LPSTR = char *;
using LPCSTR = const char *;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

constexpr WORD LOWORD(LPARAM l) {
    return static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF);
}
constexpr WORD HIWORD(LPARAM l) {
    return static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELONG(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(lo) |
                               (static_cast<std::uint32_t>(hi) << 16));
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
constexpr BYTE LOBYTE(WORD w) {
    return static_cast<BYTE>(w & 0xFF);
}
constexpr BYTE HIBYTE(WORD w) {
    return static_cast<BYTE>(w >> 8);
}

// A 16-bit handle of one kind. 0 is the null handle; values come from the layer's handle
// table, which refuses a stale or wrong-kind handle instead of dereferencing it.
template <int Kind> struct Handle16 {
    WORD v = 0;
    constexpr Handle16() = default;
    constexpr Handle16(std::nullptr_t) {}
    constexpr explicit Handle16(WORD w) : v(w) {}
    constexpr explicit operator bool() const { return v != 0; }
    constexpr explicit operator WORD() const { return v; }
    constexpr bool operator==(const Handle16 &) const = default;
    constexpr bool operator==(std::nullptr_t) const { return v == 0; }
};

namespace handle_kind {
enum : int { Window = 1, DC, Palette, Bitmap, Brush, Cursor, Icon, Menu, Instance, GdiAny };
}

using HWND = Handle16<handle_kind::Window>;
using HDC = Handle16<handle_kind::DC>;
using HCURSOR = Handle16<handle_kind::Cursor>;
using HICON = Handle16<handle_kind::Icon>;
using HMENU = Handle16<handle_kind::Menu>;
using HINSTANCE = Handle16<handle_kind::Instance>;

// Any object that can be selected into a device context; the typed handles convert to it.
struct HGDIOBJ : Handle16<handle_kind::GdiAny> {
    using Handle16::Handle16;
    template <int K> constexpr HGDIOBJ(Handle16<K> h) : Handle16(h.v) {}
};
struct HPALETTE : Handle16<handle_kind::Palette> {
    using Handle16::Handle16;
    constexpr explicit HPALETTE(HGDIOBJ h) : Handle16(h.v) {}
};
struct HBITMAP : Handle16<handle_kind::Bitmap> {
    using Handle16::Handle16;
    constexpr explicit HBITMAP(HGDIOBJ h) : Handle16(h.v) {}
};
struct HBRUSH : Handle16<handle_kind::Brush> {
    using Handle16::Handle16;
    constexpr explicit HBRUSH(HGDIOBJ h) : Handle16(h.v) {}
};

// The resource script: the embedded menu and dialog templates, and the parser's rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classic_user.h"
#include "platform/res/rcparse.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

// The size is passed on, so a NUL inside the data would not end the copy early. A missing resource
// gives an empty string. An empty script parses without error, so a test that relies on real
// content has to check for it first.
std::string embedded_script_text() {
    std::size_t size = 0;
    const BYTE *data = FindResourceData("RC", "QUAZEL", &size);
    if (!data) return {};
    return {reinterpret_cast<const char *>(data), size};
}

// Throws where a null pointer would otherwise be followed; gtest reports the exception as a
// failure of the running test. The result is a reference, so keep s alive while it is used.
const DialogTemplate &dialog_of(const ResourceScript &s, const char *name) {
    const DialogTemplate *d = s.find_dialog(name);
    if (!d) throw std::runtime_error(std::string("no dialog ") + name);
    return *d;
}

// Looks in the shared script from resource_script(), not in a fresh parse. LookupIgnoresLetterCase
// compares the address of this result with that of its own lookup, which works only because both
// come from the same script.
const DialogTemplate &dialog(const char *name) {
    return dialog_of(resource_script(), name);
}

// at() throws on a bad index, so a menu that has lost a popup fails the test instead of reading
// past the end.
const MenuItem &popup(const MenuTemplate &m, std::size_t index) {
    return m.items.at(index);
}

// Parses a script that must be valid.
ResourceScript parse_ok(const std::string &text) {
    ResourceScript s;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failed parse the caller still gets s, so tests check
    // their lookups for null before using them.
    EXPECT_TRUE(parse_resource_script(text, &s, &error)) << error;
    return s;
}

} // namespace

TEST(EmbeddedScript, IsEmbeddedAndParses) {
    std::size_t size = 0;
    const BYTE *data = FindResourceData("RC", "QUAZEL", &size);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, 0u);
    // The NUL lies one byte past the counted data: size leaves it out, and embedded_script_text
    // does not copy it.
    EXPECT_EQ(data[size], 0) << "embedded data is followed by a NUL";
    // Parsed into a local script so that a failure shows the parser's message. The counts below
    // read the shared script that most of the EmbeddedScript tests use.
    ResourceScript s;
    std::string error;
    EXPECT_TRUE(parse_resource_script(embedded_script_text(), &s, &error)) << error;
    EXPECT_EQ(resource_script().menus.size(), 1u);
    EXPECT_EQ(resource_script().dialogs.size(), 8u);
}

TEST(EmbeddedScript, MainMenu) {
    const MenuTemplate *m = resource_script().find_menu("ZQ11");
    ASSERT_NE(m, nullptr);
    // Fatal, since popup() is called with indexes 0 to 2 further down.
    ASSERT_EQ(m->items.size(), 3u);

    struct Entry {
        int id;
        const char *text; // nullptr: a separator
    };
    // The ASSERT inside leaves only this lambda, so a popup with the wrong number of items is
    // reported and the test goes on to the next one. It also guards p.popup[i], which does not
    // check its index.
    auto expect_items = [](const MenuItem &p, const std::vector<Entry> &want) {
        SCOPED_TRACE(p.text);
        ASSERT_EQ(p.popup.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const MenuItem &it = p.popup[i];
            SCOPED_TRACE(i);
            if (!want[i].text) {
                EXPECT_TRUE(it.separator);
                // The 0 in a separator's row is only a filler; neither id nor text is compared for
                // it.
                continue;
            }
            EXPECT_FALSE(it.separator);
            EXPECT_EQ(it.id, want[i].id);
            EXPECT_EQ(it.text, want[i].text);
            // A text with id 0 stands for a nested popup, such as &Palette, whose own items are
            // checked by a separate call. An entry with a real id must have nothing below it: a
            // menu item either sends its id or opens a popup.
            if (want[i].id != 0) {
                EXPECT_TRUE(it.popup.empty());
            }
        }
    };

    const MenuItem &file = popup(*m, 0);
    EXPECT_EQ(file.text, "&File");
    expect_items(file, {{102, "&Load..."}, {104, "Save &As..."}, {0, nullptr}, {105, "E&xit"}});

    const MenuItem &op = popup(*m, 1);
    EXPECT_EQ(op.text, "&Operation");
    expect_items(op,
                 {{111, "&Condition..."}, {121, "&Size..."}, {0, "&Palette"}, {123, "&NDP..."}});
    const MenuItem &pal = op.popup.at(2);
    EXPECT_FALSE(pal.popup.empty());
    expect_items(pal, {{122, "&Change Palette..."}, {124, "&Edit Pallete..."}});

    const MenuItem &help = popup(*m, 2);
    // The hex escape ends at &, which is not a hex digit, so the text starts with one control
    // character followed by &Help. The parser must keep that character and not strip it.
    EXPECT_EQ(help.text, "\x08&Help");
    EXPECT_EQ(help.text[0], '\x08');
    expect_items(help, {{901, "&Index"},
                        {905, "Using &help"},
                        {902, "&File"},
                        {903, "&Operation"},
                        {0, nullptr},
                        {192, "&About..."}});
}

TEST(EmbeddedScript, DialogFrames) {
    struct Want {
        const char *name, *caption;
        int x, y, cx, cy;
        std::size_t controls;
    };
    // One row for each of the eight dialogs counted in IsEmbeddedAndParses. A new dialog needs a
    // row here and a higher count there; a new control changes the last number of its row.
    const Want table[] = {
        {"ZQABOUT", "Quazel (ABOUT)", 50, 50, 218, 103, 4},
        {"ZQNDP", "Quazel (NDP)", 20, 20, 132, 82, 5},
        {"ZQCONDITION", "Quazel (Condition)", 20, 20, 211, 135, 19},
        {"ZQSIZE", "Quazel (Size)", 20, 20, 195, 89, 16},
        {"ZQEDITCOLOR", "Quazel (Edirt Color)", 20, 20, 209, 138, 26},
        {"ZQCOLOR", "Quazel (Color)", 18, 18, 225, 135, 16},
        {"ZQLOAD", "Quazel (Load)", 20, 20, 150, 100, 10},
        {"ZQSAVE", "Quazel (Save)", 20, 20, 201, 100, 12},
    };
    for (const Want &w : table) {
        SCOPED_TRACE(w.name);
        const DialogTemplate &d = dialog(w.name);
        EXPECT_EQ(d.name, w.name);
        EXPECT_EQ(d.caption, w.caption);
        EXPECT_EQ(d.x, w.x);
        EXPECT_EQ(d.y, w.y);
        EXPECT_EQ(d.cx, w.cx);
        EXPECT_EQ(d.cy, w.cy);
        EXPECT_EQ(d.controls.size(), w.controls);
        // Pop-ups with a caption and a modal frame; none has a system menu.
        EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
        EXPECT_EQ(d.font, "VL PGothic");
        EXPECT_EQ(d.font_size, 10);
    }
}

// Controls are picked by position because an id need not be unique: in ZQCONDITION the statics at
// 2, 7 and 18 all have id -1. The rows are a selection. A control without a row is still covered
// by the count in DialogFrames and the rules in TemplateInvariants, but moving a control shifts
// the index of those after it.
TEST(EmbeddedScript, ControlsInTemplateOrder) {
    using K = ControlKind;
    constexpr DWORD G = WS_GROUP, T = WS_TABSTOP, B = WS_BORDER, V = WS_VSCROLL;
    struct Want {
        const char *dialog;
        std::size_t index; // template order is the tab order
        K kind;
        int id, x, y, cx, cy;
        DWORD style;
        const char *text;
    };
    const Want table[] = {
        {"ZQABOUT", 0, K::Button, 1, 140, 80, 45, 14, BS_DEFPUSHBUTTON | T, "&OK"},
        {"ZQABOUT", 1, K::Static, 193, 10, 10, 100, 85, SS_GRAYFRAME, ""},
        {"ZQABOUT", 2, K::Static, -1, 120, 5, 90, 10, SS_CENTER, "システム構成"},
        {"ZQABOUT", 3, K::Static, 198, 120, 15, 90, 60, SS_LEFT, ""},
        {"ZQNDP", 0, K::Button, 801, 75, 10, 50, 15, BS_AUTORADIOBUTTON | G | T, "NDP ON"},
        {"ZQNDP", 1, K::Button, 802, 75, 30, 50, 15, BS_AUTORADIOBUTTON, "NDP OFF"},
        {"ZQNDP", 3, K::Button, 2, 20, 60, 35, 15, BS_PUSHBUTTON | G | T, "&CANCEL"},
        {"ZQCONDITION", 0, K::Button, 501, 20, 10, 50, 10, BS_AUTORADIOBUTTON | G | T,
         "Manderbrot"},
        {"ZQCONDITION", 1, K::Button, 502, 75, 10, 35, 10, BS_AUTORADIOBUTTON, "Juria"},
        {"ZQCONDITION", 2, K::Static, -1, 15, 5, 100, 20, SS_GRAYFRAME, ""},
        {"ZQCONDITION", 7, K::Static, -1, 5, 95, 15, 10, SS_RIGHT, "W :"},
        {"ZQCONDITION", 8, K::Edit, 503, 25, 33, 100, 12, ES_LEFT | B | G | T, ""},
        {"ZQCONDITION", 12, K::Edit, 507, 25, 93, 100, 12, ES_LEFT | B | T, ""},
        {"ZQCONDITION", 14, K::Edit, 508, 60, 113, 45, 12, ES_LEFT | B | T, ""},
        {"ZQCONDITION", 18, K::Static, -1, 115, 115, 85, 10, SS_LEFT, "←計算回数に注意！！"},
        {"ZQSIZE", 0, K::Button, 601, 10, 10, 115, 10, BS_AUTORADIOBUTTON | G | T,
         "表示サイズ＝計算サイズ"},
        {"ZQSIZE", 7, K::Button, 2, 145, 65, 40, 15, BS_PUSHBUTTON | G | T, "&CANCEL"},
        {"ZQSIZE", 9, K::Button, -1, 5, 0, 125, 32, BS_GROUPBOX, "View Mode"},
        {"ZQSIZE", 12, K::Static, -1, 75, 70, 20, 8, SS_RIGHT | G, "Hight:"},
        {"ZQSIZE", 15, K::Button, -1, 70, 40, 60, 45, BS_GROUPBOX, "計算サイズ"},
        {"ZQEDITCOLOR", 1, K::ScrollBar, 766, 80, 10, 50, 7, SBS_HORZ | T, ""},
        {"ZQEDITCOLOR", 7, K::ScrollBar, 769, 80, 49, 50, 7, SBS_HORZ, ""},
        {"ZQEDITCOLOR", 8, K::Button, 1, 155, 45, 35, 15, BS_DEFPUSHBUTTON | G | T, "&OK"},
        {"ZQEDITCOLOR", 12, K::Button, 764, 10, 120, 45, 10, BS_AUTORADIOBUTTON, " 16colors"},
        {"ZQEDITCOLOR", 13, K::Static, -1, 5, 5, 135, 95, SS_BLACKFRAME, ""},
        {"ZQEDITCOLOR", 14, K::Static, 765, 5, 65, 130, 30, SS_SIMPLE, ""},
        {"ZQEDITCOLOR", 15, K::Static, -1, 10, 10, 35, 10, SS_LEFT, "Plette No."},
        {"ZQEDITCOLOR", 22, K::Static, -1, 55, 120, 145, 10, SS_LEFT | SS_NOPREFIX,
         "　　　同じ条件で再計算を始めます。"},
        {"ZQEDITCOLOR", 25, K::Button, 772, 10, 45, 20, 10, BS_PUSHBUTTON | T, "&B-R"},
        // The file-name fields scroll, so a name longer than the box reaches the dialog whole.
        {"ZQCOLOR", 0, K::Edit, 301, 45, 3, 60, 12, ES_LEFT | ES_AUTOHSCROLL | B | G | T, ""},
        {"ZQCOLOR", 6, K::ListBox, 303, 5, 45, 60, 50, LBS_NOTIFY | V | B | G | T, ""},
        {"ZQCOLOR", 13, K::Static, 765, 5, 100, 130, 30, SS_SIMPLE, ""},
        {"ZQCOLOR", 15, K::Edit, 709, 185, 68, 30, 12, ES_LEFT | B | T, ""},
        {"ZQLOAD", 0, K::Edit, 301, 45, 3, 60, 12, ES_LEFT | ES_AUTOHSCROLL | B | T, ""},
        {"ZQLOAD", 2, K::ListBox, 303, 5, 45, 60, 50, LBS_SORT | LBS_NOTIFY | V | B | T, ""},
        {"ZQLOAD", 3, K::ListBox, 304, 70, 45, 60, 50, LBS_NOTIFY | V | B | T, ""},
        {"ZQLOAD", 5, K::Button, 2, 115, 21, 30, 14, BS_PUSHBUTTON | T, "&CANSEL"},
        {"ZQLOAD", 6, K::Static, -1, 5, 5, 40, 10, SS_LEFT, "File name:"},
        {"ZQSAVE", 0, K::Edit, 301, 45, 3, 60, 12, ES_LEFT | ES_AUTOHSCROLL | B | T, ""},
        {"ZQSAVE", 1, K::Edit, 302, 45, 16, 60, 12, ES_LEFT | B | T, ""},
        {"ZQSAVE", 4, K::ListBox, 305, 135, 45, 60, 50, LBS_NOTIFY | V | B | T, ""},
        {"ZQSAVE", 5, K::Button, 1, 120, 5, 30, 14, BS_DEFPUSHBUTTON | T, "&OK"},
        {"ZQSAVE", 6, K::Button, 2, 160, 5, 30, 14, BS_PUSHBUTTON | T, "&CANSEL"},
        {"ZQSAVE", 11, K::Static, -1, 135, 34, 42, 10, SS_LEFT, "BMP Files:"},
    };
    for (const Want &w : table) {
        SCOPED_TRACE(std::string(w.dialog) + " #" + std::to_string(w.index));
        const DialogTemplate &d = dialog(w.dialog);
        // Guards the unchecked index on the next line. It ends the whole test, so rows after a
        // failing one are not looked at.
        ASSERT_LT(w.index, d.controls.size());
        const ControlTemplate &c = d.controls[w.index];
        EXPECT_EQ(c.kind, w.kind);
        EXPECT_EQ(c.id, w.id);
        EXPECT_EQ(c.x, w.x);
        EXPECT_EQ(c.y, w.y);
        EXPECT_EQ(c.cx, w.cx);
        EXPECT_EQ(c.cy, w.cy);
        // The whole style word is compared, so one bit too many fails just like one missing.
        // std::hex makes the printed value easier to split into flags.
        EXPECT_EQ(c.style, w.style) << std::hex << c.style;
        EXPECT_EQ(c.text, w.text);
    }
}

// Rules every template keeps, whatever the single positions are.
TEST(EmbeddedScript, TemplateInvariants) {
    for (const auto &[name, d] : resource_script().dialogs) {
        SCOPED_TRACE(name);
        int defaults = 0;
        // Tells whether the control just before was an auto radio button. It starts false for each
        // dialog, so a run cannot carry over from one dialog to the next.
        bool in_radio_run = false;
        for (const ControlTemplate &c : d.controls) {
            // The low four bits hold a button's type. Other kinds of control use the same bits
            // with other meanings, so both uses below test the kind as well.
            DWORD type = c.style & 0x0F;
            if (c.kind == ControlKind::Button && type == BS_DEFPUSHBUTTON) {
                ++defaults;
                // The default button is the one Enter presses, and here that must be OK. Together
                // with the count after the loop, each dialog has exactly one such button.
                EXPECT_EQ(c.id, IDOK);
            }
            // A run of auto radio buttons starts a group and is one tab stop.
            bool radio = c.kind == ControlKind::Button && type == BS_AUTORADIOBUTTON;
            if (radio) {
                // The first radio button of a run needs both flags and those after it neither. In
                // ZQCONDITION button 501 has WS_GROUP and WS_TABSTOP, 502 right after it has none,
                // and the static that follows ends the run. Another radio button later in the
                // template would have to start a new group.
                DWORD want = in_radio_run ? 0 : WS_GROUP | WS_TABSTOP;
                EXPECT_EQ(c.style & (WS_GROUP | WS_TABSTOP), want) << c.text;
            }
            // Set after the check, because the check needs the state left by the previous control.
            // Anything that is not an auto radio button resets it to false.
            in_radio_run = radio;
            // Statics and frames are never tab stops; edits and list boxes always are.
            if (c.kind == ControlKind::Static) {
                EXPECT_EQ(c.style & WS_TABSTOP, 0u) << c.id;
            }
            if (c.kind == ControlKind::Edit || c.kind == ControlKind::ListBox) {
                EXPECT_EQ(c.style & (WS_TABSTOP | WS_BORDER), WS_TABSTOP | WS_BORDER) << c.id;
            }
            // Every control lies inside its dialog.
            EXPECT_GE(c.x, 0) << c.id;
            EXPECT_GE(c.y, 0) << c.id;
            // Touching the edge is allowed. Button 801 in ZQNDP starts at 75 and is 50 wide, so it
            // ends at 125 of the 132 available.
            EXPECT_LE(c.x + c.cx, d.cx) << c.id;
            EXPECT_LE(c.y + c.cy, d.cy) << c.id;
        }
        EXPECT_EQ(defaults, 1);
        // The title picture goes into a grey frame 193 in every dialog but the file dialogs.
        const ControlTemplate *title = d.find_control(193);
        // An exact comparison, unlike the lookups: it relies on the script writing these two names
        // in capitals.
        if (name == "ZQLOAD" || name == "ZQSAVE") {
            EXPECT_EQ(title, nullptr);
        } else {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->kind, ControlKind::Static);
            EXPECT_EQ(title->style, SS_GRAYFRAME);
        }
    }
}

// The script writes every id by its name in the program's id header, so that header is the
// one source of the numbers: a bare number would be a second one that nothing keeps equal.
TEST(EmbeddedScript, WritesEveryIdByName) {
    const std::string text = embedded_script_text();
    ASSERT_THAT(text, HasSubstr("#include \"zq11id.h\""));
    // Group 2 is the first word after the keyword, where the id stands. POPUP and SEPARATOR are
    // left out because they carry no id. A new kind of control has to be added here, or its lines
    // go unchecked.
    const std::regex id_line(R"(^\s*(ITEM|BUTTON|EDIT|LISTBOX|STATIC|SCROLLBAR)\s+(\S+))");
    int lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a line end runs to the end of the text. at then becomes size + 1,
        // which still ends the loop.
        if (end == std::string::npos) end = text.size();
        // Kept in a named string because the matches in m point into it; regex_search does not
        // accept a temporary here.
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        std::smatch m;
        if (!std::regex_search(line, m, id_line)) continue;
        ++lines;
        const std::string id = m[2];
        if (id == "-1") continue; // a static nobody addresses
        // IDM_LOAD passes and 102 fails. The pattern needs at least one character, so id[0]
        // exists. The cast matters because isupper is undefined for a negative char, which a byte
        // of UTF-8 text can be.
        EXPECT_TRUE(id[0] == '_' || std::isupper(static_cast<unsigned char>(id[0]))) << line;
    }
    // Keeps the test from passing when the pattern matches nothing. The control counts in
    // DialogFrames alone add up to 108, and the menu items come on top.
    EXPECT_GT(lines, 100);
}

TEST(EmbeddedScript, LookupIgnoresLetterCase) {
    const ResourceScript &s = resource_script();
    EXPECT_EQ(s.find_dialog("zqabout"), s.find_dialog("ZQABOUT"));
    // dialog() throws when the name is missing, so this cannot pass by comparing two null
    // pointers.
    EXPECT_EQ(s.find_dialog("ZqCondition"), &dialog("ZQCONDITION"));
    EXPECT_NE(s.find_menu("zq11"), nullptr);
    // Names are compared over their full length: one letter more, one letter less or an empty name
    // finds nothing.
    EXPECT_EQ(s.find_dialog("ZQABOUTX"), nullptr);
    EXPECT_EQ(s.find_dialog("ZQABOU"), nullptr);
    EXPECT_EQ(s.find_dialog(""), nullptr);
    EXPECT_EQ(s.find_menu("ZQ1"), nullptr);
}

TEST(NoCase, FoldsAsciiLettersOnly) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    // The pairs that must differ are chosen to catch a fold that merely flips bit 0x20. @ is 0x40
    // and ` is 0x60, [ is 0x5B and { is 0x7B, and the second bytes of É and é are 0x89 and 0xA9:
    // each pair is 0x20 apart, just like A and a.
    const Case table[] = {
        {"ZQ11", "zq11", true},   {"ZQHELP.HLP", "zqhelp.hlp", true},
        {"ZQ11", "ZQ11 ", false}, {"ZQ11", "ZQ1", false},
        {"A_B", "a_b", true},     {"@", "`", false},               // next to the letters in ASCII
        {"[", "{", false},        {"\xC3\x89", "\xC3\xA9", false}, // É and é stay apart
        {"", "", true},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(same_name_nocase(c.a, c.b), c.same);
        NoCaseLess less;
        // Two names count as equal in an ordering when neither is less than the other. This must
        // agree with same_name_nocase, or a container sorted by NoCaseLess would treat names
        // differently from a direct comparison. Both directions are needed: one alone is also
        // false when the names differ the other way round.
        EXPECT_EQ(!less(c.a, c.b) && !less(c.b, c.a), c.same);
    }
}

TEST(FindResourceData, ByKindAndNameIgnoringCase) {
    std::size_t size = 0, other = 0;
    const BYTE *a = FindResourceData("CURSOR", "ZQW11", &size);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(size, 0u);
    // The same address, not merely equal bytes: both spellings reach the same stored data.
    EXPECT_EQ(FindResourceData("cursor", "zqw11", &other), a);
    EXPECT_EQ(other, size);
    // Same name, different kinds: the cursor and the icon ZQ11 are different data.
    const BYTE *cursor = FindResourceData("CURSOR", "ZQ11", nullptr);
    // The size pointer may be null when the caller wants only the data.
    const BYTE *icon = FindResourceData("ICON", "ZQ11", nullptr);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(cursor, icon);
}

TEST(FindResourceData, MissingGivesNullAndZeroSize) {
    struct Case {
        const char *kind, *name;
    };
    // Each of the first three rows has one half that exists elsewhere: RC is a known kind, QUAZEL
    // is stored under RC and not BITMAP, and ZQ11 is a menu inside the script as well as a cursor
    // and an icon, but has no data of kind MENU.
    const Case table[] = {{"RC", "NOPE"}, {"BITMAP", "QUAZEL"}, {"MENU", "ZQ11"}, {"", ""}};
    for (const Case &c : table) {
        // Starts at 99 so that the 0 checked below must have been written by the call.
        std::size_t size = 99;
        EXPECT_EQ(FindResourceData(c.kind, c.name, &size), nullptr) << c.kind << " " << c.name;
        EXPECT_EQ(size, 0u);
    }
    std::size_t size = 99;
    // In the Windows API IDC_ARROW is a small number cast to a pointer, not the address of a text.
    // The lookup has to turn such a name down without reading through it.
    EXPECT_EQ(FindResourceData("CURSOR", IDC_ARROW, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // Only the pointer is checked, since size is already 0 from the call before.
    EXPECT_EQ(FindResourceData(nullptr, "ZQ11", &size), nullptr);
}

TEST(RcParser, SyntaxOfOneOfEach) {
    // A BOM, CRLF line ends, comments and blank lines are all taken in stride.
    ResourceScript ok = parse_ok("\xEF\xBB\xBF// head\r\n"
                                 "\r\n"
                                 "MENU \"Quoted Name\"   // trailing comment\r\n"
                                 "  ITEM 7 \"top // not a comment\"\r\n"
                                 "END\r\n"
                                 "DIALOG D -5 6 7 8\n"
                                 "  STATIC -1 1 2 3 4\n"
                                 "  STATIC -1 1 2 3 4 \"\"\n"
                                 "  EDIT 9 0 0 1 1 ES_AUTOHSCROLL|WS_TABSTOP\n"
                                 "END\n");
    const MenuTemplate *m = ok.find_menu("quoted name");
    ASSERT_NE(m, nullptr);
    // Lookup ignores case, but the stored name keeps the spelling of the script.
    EXPECT_EQ(m->name, "Quoted Name");
    ASSERT_EQ(m->items.size(), 1u);
    EXPECT_EQ(m->items[0].text, "top // not a comment");
    EXPECT_EQ(m->items[0].id, 7);
    const DialogTemplate *d = ok.find_dialog("d");
    ASSERT_NE(d, nullptr);
    // A position may be negative; a width may not, as RefusesBadScriptsNamingTheLine shows with
    // -3.
    EXPECT_EQ(d->x, -5);
    EXPECT_EQ(d->caption, "");
    // STYLE, CAPTION and FONT are optional, and a dialog without them gets 0 and empty strings,
    // not defaults of the parser's own.
    EXPECT_EQ(d->style, 0u);
    EXPECT_EQ(d->font, "");
    EXPECT_EQ(d->font_size, 0);
    ASSERT_EQ(d->controls.size(), 3u); // two statics may share id -1
    // The EDIT line gives its styles straight after the size. The text may be left out, so a word
    // there is read as a style and not as a missing text.
    EXPECT_EQ(d->controls[2].style, ES_AUTOHSCROLL | WS_TABSTOP);
    EXPECT_EQ(d->find_control(9), &d->controls[2]);
    EXPECT_EQ(d->find_control(10), nullptr);
}

TEST(RcParser, StringEscapes) {
    struct Case {
        const char *written; // between the quotes
        std::string text;
    };
    // In the raw strings the backslashes reach the parser as written. Escapes are decoded once,
    // from left to right: the three characters \\n become a backslash and an n, not a line end.
    // Hex digits may be of either case, so \x4a\x4B gives 0x4A and 0x4B, which is JK. Bytes
    // outside ASCII are not escaped and must come through unchanged.
    const Case table[] = {
        {R"(a\nb)", "a\nb"},
        {R"(a\tb)", "a\tb"},
        {R"(say \"hi\")", "say \"hi\""},
        {R"(back\\slash)", "back\\slash"},
        {R"(\x08&Help)", "\x08&Help"},
        {R"(\x7F\x01)", "\x7F\x01"},
        {R"(\x4a\x4B)", "JK"},
        {R"(\\n)", "\\n"},
        {"表示サイズ≠計算サイズ", "表示サイズ≠計算サイズ"},
        {"\xC2\xA9 \xF0\x9F\x98\x80", "\xC2\xA9 \xF0\x9F\x98\x80"}, // two- and four-byte forms
        {"", ""},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.written);
        ResourceScript s = parse_ok(std::string("MENU M\nITEM 1 \"") + c.written + "\"\nEND\n");
        ASSERT_NE(s.find_menu("M"), nullptr);
        ASSERT_EQ(s.find_menu("M")->items.size(), 1u);
        EXPECT_EQ(s.find_menu("M")->items[0].text, c.text);
    }
}

TEST(RcParser, RefusesBadScriptsNamingTheLine) {
    struct Case {
        const char *script;
        // The line the error must name, counted from 1. For a block that is never closed, or a
        // popup without items, it is the line that opens the block and not the one where the
        // parser noticed.
        int line;
        const char *says;
    };
    const std::string deep = [] {
        std::string t = "MENU M\n";
        for (int i = 0; i < 9; ++i)
            t += "POPUP \"p\"\n";
        return t;
    }();
    // Keywords are matched with their case, so menu is unknown, while names are not, so MENU m
    // clashes with MENU M. Hex escapes reach from \x01 to \x7F: \x00 would put a NUL into the
    // text, and \x80 would start bytes that need not be valid UTF-8. Control ids must be unique in
    // a dialog except for -1, which SyntaxOfOneOfEach uses twice.
    const Case table[] = {
        {"FOO BAR\n", 1, "unknown keyword 'FOO'"},
        {"\n\nmenu M\n", 3, "unknown keyword 'menu'"},
        {"MENU M\n  POPUP \"abc\n", 2, "unterminated string"},
        {"MENU M\n  ITEM 1 \"abc\\\n", 2, "unterminated string"},
        {"DIALOG D 1x 2 3 4\nEND\n", 1, "bad number '1x'"},
        {"DIALOG D 1 2 3 4-\nEND\n", 1, "bad number"},
        {"DIALOG D 1 2 99999 4\nEND\n", 1, "width 99999 is outside 0 to 32767"},
        {"DIALOG D 1 2 -3 4\nEND\n", 1, "width -3 is outside"},
        {"DIALOG D 1 2 3 99999999999999999999999\nEND\n", 1, "number out of range"},
        {"DIALOG D 1 2 3\nEND\n", 1, "expected height"},
        {"DIALOG D 1 2 3 4\n BUTTON 5 0 0 1 1\n BUTTON 5 0 0 1 1\nEND\n", 3,
         "control id 5 is already used at line 2"},
        {"DIALOG D 1 2 3 4\n STATIC -2 0 0 1 1\nEND\n", 2, "control id -2 is outside -1"},
        {"DIALOG D 1 2 3 4\n BUTTON 1 0 0 1 1 \"x\" BS_FOO\nEND\n", 2, "unknown style 'BS_FOO'"},
        {"DIALOG D 1 2 3 4\n EDIT 1 0 0 1 1 \"\" BS_DEFPUSHBUTTON\nEND\n", 2,
         "BS_DEFPUSHBUTTON does not apply to EDIT"},
        {"DIALOG D 1 2 3 4\n STYLE WS_TABSTOP\nEND\n", 2, "WS_TABSTOP does not apply to DIALOG"},
        {"DIALOG D 1 2 3 4\n STATIC 1 0 0 1 1 \"\" DS_MODALFRAME\nEND\n", 2,
         "DS_MODALFRAME does not apply to STATIC"},
        {"DIALOG D 1 2 3 4\n BUTTON 1 0 0 1 1 \"\" BS_DEFPUSHBUTTON | BS_AUTORADIOBUTTON\nEND\n", 2,
         "BS_AUTORADIOBUTTON conflicts with BS_DEFPUSHBUTTON"},
        {"DIALOG D 1 2 3 4\n STATIC 1 0 0 1 1 \"\" SS_LEFT | SS_GRAYFRAME\nEND\n", 2, "conflicts"},
        {"DIALOG D 1 2 3 4\n EDIT 1 0 0 1 1 \"\" WS_GROUP WS_TABSTOP\nEND\n", 2,
         "expected '|' between styles"},
        {"DIALOG D 1 2 3 4\n EDIT 1 0 0 1 1 \"\" WS_GROUP |\nEND\n", 2, "after '|'"},
        {"DIALOG D 1 2 3 4\n EDIT 1 0 0 1 1 WS_GROUP \"late text\"\nEND\n", 2,
         "expected '|' between styles"},
        {"DIALOG D 1 2 3 4\n STYLE\nEND\n", 2, "at least one style"},
        {"DIALOG D 1 2 3 4\n CAPTION \"a\"\n CAPTION \"b\"\nEND\n", 3, "second CAPTION"},
        {"DIALOG D 1 2 3 4\n FONT \"\" 10\nEND\n", 2, "needs a face name"},
        {"DIALOG D 1 2 3 4\n FONT \"VL Gothic\" 0\nEND\n", 2, "point size 0 is outside"},
        {"DIALOG D 1 2 3 4\n ITEM 1 \"x\"\nEND\n", 2, "unknown keyword 'ITEM' in a DIALOG"},
        {"// open\nDIALOG D 1 2 3 4\n BUTTON 1 0 0 1 1\n", 2, "DIALOG D has no END"},
        {"MENU M\n POPUP \"a\"\n  ITEM 1 \"x\"\n", 2, "POPUP 'a' has no END"},
        {"MENU M\n ITEM 1 \"x\"\n", 1, "MENU M has no END"},
        {"MENU M\n POPUP \"empty\"\n END\nEND\n", 2, "POPUP 'empty' has no items"},
        {"MENU M\n ITEM 1\nEND\n", 2, "expected item text"},
        {"MENU M\n ITEM \"x\" 1\nEND\n", 2, "expected menu id, found 'x'"},
        {"MENU M\n ITEM -1 \"x\"\nEND\n", 2, "menu id -1 is outside 0"},
        {"MENU M\n SEPARATOR 5\nEND\n", 2, "unexpected '5' at the end of the line"},
        {"MENU M\n STATIC 1 0 0 1 1\nEND\n", 2, "unknown keyword 'STATIC' in a MENU"},
        {"MENU M\nDIALOG D 1 2 3 4\n", 2, "DIALOG inside MENU M (line 1): an END is missing"},
        {"DIALOG D 1 2 3 4\nMENU M\n", 2, "MENU inside DIALOG D (line 1): an END is missing"},
        {"END\n", 1, "END without MENU or DIALOG"},
        {"ITEM 1 \"x\"\n", 1, "ITEM outside a MENU"},
        {"BUTTON 1 0 0 1 1\n", 1, "BUTTON outside a DIALOG"},
        {"MENU M\nITEM 1 \"x\"\nEND\nMENU m\n", 4, "MENU m is defined twice"},
        {"DIALOG A 1 2 3 4\nEND\nDIALOG a 1 2 3 4\nEND\n", 3, "DIALOG a is defined twice"},
        {"MENU M\n ITEM 1 \"\\q\"\nEND\n", 2, "unknown escape \\q"},
        {"MENU M\n ITEM 1 \"\\x00\"\nEND\n", 2, "bad escape"},
        {"MENU M\n ITEM 1 \"\\x80\"\nEND\n", 2, "bad escape"},
        {"MENU M\n ITEM 1 \"\\x4\"\nEND\n", 2, "bad escape"},
        {"MENU M\n ITEM 1 \"\\xg0\"\nEND\n", 2, "bad escape"},
        {"MENU M\n ITEM 1 \"\xC3(\"\nEND\n", 2, "not valid UTF-8"},
        {"MENU M\n ITEM 1 \"\xC0\xAF\"\nEND\n", 2, "not valid UTF-8"},         // overlong '/'
        {"MENU M\n ITEM 1 \"\xED\xA0\x80\"\nEND\n", 2, "not valid UTF-8"},     // a surrogate
        {"MENU M\n ITEM 1 \"\xE3\x81\"\nEND\n", 2, "not valid UTF-8"},         // cut short
        {"MENU M\n ITEM 1 \"\xF5\x80\x80\x80\"\nEND\n", 2, "not valid UTF-8"}, // above U+10FFFF
        {"MENU M\n ITEM 1 \"\x80\"\nEND\n", 2, "not valid UTF-8"},             // a trail byte alone
        {"MENU M\n ITEM 1 \"a\tb\"\nEND\n", 2, "control character"},
        {"\"MENU\" M\n", 1, "must start with a keyword"},
        {"MENU M\n ITEM 1 \"x\" ;\nEND\n", 2, "unexpected ';'"},
        {"MENU M/\n", 1, "unexpected 'M/'"},
        {"MENU \"\"\n", 1, "name must not be empty"},
        {deep.c_str(), 10, "nested deeper than 8"},
        // Directives and names.
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.script);
        // s already holds a menu before the bad script is read. A parser that cleared its output
        // first, or filled it while reading, would lose or change KEEP, and the last check of the
        // loop would notice the loss.
        ResourceScript s = parse_ok("MENU KEEP\nITEM 1 \"kept\"\nEND\n");
        std::string error;
        EXPECT_FALSE(parse_resource_script(c.script, &s, &error));
        EXPECT_THAT(error, StartsWith("line " + std::to_string(c.line) + ": "));
        EXPECT_THAT(error, HasSubstr(c.says));
        EXPECT_NE(s.find_menu("KEEP"), nullptr) << "a refused script leaves the output alone";
    }
}

// Numbers by name: #define lines, the classic dialog results, and the #define lines of an
// embedded header.
TEST(RcParser, NamesFromDefinesAndIncludedHeaders) {
    ResourceScript s = parse_ok("#define IDC_A 7 // a comment\n"
                                "  # define IDC_A 7\n"
                                "#pragma once\n"
                                "#include \"zq11id.h\"\n"
                                "MENU M\n ITEM IDC_A \"a\"\n ITEM IDM_LOAD \"load\"\nEND\n"
                                "#define W 40\n"
                                "DIALOG D 0 0 W W\n"
                                " BUTTON IDOK 0 0 1 1\n BUTTON IDCANCEL 0 0 1 1\n"
                                " EDIT IDC_CX 0 0 1 1\n BUTTON IDC_SWAPBR 0 0 1 1\nEND\n");
    const MenuTemplate *m = s.find_menu("M");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_EQ(m->items[0].id, 7);
    // IDM_LOAD is not defined in this text, so 102 can only come from the included header. It is
    // the id MainMenu expects for &Load.
    EXPECT_EQ(m->items[1].id, 102);
    std::vector<int> ids;
    for (const ControlTemplate &c : dialog_of(s, "D").controls)
        ids.push_back(c.id);
    // 503 and 772 come from the header too and are the ids ControlsInTemplateOrder expects in
    // ZQCONDITION and ZQEDITCOLOR. The vector also checks the order, since controls are kept as
    // they are written.
    EXPECT_EQ(ids, (std::vector<int>{IDOK, IDCANCEL, 503, 772}));
    EXPECT_EQ(dialog_of(s, "D").cx, 40);
}

// A fault in an included file is located in it as well (the script includes a header).
TEST(RcParser, LocatesAFaultInAnIncludedFile) {
    ResourceScript s;
    std::string error;
    // Including the embedded script by its resource name creates the fault: that script has an
    // #include of its own, and includes do not nest. The error gives the outer line first, which
    // is 2 because of the empty line in front, and then the line inside QUAZEL.
    EXPECT_FALSE(parse_resource_script("\n#include \"QUAZEL\"\n", &s, &error));
    // MatchesRegex must match the whole message, unlike HasSubstr. The inner line number is left
    // open so that edits at the top of the script do not break the test.
    EXPECT_THAT(error,
                MatchesRegex("line 2: in QUAZEL line [0-9]+: #include inside an included file"));
}

TEST(RcParser, EmptyScriptHasNothing) {
    // None of these is an error, including a comment without a line end and a byte order mark with
    // nothing after it. This is why tests on the embedded script check that its text is there.
    for (const char *text : {"", "\n\n", "// only a comment", "\xEF\xBB\xBF"}) {
        ResourceScript s = parse_ok(text);
        EXPECT_TRUE(s.menus.empty());
        EXPECT_TRUE(s.dialogs.empty());
    }
}

// Whatever is cut off or garbled, the parser answers with a result or a located error.
TEST(RcParser, DamagedScriptsAreRefusedNotTrusted) {
    const std::string good = embedded_script_text();
    // Must be fatal: the random part below takes a remainder by the text's size, which would
    // divide by zero for an empty script.
    ASSERT_FALSE(good.empty());
    // Accepts either outcome, because damage inside a comment or a caption can leave a valid
    // script. What it asks is that the parser returns at all and that a refusal names a line.
    auto check = [](const std::string &text) {
        ResourceScript s;
        std::string error;
        if (!parse_resource_script(text, &s, &error)) {
            EXPECT_THAT(error, StartsWith("line "));
        }
    };
    std::size_t refused = 0;
    // Tries every third length, from the empty text up, so cuts fall inside keywords, strings and
    // multi-byte characters. Some beginnings are valid, the empty one for instance, so refusals
    // are counted and not demanded at each length.
    for (std::size_t n = 0; n < good.size(); n += 3) {
        ResourceScript s;
        std::string error;
        if (!parse_resource_script(good.substr(0, n), &s, &error)) {
            ++refused;
            EXPECT_THAT(error, StartsWith("line "));
        }
    }
    EXPECT_GT(refused, 0u) << "a script cut inside a block must be refused";
    // A fixed seed makes each run damage the script in the same way, so a failure can be repeated.
    // The standard fixes the output of mt19937 but not that of its distributions, and plain
    // remainders keep the sequence the same with every library.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 1500; ++round) {
        // A fresh copy each round, so damage does not pile up and each text is at most four bytes
        // away from a valid one.
        std::string text = good;
        int changes = 1 + static_cast<int>(rng() % 4);
        // Two changes may hit the same place, or write the byte that is already there, so a round
        // can leave the script as it was; check accepts that. NUL and bytes that are not valid
        // UTF-8 are among the values written.
        for (int k = 0; k < changes; ++k)
            text[rng() % text.size()] = static_cast<char>(rng() % 256);
        check(text);
    }
}

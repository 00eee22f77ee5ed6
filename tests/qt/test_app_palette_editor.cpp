// The palette editor driven through its widgets inside the running program, the swatch
// strip read from its control, and how a committed palette reaches the picture.
#include <array>
#include <cstring>

#include "app_support.h"

using namespace quazel_test;

namespace {

// Both device overrides used below, SIZEPALETTE and RASTERCAPS, are set inside single tests;
// resetting in TearDown runs after a failed test too, so no override reaches the next one.
class Editor : public ::testing::Test {
  protected:
    void TearDown() override { reset_system_facts(); }
};

// Opens the palette editor from the menu, runs `fn` in it, and returns when it is closed
// and its result applied.
void with_editor(const std::function<void(HWND)> &fn) {
    // The handler has to be in place before the command goes out: SendMessage returns after the
    // command has been handled, and the dialog runs inside that call. For the same reason `fn` may
    // capture the caller's locals by reference.
    on_dialog("ZQEDITCOLOR", fn);
    SendMessage(hwnd, WM_COMMAND, 124, 0);
}

// Packs an entry as 0xRRGGBB, the form in which pixels are compared here, and drops peFlags. Red
// 255, green 39, blue 39 becomes 0xFF2727.
std::uint32_t rgb(const PALETTEENTRY &e) {
    return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

// std::stoi throws on text that does not begin with a number, so an empty field shows up as an
// exception and not as a zero.
int field(HWND dlg, int id) {
    return std::stoi(control_text(dlg, id));
}

// Each step starts from where the one before ended, so the limits apply step by step: two page
// downs from 0 go to 17 and then 34.
void repeat(HWND dlg, int id, ScrollAction a, int times) {
    for (int i = 0; i < times; ++i)
        scroll(dlg, id, a);
}

// Copies the entries, so a snapshot keeps its values while the program goes on editing the record.
// The record must hold at least `count` entries.
std::vector<PALETTEENTRY> entries(const LOGPALETTE *p, int count) {
    return {p->palPalEntry, p->palPalEntry + count};
}

// All four bytes of an entry count, the flags included. The sizes are compared first because
// memcmp would otherwise read past the end of the shorter vector.
bool same(const std::vector<PALETTEENTRY> &a, const std::vector<PALETTEENTRY> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), 4 * a.size()) == 0;
}

// Every pixel of control 765 that the centred 256 × 50 strip covers shows its entry of the
// working copy: entry x / 16 at 16 colours, entry x at 256. Returns the pixels checked.
int check_strip(HWND dlg, int count) {
    int W = 0, H = 0;
    const std::vector<std::uint32_t> px = read_client(GetDlgItem(dlg, 765), &W, &H);
    // Both offsets can be negative when the control is smaller than the strip. A client width of
    // 200 gives x0 = 100 - 128 = -28, so the first visible pixel belongs to column 28.
    const int x0 = W / 2 - 128, y0 = H / 2 - 25;
    int checked = 0;
    // The bounds keep to the part of the strip inside the client area, so px is never indexed
    // outside the image. A strip that is wholly hidden gives 0 and no failure, which is why
    // callers check the returned count as well.
    for (int y = std::max(y0, 0); y < std::min(y0 + 50, H); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + 256, W); ++x) {
            const int column = x - x0;
            // At 16 colours every entry is 16 columns wide, so column 100 shows entry 6; at 256 it
            // shows entry 100.
            const int entry = count == 16 ? column / 16 : column;
            const std::uint32_t want = rgb(Palettepal->palPalEntry[entry]);
            if (px[static_cast<std::size_t>(y) * W + x] != want) {
                ADD_FAILURE() << "strip pixel " << x << "," << y << " is not entry " << entry;
                // Leaving at the first mismatch gives one message instead of thousands, and the
                // short count makes the caller's own check likely to fail too.
                return checked;
            }
            ++checked;
        }
    return checked;
}

// The strip's column `column` in the middle row; the column must lie inside the control.
std::uint32_t strip_pixel(HWND dlg, int column) {
    int W = 0, H = 0;
    const std::vector<std::uint32_t> px = read_client(GetDlgItem(dlg, 765), &W, &H);
    const int x = W / 2 - 128 + column;
    EXPECT_TRUE(x >= 0 && x < W) << "column " << column << " is clipped";
    // EXPECT_TRUE records a failure but does not return, so the range is tested again before the
    // index is used. A clipped column reads as 0.
    return x >= 0 && x < W ? px[static_cast<std::size_t>(H / 2) * W + x] : 0;
}

TEST_F(Editor, OpensOnEntryZeroOfTheCommittedPalette) {
    std::string entry, red, green, blue;
    // The starting values are the opposite of the expected ones, so the test cannot pass if the
    // dialog never opens.
    bool mode256 = false, mode16 = true;
    int strip256 = 0, strip16 = 0;
    run_program({
        {drawing_done,
         [&] {
             with_editor([&](HWND dlg) {
                 entry = control_text(dlg, 751);
                 red = control_text(dlg, 752);
                 green = control_text(dlg, 753);
                 blue = control_text(dlg, 754);
                 mode256 = is_checked(dlg, 763);
                 mode16 = is_checked(dlg, 764);
                 strip256 = check_strip(dlg, 256);
                 click(dlg, 764);
                 strip16 = check_strip(dlg, 16);
                 // The handler must close the dialog itself, since with_editor does not return
                 // before that.
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_EQ(entry, "0");
    EXPECT_EQ(red, "39");
    EXPECT_EQ(green, "39");
    EXPECT_EQ(blue, "39");
    EXPECT_TRUE(mode256);
    EXPECT_FALSE(mode16);
    // The control is narrower than the strip, which is clipped at both sides.
    EXPECT_GT(strip256, 50 * 100);
    // Both modes fill 256 columns, as 256 entries of one column or 16 entries of 16, so the
    // control clips the same part of each.
    EXPECT_EQ(strip16, strip256);
}

// Runs each scroll case on the red bar in a freshly opened editor and compares the three places
// where the value is kept or shown.
TEST_F(Editor, ScrollCodesClampAndPageBySeventeen) {
    struct Case {
        const char *what;
        std::function<void(HWND)> act;
        int red;
    };
    // A line is 1, a page is 17, and the range is 0 to 255. Thus 240 + 17 = 257 stops at 255, 10 -
    // 17 stops at 0, and the last case goes 17, 34 and back to 17.
    const Case cases[] = {
        {"page down at 0",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Top);
             scroll(d, 767, ScrollAction::PageDown);
         },
         17},
        {"page down at 240",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Bottom);
             // Bottom puts the bar at 255 and fifteen lines up bring it to 240, close enough to
             // the end for a page to overshoot.
             repeat(d, 767, ScrollAction::LineUp, 15);
             scroll(d, 767, ScrollAction::PageDown);
         },
         255},
        {"page up at 10",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Top);
             repeat(d, 767, ScrollAction::LineDown, 10);
             scroll(d, 767, ScrollAction::PageUp);
         },
         0},
        {"line up at 0",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Top);
             scroll(d, 767, ScrollAction::LineUp);
         },
         0},
        {"line down at 255",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Bottom);
             scroll(d, 767, ScrollAction::LineDown);
         },
         255},
        {"page up at 20",
         [](HWND d) {
             scroll(d, 767, ScrollAction::Top);
             repeat(d, 767, ScrollAction::PageDown, 2);
             scroll(d, 767, ScrollAction::PageUp);
         },
         17},
    };
    run_program({
        {drawing_done,
         [&] {
             for (const Case &c : cases) {
                 SCOPED_TRACE(c.what);
                 with_editor([&](HWND dlg) {
                     c.act(dlg);
                     // The working copy, the number field and the bar's own position must agree;
                     // checking one alone would miss a clamp applied to the value but not to the
                     // bar.
                     EXPECT_EQ(Palettepal->palPalEntry[0].peRed, c.red);
                     EXPECT_EQ(field(dlg, 752), c.red);
                     EXPECT_EQ(GetScrollPos(GetDlgItem(dlg, 767), SB_CTL), c.red);
                     EXPECT_EQ(Palettepal->palPalEntry[0].peGreen, 39); // the others stay
                     // Cancel drops the edit, so the next case opens on the committed 39, 39, 39
                     // again and the green check above stays valid.
                     click(dlg, IDCANCEL);
                 });
             }
         }},
    });
}

// Drives the entry bar to its end by thumb, by Bottom and by page in both modes, and takes a
// snapshot of the four number fields after each move.
TEST_F(Editor, EntryBarEndsAtTheLastEntryOfTheMode) {
    struct Seen {
        int entry, red, green, blue;
    };
    Seen end256{}, end16{}, bottom16{}, page16{}, typed{};
    run_program({
        {drawing_done,
         [&] {
             auto seen = [](HWND dlg) {
                 return Seen{field(dlg, 751), field(dlg, 752), field(dlg, 753), field(dlg, 754)};
             };
             with_editor([&](HWND dlg) {
                 drag_thumb(dlg, 766, 255);
                 end256 = seen(dlg);
                 click(dlg, 764);
                 // The bar's range follows the mode: its last position is 255 at 256 colours and
                 // 15 at 16.
                 drag_thumb(dlg, 766, 15);
                 end16 = seen(dlg);
                 scroll(dlg, 766, ScrollAction::Top);
                 scroll(dlg, 766, ScrollAction::Bottom); // 255, capped
                 bottom16 = seen(dlg);
                 scroll(dlg, 766, ScrollAction::Top);
                 // Five lines down reach entry 5, so the page that follows asks for 5 + 17.
                 repeat(dlg, 766, ScrollAction::LineDown, 5);
                 scroll(dlg, 766, ScrollAction::PageDown); // 22, capped
                 page16 = seen(dlg);
                 // The fields are displays: typing into them changes nothing.
                 type_text(dlg, 752, "7");
                 // Going to entry 14 and back to 15 makes the dialog fetch entry 15 anew. If the
                 // typed 7 had reached the working copy, red would now read 7 and not 255.
                 scroll(dlg, 766, ScrollAction::LineUp);
                 scroll(dlg, 766, ScrollAction::LineDown);
                 typed = seen(dlg);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    EXPECT_EQ(end256.entry, 255);
    EXPECT_EQ(end256.red, 39);
    EXPECT_EQ(end16.entry, 15);
    EXPECT_EQ(end16.red, 255);
    EXPECT_EQ(end16.green, 255);
    EXPECT_EQ(end16.blue, 255);
    EXPECT_EQ(bottom16.entry, 15);
    EXPECT_EQ(page16.entry, 15);
    EXPECT_EQ(typed.red, 255);
}

TEST_F(Editor, ChannelChangesShowAtTheNextStripDrawing) {
    std::uint32_t before = 0, moved = 0, tested = 0, other_before = 0, other_after = 0;
    run_program({
        {drawing_done,
         [&] {
             with_editor([&](HWND dlg) {
                 // An entry near the middle: the strip is clipped at both ends.
                 drag_thumb(dlg, 766, 128);
                 // The entry is read back, so the columns examined follow what the bar really
                 // selected. At 256 colours the entry number is also the strip column.
                 const int entry = field(dlg, 751);
                 before = strip_pixel(dlg, entry);
                 other_before = strip_pixel(dlg, entry + 1);
                 scroll(dlg, 767, ScrollAction::Bottom);
                 scroll(dlg, 768, ScrollAction::Top);
                 scroll(dlg, 769, ScrollAction::Top);
                 // The three bars have set the entry to 255, 0, 0 in the working copy, yet the
                 // strip still shows the old colour. Button 762 is what draws it again.
                 moved = strip_pixel(dlg, entry);
                 click(dlg, 762);
                 tested = strip_pixel(dlg, entry);
                 other_after = strip_pixel(dlg, entry + 1);
                 click(dlg, IDCANCEL);
             });
         }},
    });
    // Guards the test itself: were the entry pure red from the start, the later checks could not
    // tell a redrawn strip from an old one.
    EXPECT_NE(before, 0xFF0000u);
    EXPECT_EQ(moved, before);
    EXPECT_EQ(tested, 0xFF0000u);
    // The neighbouring column keeps its colour, so the redraw brought in the edited entry and
    // nothing beside it.
    EXPECT_EQ(other_after, other_before);
}

TEST_F(Editor, SwapsExchangeChannelsOverTheWholeCopy) {
    struct Case {
        int id;
        // Pointers to members let one loop serve all three buttons: after the click, channel a
        // must hold what b held before, and b what a held.
        BYTE PALETTEENTRY::*a, PALETTEENTRY::*b;
    };
    const Case cases[] = {{770, &PALETTEENTRY::peRed, &PALETTEENTRY::peGreen},
                          {771, &PALETTEENTRY::peGreen, &PALETTEENTRY::peBlue},
                          {772, &PALETTEENTRY::peBlue, &PALETTEENTRY::peRed}};
    run_program({
        {drawing_done,
         [&] {
             for (int count : {256, 16})
                 for (const Case &c : cases) {
                     SCOPED_TRACE(testing::Message() << c.id << " at " << count);
                     with_editor([&](HWND dlg) {
                         if (count == 16) click(dlg, 764);
                         drag_thumb(dlg, 766, count == 16 ? 1 : 36); // red 128 or 255
                         const std::string red = control_text(dlg, 752);
                         // All 256 entries are copied in both modes, so the working copy's record
                         // must have room for 256 even at 16 colours.
                         const std::vector<PALETTEENTRY> before = entries(Palettepal, 256);
                         click(dlg, c.id);
                         int wrong = 0;
                         // At 16 colours entries 0 to 15 must be swapped, while 16 to 255 must be
                         // the same byte for byte. A swap that ran over the whole record in that
                         // mode would be caught here.
                         for (int i = 0; i < 256; ++i) {
                             const PALETTEENTRY &now = Palettepal->palPalEntry[i];
                             const PALETTEENTRY &was = before[i];
                             const bool ok = i < count
                                                 ? now.*c.a == was.*c.b && now.*c.b == was.*c.a
                                                 : std::memcmp(&now, &was, 4) == 0;
                             // Mismatches are added up, so a broken swap gives one failure per
                             // case and not up to 256.
                             wrong += !ok;
                         }
                         EXPECT_EQ(wrong, 0);
                         EXPECT_EQ(control_text(dlg, 752), red); // not refreshed
                         // No click on 762 comes before this check, so a swap has to redraw the
                         // strip itself, unlike a move of a channel bar.
                         EXPECT_GT(check_strip(dlg, count), 0);
                         // A swap undoes itself, so the second click must bring back every byte of
                         // the copy.
                         click(dlg, c.id);
                         EXPECT_TRUE(same(entries(Palettepal, 256), before));
                         click(dlg, IDCANCEL);
                     });
                 }
         }},
    });
}

// Commits a red entry 0 while less than half of the rows remain, then lets the drawing finish. The
// picture must change colour without any row being started again.
TEST_F(Editor, OkInTheSameModeRecoloursAHalfFinishedDrawingWhichGoesOn) {
    short rows_left = 0, rows_after = -1, complete_after = -1;
    HPALETTE before{}, after{};
    std::uint32_t top_pixel = 0, drawn_pixel = 0, drawn_want = 0;
    DWORD size_before = 0, size_after = 0;
    BYTE red = 0;
    std::array<BYTE, 4> table0{};
    std::vector<BYTE> block, want;
    run_program({
        {[] { return drawing_runs() && cj < comp_y / 2; },
         [&] {
             // cj counts the rows still to come. The step's condition waits until fewer than half
             // are left, so drawn and undrawn rows exist side by side.
             rows_left = cj;
             before = hpalette;
             size_before = LPbmpheader->bfSize;
             with_editor([&](HWND dlg) {
                 scroll(dlg, 767, ScrollAction::Bottom);
                 scroll(dlg, 768, ScrollAction::Top);
                 scroll(dlg, 769, ScrollAction::Top);
                 press_enter(dlg);
             });
             // These values are read before run_pending, so that drawing continued there cannot
             // alter cj and hide a restart.
             rows_after = cj;
             complete_after = complete;
             after = hpalette;
             size_after = LPbmpheader->bfSize;
             run_pending();
             // The top row is not computed yet: entry 0, now red.
             top_pixel = screen_pixel(hwnd, 5, 0);
             // Rows are drawn from the bottom up, so the last screen row is already finished. Its
             // pixel must show the new palette's colour for the index stored in the block.
             drawn_pixel = screen_pixel(hwnd, 5, comp_y - 1);
             drawn_want = palette_rgb(block_index(5, comp_y - 1));
             red = Palette256->palPalEntry[0].peRed;
             std::memcpy(table0.data(), &LPbmi->bmiColors[0], 4);
         }},
        {drawing_done,
         [&] {
             block = pixel_block();
             // The finished block must equal the reference block: a row lost or computed twice
             // into the wrong place would show as a difference.
             want = one_thread_block();
         }},
    });
    EXPECT_EQ(block, want) << "the rows computed ahead before the change went on";
    EXPECT_EQ(rows_after, rows_left);
    EXPECT_EQ(complete_after, 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(size_after, size_before);
    EXPECT_EQ(top_pixel, 0xFF0000u);
    EXPECT_EQ(drawn_pixel, drawn_want);
    EXPECT_EQ(red, 255);
    // The colour table holds RGBQUADs, whose bytes run blue, green, red, reserved, so pure red is
    // 0, 0, 255, 0.
    EXPECT_EQ(table0, (std::array<BYTE, 4>{0, 0, 255, 0}));
}

TEST_F(Editor, ApplyingRepaintsThePictureInTheNewColours) {
    std::uint32_t shown = 0;
    short complete_after = -1;
    run_program({
        {drawing_done,
         [&] {
             run_pending();
             // Changing Palette256 directly and calling palette_apply leaves the dialog out, so
             // the applying step is tested alone. The entry is the one that pixel (5, 5) uses, so
             // that pixel must become 0x010203.
             PALETTEENTRY &e = Palette256->palPalEntry[block_index(5, 5)];
             e.peRed = 1;
             e.peGreen = 2;
             e.peBlue = 3;
             palette_apply(1);
             complete_after = complete;
             run_pending();
             shown = screen_pixel(hwnd, 5, 5);
         }},
    });
    EXPECT_EQ(shown, 0x010203u);
    // Within one mode new colours need no new computation, so the picture remains complete.
    EXPECT_EQ(complete_after, 1);
}

TEST_F(Editor, ModeSwitchAndOkRestartsAtTheOtherBitDepth) {
    short mode = 0, complete_after = -1, rows = 0;
    WORD bits = 0;
    DWORD size = 0, expected_size = 0;
    // The two start out different, so the test fails if the second step, which fills them, never
    // runs.
    std::uint32_t shown = 0, shown_want = 1;
    run_program({
        {drawing_done,
         [&] {
             with_editor([&](HWND dlg) {
                 click(dlg, 764);
                 press_enter(dlg);
             });
             // The restart is read as soon as the dialog is closed: nothing is complete and cj is
             // back at the full height comp_y.
             mode = color_flag;
             complete_after = complete;
             rows = cj;
             bits = LPbmi->bmiHeader.biBitCount;
             size = LPbmpheader->bfSize;
             // 54 is the 14-byte file header plus the 40-byte info header, and 64 is 16 colour
             // table entries of 4 bytes. Rows hold two pixels a byte, padded to 4 bytes: a width
             // of 10 gives 17 / 8 * 4 = 8.
             expected_size = 54 + 64 + (comp_x + 7) / 8 * 4 * comp_y;
         }},
        {drawing_done,
         [&] {
             // This step waits for the drawing that the new mode started, since the pixel and its
             // index have to come from the 4-bit picture.
             shown = screen_pixel(hwnd, 7, 9);
             shown_want = rgb(Palette16->palPalEntry[block_index(7, 9)]);
         }},
    });
    EXPECT_EQ(mode, 16);
    EXPECT_EQ(complete_after, 0);
    EXPECT_EQ(rows, comp_y);
    EXPECT_EQ(bits, 4);
    EXPECT_EQ(size, expected_size);
    EXPECT_EQ(shown, shown_want);
}

TEST_F(Editor, SwitchingThereAndBackReloadsAndKeepsTheMode) {
    short complete_after = -1, mode = 0;
    std::string red_after_switch;
    std::vector<PALETTEENTRY> committed256, committed16;
    run_program({
        {drawing_done,
         [&] {
             committed256 = entries(Palette256, 256);
             committed16 = entries(Palette16, 16);
             with_editor([&](HWND dlg) {
                 scroll(dlg, 767, ScrollAction::Bottom); // discarded by the switch
                 click(dlg, 764);
                 scroll(dlg, 768, ScrollAction::Bottom); // discarded too
                 click(dlg, 763);
                 red_after_switch = control_text(dlg, 752);
                 click(dlg, 763); // the mode already chosen also reloads
                 press_enter(dlg);
             });
             complete_after = complete;
             mode = color_flag;
             EXPECT_TRUE(same(entries(Palette256, 256), committed256));
             EXPECT_TRUE(same(entries(Palette16, 16), committed16));
         }},
    });
    EXPECT_EQ(red_after_switch, "39");
    // The dialog ends in the mode it began with and every edit was dropped by a reload, so OK has
    // no reason to restart the drawing.
    EXPECT_EQ(complete_after, 1);
    EXPECT_EQ(mode, 256);
}

TEST_F(Editor, EachModeKeepsItsOwnCommittedPalette) {
    PALETTEENTRY kept256{}, kept16{};
    short mode = 0;
    run_program({
        {drawing_done,
         [&] {
             with_editor([&](HWND dlg) { // 256: entry 0 red 255
                 scroll(dlg, 767, ScrollAction::Bottom);
                 press_enter(dlg);
             });
             // The first OK keeps the mode and the second changes it, which restarts the drawing;
             // the next step therefore waits for drawing_done again.
             with_editor([&](HWND dlg) { // to 16, entry 0 blue 255
                 click(dlg, 764);
                 scroll(dlg, 769, ScrollAction::Bottom);
                 press_enter(dlg);
             });
         }},
        {drawing_done,
         [&] {
             with_editor([&](HWND dlg) { // back to 256
                 click(dlg, 763);
                 // A click on a mode button loads that mode's committed palette into the working
                 // copy, so Palettepal now shows what the earlier OK stored.
                 kept256 = Palettepal->palPalEntry[0];
                 click(dlg, 764);
                 kept16 = Palettepal->palPalEntry[0];
                 click(dlg, 763);
                 press_enter(dlg);
             });
             mode = color_flag;
         }},
    });
    // Hex 27 is 39: only red was raised, and green and blue kept their old value. In the 16-colour
    // entry only blue is not zero.
    EXPECT_EQ(rgb(kept256), 0xFF2727u);
    EXPECT_EQ(rgb(kept16), 0x0000FFu);
    EXPECT_EQ(mode, 256);
}

TEST_F(Editor, CancelAfterEditsLeavesEverythingAsItWas) {
    std::vector<PALETTEENTRY> committed256, committed16, after256, after16;
    HPALETTE before{}, after{};
    short mode = 0, complete_after = -1;
    std::array<BYTE, 4> table0{};
    run_program({
        {drawing_done,
         [&] {
             committed256 = entries(Palette256, 256);
             committed16 = entries(Palette16, 16);
             before = hpalette;
             // Edits and swaps are made in both modes, with the switch between them, so Cancel is
             // tried with the other mode selected as well as with changed colours.
             with_editor([&](HWND dlg) {
                 scroll(dlg, 767, ScrollAction::Bottom);
                 click(dlg, 770);
                 click(dlg, 764);
                 scroll(dlg, 769, ScrollAction::PageDown);
                 click(dlg, 772);
                 press_escape(dlg);
             });
             after256 = entries(Palette256, 256);
             after16 = entries(Palette16, 16);
             after = hpalette;
             mode = color_flag;
             complete_after = complete;
             std::memcpy(table0.data(), &LPbmi->bmiColors[0], 4);
         }},
    });
    EXPECT_TRUE(same(after256, committed256));
    EXPECT_TRUE(same(after16, committed16));
    // The same handle as before shows that Cancel put no new palette object in place.
    EXPECT_EQ(after, before);
    EXPECT_EQ(mode, 256);
    EXPECT_EQ(complete_after, 1);
    EXPECT_EQ(table0, (std::array<BYTE, 4>{39, 39, 39, 0}));
}

TEST_F(Editor, FewerThan256PaletteEntriesWarnsAndSwitchesAnyway) {
    std::vector<BoxRecord> boxes;
    bool checked256 = false;
    std::string entry;
    // Set before run_program, so the program finds the small palette from its start. Sixteen
    // entries are enough for 16 colours but not for 256.
    set_device_cap(SIZEPALETTE, 16);
    run_program({
        {drawing_done,
         [&] {
             // Takes away boxes recorded earlier, so that the later count covers this dialog
             // alone.
             take_boxes();
             with_editor([&](HWND dlg) {
                 click(dlg, 764);
                 drag_thumb(dlg, 766, 9);
                 // The answer is queued before the click because the message box appears while the
                 // click is being handled.
                 queue_box_answer(IDOK);
                 click(dlg, 763);
                 checked256 = is_checked(dlg, 763);
                 entry = control_text(dlg, 751);
                 // Reaching 255 proves that the bar's range went back to that of 256 colours, and
                 // not just the button's mark.
                 scroll(dlg, 766, ScrollAction::Bottom);
                 EXPECT_EQ(field(dlg, 751), 255);
                 click(dlg, 764); // no message the other way
                 click(dlg, IDCANCEL);
             });
             boxes = take_boxes();
         }},
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "パレット数が足りません。");
    EXPECT_EQ(boxes[0].caption, "Quazel (EditColor)");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_EQ(boxes[0].owner, hwnd);
    EXPECT_TRUE(checked256);
    // The bar stood at entry 9 before the switch, so 0 shows that a mode change also returns to
    // the first entry.
    EXPECT_EQ(entry, "0");
}

TEST_F(Editor, FixedPaletteDisplayAsksFirst) {
    std::vector<BoxRecord> boxes;
    int opened = 0;
    short mode = 0;
    BYTE red = 0;
    // Without the RC_PALETTE bit the display counts as one with a fixed palette, and the program
    // works at 16 colours. That is why the committed red is read from Palette16 below.
    set_device_cap(RASTERCAPS, 0);
    run_program({
        {drawing_done,
         [&] {
             take_boxes();
             // The handler is registered once for two commands, which with_editor cannot do: the
             // first command is refused at the question and must leave `opened` at 0, and the
             // second opens the dialog.
             on_dialog("ZQEDITCOLOR", [&](HWND dlg) {
                 ++opened;
                 scroll(dlg, 767, ScrollAction::Bottom);
                 press_enter(dlg);
             });
             queue_box_answer(IDCANCEL);
             SendMessage(hwnd, WM_COMMAND, 124, 0);
             EXPECT_EQ(opened, 0);
             queue_box_answer(IDOK);
             SendMessage(hwnd, WM_COMMAND, 124, 0);
             boxes = take_boxes();
             mode = color_flag;
             red = Palette16->palPalEntry[0].peRed;
         }},
    });
    ASSERT_EQ(boxes.size(), 2u);
    for (const BoxRecord &b : boxes) {
        EXPECT_EQ(b.text,
                  "固定パレット機です。\n論理パレットは変更できますが、\n表示色は変わりません。");
        EXPECT_EQ(b.caption, "Quazel (EditColor)");
        EXPECT_EQ(b.style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(b.owner, hwnd);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(mode, 16);
    EXPECT_EQ(red, 255);
}

// A top-level window of the test's own that hears every palette change.
std::vector<WPARAM> &palette_news() {
    // The list outlives each window and test, so a test has to clear it before the stretch it
    // wants to look at.
    static std::vector<WPARAM> news;
    return news;
}
LRESULT spy_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // With WM_PALETTECHANGED, wParam is the window that realised its palette, so the list records
    // who caused each change.
    if (msg == WM_PALETTECHANGED) palette_news().push_back(wParam);
    return DefWindowProc(h, msg, wParam, lParam);
}
HWND make_spy() {
    // The class stays registered for the whole process, and registering the same name again would
    // fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = spy_proc;
        wc.hInstance = program_instance();
        wc.lpszClassName = "PALSPY";
        RegisterClass(&wc);
        registered = true;
    }
    // It has no parent because the notice goes to top-level windows, and without WS_VISIBLE it
    // never covers the program's picture.
    return CreateWindow("PALSPY", "spy", WS_OVERLAPPED, 0, 0, 10, 10, HWND(), HMENU(),
                        program_instance(), nullptr);
}

bool realized_by(WPARAM who) {
    for (WPARAM w : palette_news())
        if (w == who) return true;
    return false;
}

TEST_F(Editor, MainWindowLeavesTheStripsPaletteAlone) {
    // Each flag starts at the value that would fail, so a handler that never runs cannot pass.
    bool strip_told = false, main_realised_during_strip = true, main_realised_later = false;
    run_program({
        {drawing_done,
         [&] {
             HWND spy = make_spy();
             with_editor([&](HWND dlg) {
                 // Messages still waiting are handled first, so that palette changes left from
                 // opening the dialog are not taken for the strip's.
                 run_pending();
                 // The strip's colours then differ from the picture's.
                 scroll(dlg, 767, ScrollAction::Bottom);
                 palette_news().clear();
                 click(dlg, 762);
                 strip_told = realized_by(GetDlgItem(dlg, 765).v);
                 // If the main window answered the strip's notice by realising its own palette,
                 // its handle would be in the list too and the strip could lose its colours.
                 main_realised_during_strip = realized_by(hwnd.v);
                 // The same notice after the strip is done makes the main window realise
                 // its own palette again.
                 palette_news().clear();
                 SendMessage(hwnd, WM_PALETTECHANGED, GetDlgItem(dlg, 765).v, 0);
                 main_realised_later = realized_by(hwnd.v);
                 click(dlg, IDCANCEL);
             });
             DestroyWindow(spy);
         }},
    });
    EXPECT_TRUE(strip_told);
    EXPECT_FALSE(main_realised_during_strip);
    EXPECT_TRUE(main_realised_later);
    EXPECT_EQ(pal_flag, 0);
}

TEST_F(Editor, AFailedPaletteObjectKeepsTheOldPaletteInForce) {
    // Runs the whole program twice, since a failed OK has more to undo when the mode was changed
    // as well.
    for (bool switch_mode : {false, true}) {
        SCOPED_TRACE(switch_mode ? "mode switched" : "same mode");
        std::vector<BoxRecord> boxes;
        HPALETTE before{}, after{};
        short mode = 0, complete_after = -1;
        WORD bits = 0;
        BYTE red = 0;
        bool kept256 = false, kept16 = false;
        run_program({
            {drawing_done,
             [&] {
                 take_boxes();
                 before = hpalette;
                 const std::vector<PALETTEENTRY> old256 = entries(Palette256, 256),
                                                 old16 = entries(Palette16, 16);
                 with_editor([&](HWND dlg) {
                     // The switch must come before the edit, because choosing a mode reloads the
                     // working copy and would discard the red.
                     if (switch_mode) click(dlg, 764);
                     // Entry 0's red to 255, which is neither mode's default.
                     scroll(dlg, 767, ScrollAction::Bottom);
                     // A record the palette object cannot be made from.
                     (switch_mode ? Palette16 : Palette256)->palVersion = 0;
                     queue_box_answer(IDOK);
                     press_enter(dlg);
                 });
                 // Both records get the valid version back once the failure has happened, so the
                 // rest of the run can make palettes again. The comparisons below look at entries
                 // and do not cover this field.
                 Palette16->palVersion = Palette256->palVersion = 0x300;
                 boxes = take_boxes();
                 after = hpalette;
                 mode = color_flag;
                 complete_after = complete;
                 bits = LPbmi->bmiHeader.biBitCount;
                 red = Palette256->palPalEntry[0].peRed;
                 kept256 = same(entries(Palette256, 256), old256);
                 kept16 = same(entries(Palette16, 16), old16);
             }},
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Quazel");
        EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_EQ(after, before);
        // In the switched case a half-done commit would show as mode 16 or 4 bits here, so both
        // must still be those of the old picture.
        EXPECT_EQ(mode, 256);
        EXPECT_EQ(complete_after, 1);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(red, 39);
        EXPECT_TRUE(kept256) << "the committed 256-colour palette keeps no edit";
        EXPECT_TRUE(kept16) << "the committed 16-colour palette keeps no edit";
    }
}

} // namespace

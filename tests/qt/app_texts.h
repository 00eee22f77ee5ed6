// The texts a session shows, for the tests of each language: the program is run through
// its boxes (the title and quit questions, the Size questions and refusal, a palette file
// refused) and every dialog, and what the user reads is collected.
#pragma once

#include <QString>
#include <map>

#include "app_support.h"
#include "core/zq11id.h"
#include "support/drawing_files.h"

struct SessionTexts {
    std::vector<quazel_test::BoxRecord> boxes;               // as the program gave them
    std::vector<std::string> shown;                          // each box's text as shown
    std::string quit_question;                               // read off the real box
    std::map<std::string, std::vector<std::string>> dialogs; // template → its shown texts
};

// Sets the session's language before the test main makes the application.
inline bool session_language(const char *locale) {
    return qputenv("LC_ALL", locale) && qputenv("LANG", locale);
}

// Kana, CJK ideographs, full-width forms and the ideographic space.
inline bool has_japanese(const std::string &utf8) {
    for (const QChar c : QString::fromStdString(utf8))
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    return false;
}

// Runs in a scratch folder (the refused palette file is written there).
inline SessionTexts collect_session_texts() {
    using namespace quazel_test;
    SessionTexts s;
    write_bytes("bad.lp", Bytes{1, 2, 3});
    const auto dialog = [&s](const char *name, int command) {
        on_dialog(name, [&s, name](HWND dlg) {
            s.dialogs[name] = dialog_shown_texts(dlg);
            EndDialog(dlg, 0);
        });
        SendMessage(hwnd, WM_COMMAND, command, 0);
    };
    const auto sizes = [](HWND dlg, const char *dx, const char *dy, const char *cx,
                          const char *cy) {
        type_text(dlg, 194, dx);
        type_text(dlg, 195, dy);
        type_text(dlg, 196, cx);
        type_text(dlg, 197, cy);
        press_enter(dlg);
    };
    run_program({
        {drawing_done,
         [&] {
             when_box_active([&] {
                 s.quit_question = box_text();
                 box_press(IDNO);
             });
             SendMessage(hwnd, WM_CLOSE, 0, 0);
             on_dialog("ZQSIZE", [&](HWND dlg) {
                 queue_box_answer(IDNO);
                 sizes(dlg, "100", "100", "200", "200");
                 queue_box_answer(IDNO);
                 sizes(dlg, "300", "300", "200", "200");
                 queue_box_answer(IDOK);
                 sizes(dlg, "0", "100", "200", "200");
                 EndDialog(dlg, 0);
             });
             SendMessage(hwnd, WM_COMMAND, IDM_SIZE, 0);
             on_dialog("ZQCOLOR", [&](HWND dlg) {
                 queue_box_answer(IDOK);
                 type_text(dlg, 301, "bad.lp");
                 click(dlg, IDC_PALLOAD);
                 s.dialogs["ZQCOLOR"] = dialog_shown_texts(dlg);
                 EndDialog(dlg, 0);
             });
             SendMessage(hwnd, WM_COMMAND, IDM_CHANGEPALETTE, 0);
             dialog("ZQCONDITION", IDM_CONDITION);
             dialog("ZQSIZE", IDM_SIZE);
             dialog("ZQNDP", IDM_NDP);
             dialog("ZQABOUT", IDM_ABOUT);
             dialog("ZQEDITCOLOR", IDM_EDITPALETTE);
             dialog("ZQLOAD", IDM_LOAD);
             dialog("ZQSAVE", IDM_SAVEAS);
             s.boxes = take_boxes();
         }},
    });
    for (const BoxRecord &b : s.boxes)
        s.shown.push_back(shown_text_of(b.text));
    return s;
}

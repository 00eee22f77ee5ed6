// An English session: every box and dialog reads in English, while the program keeps its
// own texts (the help, which has both languages, aside).
#include "app_texts.h"

namespace {

const bool english = session_language("en_US.UTF-8");

class EnglishSession : public ScratchDir {};

TEST_F(EnglishSession, NoBoxOrDialogShowsJapanese) {
    ASSERT_TRUE(english);
    const SessionTexts s = collect_session_texts();
    // The title and quit questions, the Size questions and refusal, the palette file refused.
    ASSERT_EQ(s.boxes.size(), 6u);
    for (std::size_t i = 0; i < s.boxes.size(); ++i) {
        EXPECT_FALSE(has_japanese(s.shown[i])) << s.shown[i];
        EXPECT_NE(s.shown[i], "");
    }
    EXPECT_EQ(s.shown[0], "CPU 80486\nFloating-point arithmetic\nPalette supported\n"
                          "Palette colors = 256\n\nIs this all right?");
    EXPECT_EQ(s.shown[2], "Set the display area and the computation area to different sizes?");
    EXPECT_EQ(s.shown[5], "Wrong palette file format. bad.lp");
    EXPECT_EQ(s.quit_question, "Do you want to quit?");
    ASSERT_EQ(s.dialogs.size(), 8u);
    for (const auto &[name, texts] : s.dialogs)
        for (const std::string &t : texts)
            EXPECT_FALSE(has_japanese(t)) << name << ": " << t;
    // What the program gave is its own text, as ever.
    EXPECT_EQ(s.boxes[2].text, "表示エリアと計算エリアを違う値に設定しますか？");
    EXPECT_EQ(s.boxes[5].text, "パレット・ファイルの書式が違います。bad.lp");
}

} // namespace

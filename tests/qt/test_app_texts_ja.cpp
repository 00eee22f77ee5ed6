// A Japanese session: the program's texts as they stand, and the messages it added in
// English in Japanese.
#include <algorithm>

#include "app_texts.h"

namespace {

const bool japanese = session_language("ja_JP.UTF-8");

class JapaneseSession : public ScratchDir {};

bool shows(const std::vector<std::string> &texts, const std::string &t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST_F(JapaneseSession, TheProgramsTextsStandAndItsAddedMessagesAreJapanese) {
    ASSERT_TRUE(japanese);
    const SessionTexts s = collect_session_texts();
    ASSERT_EQ(s.boxes.size(), 6u);
    for (std::size_t i = 0; i < s.boxes.size(); ++i) {
        if (s.boxes[i].text == "Width and height must be 1 to 8192.")
            EXPECT_EQ(s.shown[i], "幅と高さは 1 から 8192 までです。");
        else
            EXPECT_EQ(s.shown[i], s.boxes[i].text);
    }
    EXPECT_EQ(s.shown[0], "CPU 80486\n浮動小数点演算で実行可\nパレット　サポート\n"
                          "パレット色数 = 256\n\nよろしいですか？");
    EXPECT_EQ(s.quit_question, "終了しますか ?");
    ASSERT_EQ(s.dialogs.size(), 8u);
    EXPECT_TRUE(shows(s.dialogs.at("ZQABOUT"), "システム構成"));
    EXPECT_TRUE(shows(s.dialogs.at("ZQSIZE"), "表示サイズ＝計算サイズ"));
    EXPECT_TRUE(shows(s.dialogs.at("ZQSIZE"), "計算サイズ"));
    EXPECT_TRUE(shows(s.dialogs.at("ZQEDITCOLOR"), "　　　同じ条件で再計算を始めます。"));
    EXPECT_TRUE(shows(s.dialogs.at("ZQCOLOR"), "現在の色数:"));
    EXPECT_TRUE(shows(s.dialogs.at("ZQCONDITION"), "←計算回数に注意！！"));
}

// The Condition dialog's own message, made from a format with the field's name.
TEST_F(JapaneseSession, AFormattedMessageIsShownThroughItsFormatsTranslation) {
    ASSERT_TRUE(japanese);
    char text[80];
    wsprintf_bounded(text, sizeof text, "%s is too large. Please enter a smaller number.", "W");
    EXPECT_EQ(quazel_test::shown_text_of(text),
              "W が大きすぎます。もっと小さい数を入れてください。");
    wsprintf_bounded(text, sizeof text, "Invalid BMP file %s", "a%sb.bmp");
    EXPECT_EQ(quazel_test::shown_text_of(text), "BMP ファイルが正しくありません。a%sb.bmp");
    // A text that only looks like one made from a format stays as it is.
    EXPECT_EQ(quazel_test::shown_text_of("Invalid BMP file x.bmp"), "Invalid BMP file x.bmp");
}

} // namespace

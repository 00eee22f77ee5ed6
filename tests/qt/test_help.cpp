// WinHelp: the viewer opens on the bundled document at the place each command names, and
// quit closes it.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTextBrowser>

#include "platform/classic_user.h"
#include "platform/qt/help.h"
#include "platform/testapi.h"

namespace {

class HelpViewer : public ::testing::Test {
  protected:
    // The viewer outlives the WinHelp call that opened it, so it is closed here to give the next
    // test one without place or history. After a test that has already quit, this does nothing.
    void TearDown() override { WinHelp(HWND(), "ZQHELP.HLP", HELP_QUIT, 0); }
};

// A command with its data, and the anchor in the document where the viewer must then stand.
struct Place {
    UINT command;
    DWORD data;
    const char *anchor;
};

TEST_F(HelpViewer, EachCommandOpensItsPlaceAndQuitCloses) {
    const Place places[] = {
        {HELP_CONTEXT, 1, "file"},
        {HELP_CONTEXT, 2, "operation"},
        {HELP_INDEX, 0, "index"},
        {HELP_HELPONHELP, 0, "usinghelp"},
    };
    // The viewer stays open between rounds, so every round after the first also checks a move from
    // the place before.
    for (const Place &p : places) {
        ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", p.command, p.data)) << p.anchor;
        // help_view() is asked again after each command, because v holds the state at the time of
        // the call.
        const quazel_test::HelpView v = quazel_test::help_view();
        EXPECT_TRUE(v.shown) << p.anchor;
        EXPECT_EQ(v.place, p.anchor);
        // The document must hold the place, or the viewer would show its top instead.
        EXPECT_NE(std::find(v.anchors.begin(), v.anchors.end(), p.anchor), v.anchors.end())
            << p.anchor;
        EXPECT_FALSE(v.title.empty());
    }
    EXPECT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(quazel_test::help_view().shown);
}

TEST_F(HelpViewer, OneViewerServesEveryCommand) {
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_INDEX, 0));
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_CONTEXT, 2));
    EXPECT_EQ(quazel_test::help_view().place, "operation");
    EXPECT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_QUIT, 0));
    // A single quit is enough after two commands, which shows that the second did not open another
    // viewer.
    EXPECT_FALSE(quazel_test::help_view().shown);
    // Quit with no viewer open is harmless.
    EXPECT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_QUIT, 0));
}

TEST_F(HelpViewer, ClosingTheViewerWindowEndsItLikeQuit) {
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_INDEX, 0));
    // An ASSERT, because the next line calls through the window pointer.
    ASSERT_TRUE(plat::qt::help_viewer());
    plat::qt::help_window()->close(); // the window's close box
    // Closing may finish only when events are handled, so the test runs them until the viewer has
    // gone. The command after it must then open a new one.
    EXPECT_TRUE(quazel_test::run_until([] { return !plat::qt::help_viewer(); }));
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_CONTEXT, 1));
    const quazel_test::HelpView v = quazel_test::help_view();
    EXPECT_TRUE(v.shown);
    EXPECT_EQ(v.place, "file");
}

TEST_F(HelpViewer, LinksMoveWithinTheViewerAndContentsAndBackLeadAround) {
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_INDEX, 0));
    quazel_test::HelpView v = quazel_test::help_view();
    EXPECT_TRUE(v.icon); // the program's
    // A newly opened viewer has no history; the link below adds the first step that Back can undo.
    EXPECT_FALSE(v.can_go_back);
    ASSERT_TRUE(quazel_test::help_click_link("#operation"));
    EXPECT_TRUE(
        quazel_test::run_until([] { return quazel_test::help_view().place == "operation"; }));
    EXPECT_TRUE(quazel_test::help_view().can_go_back);
    ASSERT_TRUE(quazel_test::help_click_button("Back"));
    EXPECT_TRUE(quazel_test::run_until([] { return quazel_test::help_view().place == "index"; }));
    // Back has already led to "index", so the viewer is moved to "file" first; otherwise Contents
    // would pass without doing anything.
    ASSERT_TRUE(WinHelp(HWND(), "ZQHELP.HLP", HELP_CONTEXT, 1));
    ASSERT_TRUE(quazel_test::help_click_button("Contents"));
    EXPECT_TRUE(quazel_test::run_until([] { return quazel_test::help_view().place == "index"; }));
    EXPECT_TRUE(quazel_test::help_view().shown);
}

TEST_F(HelpViewer, TheFileIsFoundByItsNameAlone) {
    // Neither the directory nor the case of the letters counts: this still finds ZQHELP.HLP.
    EXPECT_TRUE(WinHelp(HWND(), "/some/where/zqhelp.hlp", HELP_CONTEXT, 1));
    EXPECT_EQ(quazel_test::help_view().place, "file");
}

TEST_F(HelpViewer, WhatHasNoPlaceOpensNothing) {
    // Contexts 1 and 2 have places; 3 and 0 are the values just outside them. Then come another
    // file, no file name and an unknown command.
    EXPECT_FALSE(WinHelp(HWND(), "ZQHELP.HLP", HELP_CONTEXT, 3));
    EXPECT_FALSE(WinHelp(HWND(), "ZQHELP.HLP", HELP_CONTEXT, 0));
    EXPECT_FALSE(WinHelp(HWND(), "OTHER.HLP", HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(HWND(), nullptr, HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(HWND(), "ZQHELP.HLP", 99, 0));
    // No viewer was open at the start, so this also shows that none of the refused calls opened
    // one.
    EXPECT_FALSE(quazel_test::help_view().shown);
}

} // namespace

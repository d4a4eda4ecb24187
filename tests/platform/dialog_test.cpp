/*
 * Tests dialogs on a machine without a display, where the clicked button comes from a queue of
 * answers that the test fills before it shows the dialog. The tests then run frames until the
 * click reaches the delegate. Splitting the labels and detecting a display are tested on their
 * own, without the fixture.
 */
#include <SDL.h>

#include "platform/desktop/NativeDialogs.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::DesktopFixture;
using platformtest::pumpUntil;
using platformtest::RecordingDelegate;

namespace {

TEST(ButtonLabels, CommaSeparatedLabelsInOrder) {
    EXPECT_EQ(splitButtonLabels("OK"), std::vector<std::string>{"OK"});
    EXPECT_EQ(splitButtonLabels("Cancel,Buy"), (std::vector<std::string>{"Cancel", "Buy"}));
    // An empty label keeps its place, so "b" still has index 2 and button indices match the text
    // as given.
    EXPECT_EQ(splitButtonLabels("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitButtonLabels(""), std::vector<std::string>{""});
}

TEST(NativeDialogsDisplay, DummyDriverCountsAsNoDisplay) {
    EXPECT_FALSE(NativeDialogs::displayAvailable());  // video not initialised
    // The hint has to be set before video starts, since SDL picks its driver then. The dummy
    // driver initialises without error but shows nothing to a user.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(NativeDialogs::displayAvailable());
    // Balances the initialisation, so video does not stay on for tests that run later in the
    // process.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

using DialogTest = DesktopFixture;

TEST_F(DialogTest, HeadlessClickOnTheSecondButtonIsReportedAsIndexOne) {
    DesktopPlatformSide& platform = make();
    RecordingDelegate d;
    platform.queueDialogAnswer(1);
    ZUNInterface::showDialog("_file_error", "Error", "The file could not be saved.", "Retry,OK",
                             &d);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onDialogButtonClick") == 1; }));
    auto click = d.of("onDialogButtonClick")[0];
    EXPECT_EQ(click.texts[0], "_file_error");
    EXPECT_EQ(click.numbers[0], 1);
    ASSERT_EQ(platform.dialogs().shownHeadless().size(), 1u);
    EXPECT_EQ(platform.dialogs().shownHeadless()[0].buttons,
              (std::vector<std::string>{"Retry", "OK"}));
}

TEST_F(DialogTest, MissingOrUnusableAnswersReportTheFirstButtonAndAreLogged) {
    DesktopPlatformSide& platform = make();
    RecordingDelegate d;
    // With two buttons the valid answers are 0 and 1, so -1 and 5 fall outside on either side.
    platform.queueDialogAnswer(-1);
    platform.queueDialogAnswer(5);  // past the last button
    for (int i = 0; i < 3; ++i)     // the third finds the queue empty
        ZUNInterface::showDialog("t", "Title", "Message", "A,B", &d);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onDialogButtonClick") == 3; }));
    for (const auto& click : d.of("onDialogButtonClick"))
        EXPECT_EQ(click.numbers[0], 0);
    int logged = 0;
    // The comparison yields 0 or 1, so this counts the matching lines.
    for (const std::string& line : logLines)
        logged += line.find("reported as button 0") != std::string::npos;
    EXPECT_EQ(logged, 3);
}

TEST_F(DialogTest, DialogWithoutDelegateIsShownAndItsClickIgnored) {
    DesktopPlatformSide& platform = make();
    ZUNInterface::showDialog("t", "Title", "Message", "OK", nullptr);
    // Without a delegate there is no callback to wait for, so frames run for a fixed short time
    // instead.
    platformtest::pumpFor(0.05);
    EXPECT_EQ(platform.dialogs().shownHeadless().size(), 1u);
}

}  // namespace

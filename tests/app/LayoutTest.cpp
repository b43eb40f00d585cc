/*
 * Checks how a screen size is turned into a layout mode, a centred rectangle and a scale. The
 * second test then maps design coordinates through that layout. InitLayoutFor leaves its results
 * in globals, so it must run before they or DesignPoint are used.
 */
#include "Layout.h"

#include <gtest/gtest.h>

TEST(InitLayout, ScreenSizesChooseTheDesign) {
    const struct {
        int w, h;
        int mode;
        TRect layout;
        // Layout width over 1280, or screen width over 1280 in mode 0: 800 / 1280 = 0.625.
        float scale;
    } cases[] = {
        {1024, 768, 1, Rect(0, 0, 1024, 768), 0.8f},
        {1366, 768, 1, Rect(171, 0, 1195, 768), 0.8f},
        {1280, 800, 1, Rect(128, 16, 1152, 784), 0.8f},
        {1280, 960, 4, Rect(0, 0, 1280, 960), 1.0f},
        {1280, 1024, 4, Rect(0, 32, 1280, 992), 1.0f},
        {1600, 1200, 4, Rect(160, 120, 1440, 1080), 1.0f},
        {1024, 1024, 1, Rect(0, 128, 1024, 896), 0.8f},
        {1024, 600, 0, TRect{}, 0.8f},
        {800, 600, 0, TRect{}, 0.625f},
        {1280, 720, 0, TRect{}, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InitLayoutFor(c.w, c.h), c.mode) << c.w << "x" << c.h;
        EXPECT_EQ(layoutMode, c.mode);
        EXPECT_EQ(layoutRect, c.layout) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(layoutScale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(vehicleStep, 2);
        if (c.mode != 0) {
            EXPECT_EQ(screenRect, Rect(0, 0, c.w, c.h));
            EXPECT_EQ(designRect, Rect(0, 0, designWidth, designHeight));
        } else {
            EXPECT_EQ(designWidth, c.w) << "mode 0 keeps the screen size";
            EXPECT_EQ(screenRect, TRect{});
        }
    }
}

TEST(InitLayout, DesignPointsArePlacedAndTruncated) {
    InitLayoutFor(1024, 768);
    // 397 * 0.8 = 317.6 must give 317, which tells truncation from rounding.
    EXPECT_EQ(DesignPoint(1170, 79), Point(936, 63));
    EXPECT_EQ(DesignPoint(1170, 397), Point(936, 317));
    EXPECT_STREQ(SizeSuffix(), "_s");
    EXPECT_STREQ(MiniMaxiSuffix(), "_mini");
    InitLayoutFor(1280, 1024);
    // At scale 1.0 only the centring offset counts: (1024 - 960) / 2 = 32, so y becomes 79 + 32 =
    // 111.
    EXPECT_EQ(DesignPoint(1170, 79), Point(1170, 111));
    EXPECT_EQ(DesignLength(640), 640);
    EXPECT_STREQ(SizeSuffix(), "_b");
    EXPECT_STREQ(MiniMaxiSuffix(), "_maxi");
}

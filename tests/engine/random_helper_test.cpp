/*
 * Checks that reseeding the shared generator repeats its sequence and that results keep to their
 * bounds, which are inclusive for integers and half-open for reals.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/RandomHelper.h"

using engine::RandomHelper;

namespace {

TEST(RandomHelperTest, SeedRepeatsTheSequence) {
    RandomHelper::seed(1234);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(RandomHelper::random_int(0, 1000));
    }
    RandomHelper::seed(1234);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(RandomHelper::random_int(0, 1000), first[i]);
    }
}

TEST(RandomHelperTest, ResultsStayInRange) {
    RandomHelper::seed(7);
    // These flags show that both ends can really be drawn; the range checks alone would pass for a
    // generator that never returned 3.
    bool sawMin = false;
    bool sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        int v = RandomHelper::random_int(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        sawMin = sawMin || v == -3;
        sawMax = sawMax || v == 3;
        float f = RandomHelper::random_real(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        double d = RandomHelper::random_real(5.0, 2.0);  // reversed bounds
        ASSERT_GE(d, 2.0);
        ASSERT_LT(d, 5.0);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
    EXPECT_EQ(RandomHelper::random_int(4, 4), 4);
    // Reversed integer bounds must still give at least the smaller one, 2.
    EXPECT_EQ(RandomHelper::random_int(9, 2) >= 2, true);
    // Equal bounds leave an empty half-open range, and the bound itself is returned.
    EXPECT_EQ(RandomHelper::random_real(1.5, 1.5), 1.5);
}

}  // namespace

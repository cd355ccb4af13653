// The main of every test program: GoogleTest with a runtime context per test.
#include "tests/support/RuntimeContextListener.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new svtest::RuntimeContextListener);
    return RUN_ALL_TESTS();
}

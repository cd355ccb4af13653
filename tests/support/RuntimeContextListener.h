#pragma once
// Gives every test a runtime context of its own: made as the test starts
// (before its fixture is built) and dropped as it ends (after the fixture is
// gone), so fonts, behaviour classes, tweens, the art memory account and the
// hooks never carry over from one test to the next. GoogleTest tells
// listeners nothing in the process a "threadsafe" death test starts, so a
// death test's statement that needs a context makes its own.
#include "rt/core/RuntimeContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace svtest {

class RuntimeContextListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { context_ = std::make_unique<rt::RuntimeContext>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { context_.reset(); }

private:
    std::unique_ptr<rt::RuntimeContext> context_;
};

} // namespace svtest

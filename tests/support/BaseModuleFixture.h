// A test fixture that starts the engine from the shared core with the real
// math kernel and loads the base module, so that each test starts with the
// base identifiers and classes registered. The module is unloaded before the
// engine stops.
#ifndef OVX_TESTS_BASEMODULEFIXTURE_H
#define OVX_TESTS_BASEMODULEFIXTURE_H

#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>

namespace ovxtest {

class BaseModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
        started = true;
        ASSERT_EQ(DELoadModule(u"base", nullptr, nullptr), 1);
        loaded = true;
    }
    void TearDown() override {
        if (loaded) DEUnloadModule(u"base");
        if (started) DETerminate();
    }

private:
    bool started = false;
    bool loaded = false;
};

}  // namespace ovxtest

#endif

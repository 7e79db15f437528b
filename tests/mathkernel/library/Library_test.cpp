#include "library/Object.h"

#include <gtest/gtest.h>

MK_API int MKGetLibraryVersion();

TEST(KernelLibrary, AnswersItsVersion) {
    EXPECT_EQ(MKGetLibraryVersion(), 318);
}

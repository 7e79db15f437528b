// Animation settings: defaults, units, state words shared with the root.
#include <ovxbase/DEAnimationData.h>

#include <clocale>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"
#include "WideText.h"

namespace animation_data_test {

using namespace ovxtest;

namespace {

// Each test works on one animation data object owned by a fresh fake document.
class AnimationData : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        // The class has to be registered before an object of it can be created. A failed ASSERT in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(FakeDocument::registerClass());
        root = FakeDocument::create();
        data = DECreateObject(DE_ID_ANIMATION_DATA, root, nullptr);
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        // The root is still null when SetUp stopped early. Only the root is destroyed here,
        // because data was created with it as owner.
        if (root != nullptr) DEDestroyObject(root);
        BaseModuleTest::TearDown();
    }
    DEAnimationDataInfo record() {
        // Zeroed first, so a message that fills in nothing gives zeros instead of random values.
        DEAnimationDataInfo info{};
        EXPECT_EQ(DEProcessMessage(data, DE_ID_GET_ANIMATION_DATA, &info), 1);
        return info;
    }
    bool defined() { return DEGetObjectStateBits(data, DE_STATE_DEFINED) != 0; }

    sDEObject* root = nullptr;
    sDEObject* data = nullptr;
};

TEST_F(AnimationData, ANewOneWritesItsDefaults) {
    EXPECT_TRUE(record().restart);
    EXPECT_TRUE(defined());
    // Collects the elements the object writes, so the defaults are checked as saved text and not
    // only as a record.
    WrittenElements written(data);
    EXPECT_EQ(u8(written.text(DE_ID_REVERSE)), "no");
    EXPECT_EQ(u8(written.text(DE_ID_SPEED_UNIT)), "cm/s");
    EXPECT_EQ(u8(written.text(DE_ID_SPEED)), "0.00000000");
    EXPECT_EQ(u8(written.text(DE_ID_STATE)), "not_animated");
}

TEST_F(AnimationData, ReadsItsElementsWhateverTheLocale) {
    // The locale may not be installed; setlocale then returns null and changes nothing, and the
    // test goes on in the current locale. Where it exists, "2.5" must still be read and written
    // with a point.
    const char* locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(parseElement(data, DE_ID_SPEED, u"2.5"), 1);
    EXPECT_EQ(parseElement(data, DE_ID_REVERSE, u"yes"), 1);
    EXPECT_EQ(parseElement(data, DE_ID_STATE, u"animated"), 1);
    // Units are read regardless of case but written in one spelling: RPM comes back as rpm, which
    // is unit 1 in the record.
    EXPECT_EQ(parseElement(data, DE_ID_SPEED_UNIT, u"RPM"), 1);
    const DEAnimationDataInfo info = record();
    EXPECT_DOUBLE_EQ(info.speed, 2.5);
    EXPECT_TRUE(info.reverse);
    EXPECT_TRUE(info.animated);
    EXPECT_EQ(info.speedUnit, 1);
    WrittenElements written(data);
    EXPECT_EQ(u8(written.text(DE_ID_SPEED)), "2.50000000");
    EXPECT_EQ(u8(written.text(DE_ID_SPEED_UNIT)), "rpm");
    if (locale != nullptr) std::setlocale(LC_ALL, "C");
    // A speed that is no number is accepted with answer 1 and replaces the earlier 2.5 by 0.
    EXPECT_EQ(parseElement(data, DE_ID_SPEED, u"fast"), 1);
    EXPECT_EQ(record().speed, 0.0);
}

TEST_F(AnimationData, AnUnknownUnitLeavesItUndefinedAndUnsaved) {
    // A valid unit goes in first, so the later check of speedUnit shows that the failed read left
    // the old value in place.
    EXPECT_EQ(parseElement(data, DE_ID_SPEED_UNIT, u"rpm"), 1);
    EXPECT_EQ(parseElement(data, DE_ID_SPEED_UNIT, u"knots"), 1);
    EXPECT_FALSE(defined());
    EXPECT_EQ(record().speedUnit, 1);
    WrittenElements written(data);
    // While the object is undefined it writes neither its unit nor its speed, although the record
    // still holds both.
    EXPECT_EQ(written.count(DE_ID_SPEED_UNIT), 0);
    EXPECT_EQ(written.count(DE_ID_SPEED), 0);
}

TEST_F(AnimationData, TheRootsStateWordsPassToTheRoot) {
    EXPECT_EQ(parseElement(data, DE_ID_STATE, u"animated"), 1);
    // The word locked sets a state bit of the object instead of a field in the record. Reading it
    // as a second state element doesn't clear animated, and both words are later saved in one
    // element, joined by a bar.
    EXPECT_EQ(parseElement(data, DE_ID_STATE, u"locked"), 1);
    EXPECT_TRUE(record().animated);
    EXPECT_NE(DEGetObjectStateBits(data, DE_STATE_LOCKED), 0);
    WrittenElements written(data);
    EXPECT_EQ(u8(written.text(DE_ID_STATE)), "locked|animated");
}

TEST_F(AnimationData, SetKeepsTheRecordAndCopiesTakeIt) {
    DEAnimationDataInfo info{true, 3.0, 1, true, 1234.0, false};
    EXPECT_EQ(DEProcessMessage(data, DE_ID_SET_ANIMATION_DATA, &info), 1);
    // A new object starts with restart set, so false here proves that the whole record was stored.
    EXPECT_FALSE(record().restart);
    EXPECT_EQ(record().lastStepTime, 1234.0);
    sDEObject* copy = DECreateObject(DE_ID_ANIMATION_DATA, root, nullptr);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, data), 0);
    DEAnimationDataInfo copied{};
    DEProcessMessage(copy, DE_ID_GET_ANIMATION_DATA, &copied);
    EXPECT_EQ(copied.speed, 3.0);
    EXPECT_EQ(copied.speedUnit, 1);
    EXPECT_TRUE(copied.animated);
}

TEST_F(AnimationData, AUnitOutOfRangeIsNotWritten) {
    DEAnimationDataInfo info = record();
    // The record accepts the value 7; it is noticed only on writing, which then answers -1 and
    // leaves the unit element out.
    info.speedUnit = 7;
    DEProcessMessage(data, DE_ID_SET_ANIMATION_DATA, &info);
    int answer = 0;
    WrittenElements written(data, &answer);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(written.count(DE_ID_SPEED_UNIT), 0);
}

}  // namespace

}  // namespace animation_data_test

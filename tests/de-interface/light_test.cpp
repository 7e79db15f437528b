// Lights: their four tuples in the document file, read strictly, and their
// values as the 3D views take them.
#include <gtest/gtest.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DELights.h>

#include <cstring>

#include "BaseObjects.h"
#include "CommaLocale.h"
#include "InterfaceFixture.h"

namespace light_test {

namespace {

using ovxtest::parseElement;
using ovxtest::WrittenElements;

class LightTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        light = DECreateObject(DE_ID_LIGHT, nullptr, nullptr);
        ASSERT_NE(light, nullptr);
    }
    void TearDown() override {
        if (light != nullptr) DEDestroyObject(light);
        iftest::InterfaceTest::TearDown();
    }
    DELightValueInfo value() {
        DELightValueInfo v;
        std::memset(&v, 0x7f, sizeof v);
        EXPECT_EQ(DEProcessMessage(light, DE_ID_GET_LIGHT_VALUE, &v), 1);
        return v;
    }
    sDEObject* light = nullptr;
};

TEST_F(LightTest, ANewLightIsDarkAndUndefinedLightsWriteNothing) {
    const DELightValueInfo v = value();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.position[i], 0);
        EXPECT_EQ(v.ambient[i], 0);
        EXPECT_EQ(v.diffuse[i], 0);
        EXPECT_EQ(v.specular[i], 0);
    }
    ovxtest::setDefined(light, false);
    WrittenElements written(light);
    for (int id : {DE_ID_POSITION, DE_ID_DIFFUSE, DE_ID_SPECULAR, DE_ID_AMBIENT})
        EXPECT_EQ(written.count(id), 0);
}

TEST_F(LightTest, TuplesAreWrittenWithoutBlanksInTheirOrder) {
    const DELightValueInfo set{
        {0, 0, 1, 0}, {0.25f, 0.5f, 0.75f, 1}, {0.5f, 0.5f, 0.5f, 1}, {-2, 1e-3f, 3, 1}};
    ASSERT_EQ(DEProcessMessage(light, DE_ID_SET_LIGHT_VALUE, const_cast<DELightValueInfo*>(&set)), 1);
    ovxtest::setDefined(light);
    auto check = [&] {
        int answer = 0;
        WrittenElements written(light, &answer);
        EXPECT_GE(answer, 0);
        EXPECT_EQ(written.text(DE_ID_POSITION), u"(0,0,1,0)");
        EXPECT_EQ(written.text(DE_ID_AMBIENT), u"(0.25,0.5,0.75,1)");
        EXPECT_EQ(written.text(DE_ID_DIFFUSE), u"(0.5,0.5,0.5,1)");
        // The float 1e-3 widened to double is written exactly as it is.
        EXPECT_EQ(written.text(DE_ID_SPECULAR).substr(0, 5), u"(-2,0");
        std::vector<int> order;
        for (sDETreeRep* c = written.element->child; c != nullptr; c = c->next) order.push_back(c->elementId);
        ASSERT_GE(order.size(), 4u);
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4),
                  (std::vector<int>{DE_ID_POSITION, DE_ID_DIFFUSE, DE_ID_SPECULAR, DE_ID_AMBIENT}));
    };
    check();
    ovxtest::ScopedCommaLocale comma;
    check();
}

TEST_F(LightTest, ValuesComeBackAsTheyWereSetAndSurviveACopy) {
    const DELightValueInfo set{
        {1.5f, -2, 3.25f, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.7f, 0.6f, 0.5f, 1}, {1, 1, 1, 1}};
    ASSERT_EQ(DEProcessMessage(light, DE_ID_SET_LIGHT_VALUE, const_cast<DELightValueInfo*>(&set)), 1);
    DELightValueInfo got = value();
    EXPECT_EQ(std::memcmp(&got, &set, sizeof set), 0);

    sDEObject* copy = DECreateObject(DE_ID_LIGHT, nullptr, nullptr);
    ASSERT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, light), 0);
    DELightValueInfo copied;
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_GET_LIGHT_VALUE, &copied), 1);
    EXPECT_EQ(std::memcmp(&copied, &set, sizeof set), 0);
    DEDestroyObject(copy);

    EXPECT_EQ(DEProcessMessage(light, DE_ID_GET_LIGHT_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(light, DE_ID_SET_LIGHT_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(light, DE_ID_COPY_VALUE, nullptr), -1);
}

TEST_F(LightTest, TuplesAreReadStrictly) {
    ASSERT_EQ(parseElement(light, DE_ID_POSITION, u"(0,0,1,0)"), 1);
    EXPECT_EQ(value().position[2], 1);
    EXPECT_EQ(value().position[3], 0);
    ASSERT_EQ(parseElement(light, DE_ID_DIFFUSE, u"(0.5,0.25,1e-1,1)"), 1);
    EXPECT_EQ(value().diffuse[1], 0.25f);
    EXPECT_EQ(value().diffuse[2], 0.1f);

    const DEWChar* bad[] = {
        u"(0.5,0.5,0.5)",    // three numbers: the fourth is missing
        u"(1;2;3;4)",        // wrong delimiter
        u"[1,2,3,4]",        // wrong brackets
        u"(1,2,3,4",         // not closed
        u"(1,2,3,4,5)",      // a fifth number
        u"1,2,3,4",          // no opening parenthesis
        u" (1,2,3,4)",       // a blank before the parenthesis
        u"(1,2,3 ,4)",       // a blank before a comma
        u"(1,2,x,4)",        // not a number
        u"",                 // nothing
        u"(0,5,0,5,0,5,1)",  // comma decimals
    };
    for (const DEWChar* text : bad) {
        EXPECT_EQ(parseElement(light, DE_ID_DIFFUSE, text), 0)
            << std::string(text, text + std::char_traits<char16_t>::length(text));
        // A failed tuple leaves the group as it was.
        EXPECT_EQ(value().diffuse[0], 0.5f);
        EXPECT_EQ(value().diffuse[3], 1);
    }
    // A blank after a delimiter belongs to the number.
    EXPECT_EQ(parseElement(light, DE_ID_SPECULAR, u"( 1, 2, 3, 4)"), 1);
    EXPECT_EQ(value().specular[3], 4);

    // Under a comma-decimal locale the numbers still read with points.
    ovxtest::ScopedCommaLocale comma;
    EXPECT_EQ(parseElement(light, DE_ID_AMBIENT, u"(0.5,0.5,0.5,1)"), 1);
    EXPECT_EQ(value().ambient[0], 0.5f);
}

TEST_F(LightTest, ReadAfterWriteGivesTheSameValues) {
    const DELightValueInfo set{
        {0.1f, -0.2f, 0.3f, 0}, {0.3f, 0.3f, 0.3f, 1}, {1.0f / 3, 0.7f, 0.9f, 1}, {0.123456f, 7, 8, 9}};
    DEProcessMessage(light, DE_ID_SET_LIGHT_VALUE, const_cast<DELightValueInfo*>(&set));
    ovxtest::setDefined(light);
    WrittenElements written(light);
    sDEObject* read = DECreateObject(DE_ID_LIGHT, nullptr, nullptr);
    for (sDETreeRep* c = written.element->child; c != nullptr; c = c->next)
        if (c->elementId != DE_ID_OBJECT) DEProcessMessage(read, DE_ID_PARSE_VALUE_ELEMENT, c);
    DELightValueInfo got;
    ASSERT_EQ(DEProcessMessage(read, DE_ID_GET_LIGHT_VALUE, &got), 1);
    EXPECT_EQ(std::memcmp(&got, &set, sizeof set), 0);
    DEDestroyObject(read);
}

}  // namespace

}  // namespace light_test

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Storage/PositionsCodec.h"

namespace varonel {
namespace {

struct DecodeCase {
    const char* document;
    PositionsMap expected;
};

TEST(PositionsCodec, ReadsBothFormsWithoutCheckingFrames) {
    const float largest = std::numeric_limits<float>::max();
    const DecodeCase cases[] = {
        {"{}", {}},
        {R"({"a":[[0.1,0.2,0.3,0.4],[1,2,3,4]],"b":[]})", {{"a", {{0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4}}}, {"b", {}}}},
        // Older form: one frame per application.
        {R"({"a":[0.1,0.2,0.3,0.4],"b":[1,2,3,4]})", {{"a", {{0.1f, 0.2f, 0.3f, 0.4f}}}, {"b", {{1, 2, 3, 4}}}}},
        // An empty array is no frames in the current form and an empty frame in the older one.
        {R"({"a":[],"b":[1,2]})", {{"a", {{}}}, {"b", {{1, 2}}}}},
        {R"({"a":[[1,2,3],[1,2,3,4,5],[]]})", {{"a", {{1, 2, 3}, {1, 2, 3, 4, 5}, {}}}}},
        // Nearest 32-bit floats, the largest finite one included; underflow gives zero.
        {R"({"a":[[3.4028235e38,-3.4028235e38,1e-50,16777217,0.30000001]]})",
         {{"a", {{largest, -largest, 0.0f, 16777216.0f, 0.3f}}}}},
        {R"( { "with space" : [ [ 1 , 2 ] ] , "" : [ [ ] ] } )", {{"with space", {{1, 2}}}, {"", {{}}}}},
        // A repeated member replaces the earlier one, whatever form that was in.
        {R"({"a":[1,2],"a":[[3]]})", {{"a", {{3}}}}},
    };
    for (const DecodeCase& decodeCase : cases) {
        EXPECT_EQ(PositionsCodec::decode(decodeCase.document), decodeCase.expected) << decodeCase.document;
    }
}

TEST(PositionsCodec, FailsWhatFitsNeitherForm) {
    const char* documents[] = {
        "",
        "not json",
        "[]",
        R"("text")",
        "null",
        R"({"a":[[1,2]],"b":[1,2]})",  // one member in each form
        R"({"a":[[1],2]})",
        R"({"a":[1,[2]]})",
        R"({"a":[[null]]})",
        R"({"a":[["0.5"]]})",
        R"({"a":[true]})",
        R"({"a":null})",
        R"({"a":{}})",
        R"({"a":[[[1]]]})",
        R"({"a":[[1e39]]})",  // beyond the 32-bit range
        R"({"a":[-3.5e38]})",
        R"({"a":[[1e400]]})",  // beyond even the 64-bit range
        R"({"a":[[1,2]]})"
        "x",
        R"({"a":[[1,2]])",
        "{\"a\xff\":[[1]]}",  // not UTF-8
    };
    for (const char* document : documents) {
        try {
            PositionsCodec::decode(document);
            ADD_FAILURE() << "decoded: " << document;
        } catch (const PositionsCodec::CodecError& error) {
            EXPECT_EQ(error.kind(), PositionsCodec::CodecError::unrecognizedFormat) << document;
        }
    }
}

}  // namespace
}  // namespace varonel

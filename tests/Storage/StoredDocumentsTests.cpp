/*
 * Tests that StoredDocuments writes its three JSON documents in compact form and reads them back
 * unchanged. The documents are a positions map (bundle ID to frames of floats), a window order
 * (list of strings) and a stacking order (list of ZSlot bundle ID and slot pairs). Positions are
 * read back through PositionsCodec::decode, so the writer's output is held to that decoder's
 * format. Writers throw WriteError on values JSON cannot hold. Readers return nullopt for any
 * document that is not exactly the expected shape.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Storage/PositionsCodec.h"
#include "Storage/StoredDocuments.h"

namespace varonel {
namespace {

using Limits = std::numeric_limits<float>;

// The frames mix extremes, the smallest normal and denormal floats, negative zero, an empty frame
// and a bundle with no frames, and the last key needs JSON escaping.
TEST(StoredDocuments, PositionsReadBackAsTheSameFloatsInShortestCompactForm) {
    const PositionsMap positions{
        {"com.example.edge",
         {{0.1f, 1.0f / 3.0f, Limits::max(), -Limits::max()},
          {Limits::min(), Limits::denorm_min(), -0.0f, 123456792.0f},
          {1e-7f, 1e20f, 0.0f},
          {}}},
        {"com.example.none", {}},
        {"quote\" back\\slash \u00e9 \n", {{0.5f}}},
    };
    const PositionsMap decoded = PositionsCodec::decode(StoredDocuments::writePositions(positions));
    ASSERT_EQ(decoded.size(), positions.size());
    for (const auto& [bundleID, frames] : positions) {
        ASSERT_EQ(decoded.at(bundleID).size(), frames.size()) << bundleID;
        for (std::size_t frame = 0; frame < frames.size(); ++frame) {
            ASSERT_EQ(decoded.at(bundleID)[frame].size(), frames[frame].size());
            for (std::size_t index = 0; index < frames[frame].size(); ++index) {
                // Comparing bit patterns rather than values means -0.0f must come back as -0.0f,
                // not 0.0f, and every float must come back exactly.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(decoded.at(bundleID)[frame][index]),
                          std::bit_cast<std::uint32_t>(frames[frame][index]))
                    << bundleID << " frame " << frame << " number " << index;
            }
        }
    }

    // Compact means no whitespace, 1.0f as 1, and 2/3 as the shortest digits that read back as the
    // same float; empty frames and frameless bundles both write as [].
    EXPECT_EQ(StoredDocuments::writePositions({{"a", {{0.1f, 0.25f, 1.0f, 2.0f / 3.0f}, {}}}, {"b", {}}}),
              R"({"a":[[0.1,0.25,1,0.6666667],[]],"b":[]})");
    EXPECT_EQ(StoredDocuments::writePositions({}), "{}");
}

TEST(StoredDocuments, ValuesWithoutJsonFormFailTheWrite) {
    // JSON has no literal for NaN or the infinities, so each must throw rather than write
    // something unreadable.
    for (const float bad : {Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity()}) {
        EXPECT_THROW(StoredDocuments::writePositions({{"a", {{0.5f, bad}}}}), StoredDocuments::WriteError);
    }
    // The byte 0xFF never occurs in UTF-8, so a name containing it cannot be a JSON string; all
    // three writers reject it.
    const std::string notUtf8 = "com.example.\xff";
    EXPECT_THROW(StoredDocuments::writePositions({{notUtf8, {}}}), StoredDocuments::WriteError);
    EXPECT_THROW(StoredDocuments::writeWindowOrder({notUtf8}), StoredDocuments::WriteError);
    EXPECT_THROW(StoredDocuments::writeZOrder({ZSlot{notUtf8, 0}}), StoredDocuments::WriteError);
}

TEST(StoredDocuments, ListsRoundTripInCompactForm) {
    const std::vector<std::string> windowOrder{"com.example.back", "quote\"", "com.example.front"};
    EXPECT_EQ(StoredDocuments::readWindowOrder(StoredDocuments::writeWindowOrder(windowOrder)), windowOrder);
    EXPECT_EQ(StoredDocuments::writeWindowOrder({"a", "b"}), R"(["a","b"])");
    EXPECT_EQ(StoredDocuments::writeWindowOrder({}), "[]");

    // A repeated bundle ID and INT64_MAX must both survive the round trip in order.
    const std::vector<ZSlot> zOrder{{"com.example.a", 0}, {"com.example.b", 7}, {"com.example.a", INT64_MAX}};
    EXPECT_EQ(StoredDocuments::readZOrder(StoredDocuments::writeZOrder(zOrder)), zOrder);
    EXPECT_EQ(StoredDocuments::writeZOrder({{"a", 2}}), R"([{"bundleID":"a","slot":2}])");
    EXPECT_EQ(StoredDocuments::writeZOrder({}), "[]");
}

TEST(StoredDocuments, UnreadableWindowOrderIsNothing) {
    EXPECT_EQ(StoredDocuments::readWindowOrder("[]"), std::vector<std::string>{});
    // One wrong element (a number or null) rejects the whole list rather than being skipped; only
    // [] reads as an empty list.
    for (const char* document : {"", "not json", R"(["a",1,"b"])", R"({"a":"b"})", R"("a")", R"(["a",null])"}) {
        EXPECT_EQ(StoredDocuments::readWindowOrder(document), std::nullopt) << document;
    }
}

TEST(StoredDocuments, StackingOrderEntriesNeedBothMembersWithTheirTypes) {
    // Member order does not matter, unknown members are ignored and negative slots are accepted.
    EXPECT_EQ(StoredDocuments::readZOrder(R"([{"slot":1,"extra":true,"bundleID":"a"},{"bundleID":"b","slot":-2}])"),
              (std::vector<ZSlot>{{"a", 1}, {"b", -2}}));
    EXPECT_EQ(StoredDocuments::readZOrder("[]"), std::vector<ZSlot>{});
    // The slot must be an integer literal: 1.0 fails though it is whole, and a value one past
    // INT64_MAX fails rather than wrapping.
    for (const char* document : {
             "",
             "{}",
             R"([{"bundleID":"a","slot":1.5}])",
             R"([{"bundleID":"a","slot":1.0}])",
             R"([{"bundleID":"a"}])",
             R"([{"slot":1}])",
             R"([{"bundleID":"a","slot":"1"}])",
             R"([{"bundleID":7,"slot":1}])",
             R"([{"bundleID":"a","slot":9223372036854775808}])",
             R"([{"bundleID":"a","slot":1},"b"])",
         }) {
        EXPECT_EQ(StoredDocuments::readZOrder(document), std::nullopt) << document;
    }
}

}  // namespace
}  // namespace varonel

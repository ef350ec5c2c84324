// Stored positions documents: anything the codec accepts must write and read back bit for bit, and
// its own error is the only failure allowed.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Storage/PositionsCodec.h"
#include "Storage/StoredDocuments.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PositionsMap decoded;
    try {
        decoded = PositionsCodec::decode(fuzz::bytesOf(data, size));
    } catch (const PositionsCodec::CodecError&) {
        return 0;
    }
    // Whatever was read has a JSON form: a write error here escapes and counts as a crash.
    const std::string written = StoredDocuments::writePositions(decoded);
    const PositionsMap again = PositionsCodec::decode(written);
    if (!fuzz::sameBits(decoded, again)) {
        fuzz::fail("positions changed on write and read back");
    }
    if (StoredDocuments::writePositions(again) != written) {
        fuzz::fail("positions written twice differ");
    }
    return 0;
}

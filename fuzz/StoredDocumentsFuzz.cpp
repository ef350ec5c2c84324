// The window-order and stacking-order documents: what a reader accepts reads back unchanged after a
// write, and no reader or writer fails on it.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Storage/StoredDocuments.h"

using namespace varonel;

// Both documents are tried on the same bytes; the stacking-order check runs whatever the
// window-order reader made of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytesOf(data, size);

    if (const auto windowOrder = StoredDocuments::readWindowOrder(input)) {
        const std::string written = StoredDocuments::writeWindowOrder(*windowOrder);
        // Optionals are compared, so a written document that reads back as nothing counts as a
        // change, just like one that reads back as another list.
        if (StoredDocuments::readWindowOrder(written) != windowOrder) {
            fuzz::fail("window order changed on write and read back");
        }
        // windowOrderOrEmpty must agree with readWindowOrder: the same list where the reader
        // accepts the text, and an empty list where it refuses it (the else branch).
        if (StoredDocuments::windowOrderOrEmpty(std::string(input)) != *windowOrder) {
            fuzz::fail("window order of a column differs from the document's");
        }
    } else if (!StoredDocuments::windowOrderOrEmpty(std::string(input)).empty()) {
        fuzz::fail("an unreadable window order gave a list");
    }

    // Only the write-and-read-back round trip is checked here; stacking order has no empty-default
    // reader to compare against.
    if (const auto zOrder = StoredDocuments::readZOrder(input)) {
        const std::string written = StoredDocuments::writeZOrder(*zOrder);
        if (StoredDocuments::readZOrder(written) != zOrder) {
            fuzz::fail("stacking order changed on write and read back");
        }
    }
    return 0;
}

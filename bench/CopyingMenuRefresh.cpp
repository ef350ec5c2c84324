#include "CopyingMenuRefresh.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Application/HotkeyManager.h"
#include "LandedDocuments.h"
#include "LandedJsonScanner.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/AppDatabase.h"
#include "Storage/ColumnReader.h"
#include "Storage/PositionsCodec.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"
#include "Support/AppDelegateTestAccess.h"
#include "UI/StatusBarController.h"

namespace varonel::bench::copying {
namespace {

// Builds the map straight from the scanner's events, converting each number once. Both forms are
// followed at once: a member's value is an array of frames (current form) or an array of numbers
// (older form), and the document is in one form only when no member takes the other. An empty array
// fits both and is settled once the whole document has been seen.
class PositionsReader {
public:
    // The map when the whole document was read in one of the two forms.
    std::optional<PositionsMap> result() {
        bool sawFrames = false;
        bool sawNumbers = false;
        for (const Member& member : members_) {
            sawFrames = sawFrames || member.shape == Shape::frames;
            sawNumbers = sawNumbers || member.shape == Shape::numbers;
        }
        if (!complete_ || (sawFrames && sawNumbers)) {
            return std::nullopt;
        }
        if (sawNumbers) {
            // Older form: an empty array is a frame with no numbers.
            for (const Member& member : members_) {
                if (member.shape == Shape::empty) {
                    member.frames->emplace_back();
                }
            }
        }
        return std::move(positions_);
    }

    bool startObject() {
        if (depth_ != Depth::document) {
            return false;
        }
        depth_ = Depth::members;
        return true;
    }

    bool key(std::string&& name) {
        // Written documents list their members in the map's order, so the end is the place to look.
        const std::size_t before = positions_.size();
        const auto entry = positions_.try_emplace(positions_.end(), std::move(name));
        if (positions_.size() == before) {
            // A repeated member replaces the earlier one.
            entry->second.clear();
            for (Member& member : members_) {
                if (member.frames == &entry->second) {
                    member.shape = Shape::replaced;
                }
            }
        }
        members_.push_back(Member{&entry->second, Shape::empty});
        return true;
    }

    bool endObject() {
        complete_ = true;
        depth_ = Depth::done;
        return true;
    }

    bool startArray() {
        switch (depth_) {
        case Depth::members:
            depth_ = Depth::memberValue;
            return true;
        case Depth::memberValue:
            if (!settle(Shape::frames)) {
                return false;
            }
            members_.back().frames->emplace_back().reserve(4);
            depth_ = Depth::frame;
            return true;
        default:
            return false;
        }
    }

    bool endArray() {
        depth_ = depth_ == Depth::frame ? Depth::memberValue : Depth::members;
        return true;
    }

    bool number(std::string_view text, bool integer) {
        const std::optional<float> value = landed::JsonFloat::read(text, integer);
        return value && add(*value);
    }

    bool string(std::string&&) { return false; }
    bool boolean(bool) { return false; }
    bool null() { return false; }

private:
    enum class Depth { document, members, memberValue, frame, done };
    enum class Shape { empty, frames, numbers, replaced };

    struct Member {
        std::vector<NormalizedFrame>* frames;
        Shape shape;
    };

    bool add(float value) {
        if (depth_ == Depth::frame) {
            members_.back().frames->back().push_back(value);
            return true;
        }
        if (depth_ != Depth::memberValue || !settle(Shape::numbers)) {
            return false;
        }
        auto& frames = *members_.back().frames;
        if (frames.empty()) {
            frames.emplace_back();
        }
        frames.back().push_back(value);
        return true;
    }

    // Fixes the shape of the member being read; a member cannot hold frames and numbers side by side.
    bool settle(Shape shape) {
        Member& member = members_.back();
        if (member.shape != Shape::empty && member.shape != shape) {
            return false;
        }
        member.shape = shape;
        return true;
    }

    PositionsMap positions_;
    std::vector<Member> members_;
    Depth depth_ = Depth::document;
    bool complete_ = false;
};

PositionsMap decodePositions(std::string_view data) {
    PositionsReader reader;
    if (landed::JsonScanner<PositionsReader>(data, reader).scan()) {
        if (std::optional<PositionsMap> positions = reader.result()) {
            return std::move(*positions);
        }
    }
    throw PositionsCodec::CodecError(PositionsCodec::CodecError::unrecognizedFormat);
}

Layout decode(SQLite::Statement& row) {
    PositionsMap positions = decodePositions(landed::bytes(row, "positionsData"));

    std::vector<std::string> windowOrder =
        landed::windowOrderOrEmpty(landed::optionalBytes(row, "windowOrderData"));
    std::vector<ZSlot> zOrder;
    if (const auto document = landed::optionalBytes(row, "zOrderData")) {
        zOrder = landed::readZOrder(*document).value_or(std::vector<ZSlot>{});
    }
    // A row whose id is not a UUID is still listed, under an id made up for this read only.
    std::optional<Uuid> id = Uuid::parse(ColumnReader::text(row, "id"));
    if (!id) {
        id = Uuid::random();
    }

    return Layout{
        .id = *id,
        .name = ColumnReader::optionalText(row, "name"),
        .monitorBucket = ColumnReader::text(row, "monitorBucket"),
        .positions = std::move(positions),
        .windowOrder = std::move(windowOrder),
        .focusedBundleID = ColumnReader::optionalText(row, "focusedBundleID"),
        .zOrder = std::move(zOrder),
        .createdAt = TimePoint(std::chrono::duration<double>(ColumnReader::real(row, "createdAt"))),
        .lastUsedAt = TimePoint(std::chrono::duration<double>(ColumnReader::real(row, "lastUsedAt"))),
    };
}

// The layout store's listing of one setup's layouts, with the decoding above.
std::vector<Layout> fetch(AppDatabase& database, const std::string& signature) {
    return database.pool().read([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT * FROM layouts WHERE monitorBucket = ? ORDER BY createdAt ASC");
        query.bindNoCopy(1, signature);
        std::vector<Layout> layouts;
        while (query.executeStep()) {
            layouts.push_back(decode(query));
        }
        return layouts;
    });
}

// A handler that holds the controller weakly and keeps it alive for the call.
std::function<void()> weakly(const std::weak_ptr<AppDelegate>& controller,
                             void (AppDelegateTestAccess::*operation)() const) {
    return [controller, operation] {
        if (const auto self = controller.lock()) {
            (AppDelegateTestAccess(*self).*operation)();
        }
    };
}

constexpr std::size_t digitHotkeys = 9;

void registerHotkeys(const std::shared_ptr<AppDelegate>& controller, const std::vector<Layout>& layouts) {
    const std::weak_ptr<AppDelegate> weak = controller;
    HotkeyManager& hotkeyManager = AppDelegateTestAccess(*controller).hotkeyManager();
    std::vector<Layout> numbered(layouts.begin(),
                                 layouts.begin() + static_cast<std::ptrdiff_t>(std::min(layouts.size(), digitHotkeys)));
    hotkeyManager.onHotkey = [weak, layouts = std::move(numbered)](std::int64_t index) {
        const auto self = weak.lock();
        if (!self || index < 0 || index >= static_cast<std::int64_t>(layouts.size())) {
            return;
        }
        const Layout layout = layouts[static_cast<std::size_t>(index)];
        AppDelegateTestAccess(*self).applyNamedLayout(layout);
    };
    hotkeyManager.onSaveHotkey = weakly(weak, &AppDelegateTestAccess::beginSaveNewLayout);
    hotkeyManager.onUpdateHotkey = weakly(weak, &AppDelegateTestAccess::beginUpdateCurrentLayout);
    hotkeyManager.onRenameHotkey = weakly(weak, &AppDelegateTestAccess::renameCurrentLayout);
    hotkeyManager.registerHotkeys(static_cast<std::int64_t>(layouts.size()));
}

}  // namespace

void refreshMenu(const std::shared_ptr<AppDelegate>& controller, platform::Platform& platform) {
    platform::assertMainThread(platform.mainLoop);
    const AppDelegateTestAccess access(*controller);
    StatusBarController* statusBar = access.statusBar();
    if (statusBar == nullptr) {
        return;
    }
    SetupStore& setupStore = *access.setupStore();
    const std::string sig = MonitorSignature::current(platform.screens);
    auto setupName = readOrAbsent([&] { return setupStore.name(sig); });
    auto defaultLayoutID = readOrAbsent([&] { return setupStore.defaultLayoutID(sig); });
    std::vector<Layout>& currentLayouts = access.currentLayouts();
    currentLayouts =
        readOrAbsent([&] { return std::optional(fetch(*access.database(), sig)); }).value_or(std::vector<Layout>{});
    auto lastUsedLayoutID = readOrAbsent([&] { return setupStore.lastUsedLayout(sig); });

    // A copy for the status bar to keep.
    statusBar->update(currentLayouts, std::move(setupName), defaultLayoutID, lastUsedLayoutID);
    registerHotkeys(controller, currentLayouts);
}

}  // namespace varonel::bench::copying

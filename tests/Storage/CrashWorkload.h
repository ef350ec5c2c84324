/*
 * Generates the writes the crash-safety test performs and models what they leave in the stores.
 * operation(n) seeds a splitmix64 generator with n, so the writer process and the test build the
 * same Operation from the same number. perform runs that Operation through LayoutStore and
 * SetupStore, while StoreState::apply replays it in memory. StoreState::read loads the same shape
 * back from a database, so the model and the file can be compared with ==. Layout ids come from a
 * pool of six and signatures from three, so operations keep overwriting and removing the same
 * records.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/Layout.h"
#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"

// The writes the crash-safety test kills a process in the middle of, and what the stores must hold
// afterwards. Operation number n is the same in the writing process and in the test, so the test
// knows what every acknowledged operation wrote.
namespace varonel::testing::crash {

// Six ids make upserts and removals keep landing on the same layouts.
constexpr int layoutIDCount = 6;
// Every setup the workload touches; StoreState starts with an empty record for each, so untouched
// setups still compare equal.
const std::vector<std::string> signatures = {"D1", "D1+D2", "D3"};

// A fixed time point handed to SetupStore as its clock when the state is read back.
inline TimePoint clockValue() { return TimePoint(std::chrono::duration<double>(1'700'000'000.0)); }

// splitmix64: a different, repeatable stream of numbers for every operation number.
class Numbers {
public:
    // The operation number is the seed, so the same number always yields the same sequence.
    explicit Numbers(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Each call adds a fixed step to the state and scrambles the result, so neighbouring seeds
        // give unrelated streams.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so for bound 8 a draw of 19 gives 3; bound must be positive, or the
    // modulo divides by zero.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

inline Uuid layoutID(int number) {
    char text[37];
    // The number fills the last twelve hex digits of a fixed pattern, so 10 ends in 00000000000A;
    // the dereference relies on this text always parsing.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012X", number);
    return *Uuid::parse(text);
}

// What a capture or a layout holds: some operations write many applications, so that one write
// spans several database pages and a kill can land in the middle of it.
struct Arrangement {
    PositionsMap positions;
    std::vector<std::string> windowOrder;
    std::optional<std::string> focus;
    std::vector<ZSlot> zOrder;
};

inline Arrangement arrangement(Numbers& numbers) {
    Arrangement result;
    // One arrangement in eight has 60 to 119 applications, large enough to span several pages; the
    // rest have 1 to 6.
    const int applications = numbers.below(8) == 0 ? 60 + numbers.below(60) : 1 + numbers.below(6);
    for (int application = 0; application < applications; ++application) {
        // Ids are drawn from 1000 and may repeat; clearing the frames makes a repeat replace the
        // earlier windows in positions.
        const std::string bundleID = "com.example.app" + std::to_string(numbers.below(1000));
        auto& frames = result.positions[bundleID];
        frames.clear();
        const int windows = 1 + numbers.below(4);
        for (int window = 0; window < windows; ++window) {
            NormalizedFrame frame;
            for (int value = 0; value < 4; ++value) {
                // Each coordinate is k/2^20 with k below 2^20, so it is exactly representable as a
                // float and lies in [0, 1).
                frame.push_back(static_cast<float>(numbers.below(1 << 20)) / static_cast<float>(1 << 20));
            }
            frames.push_back(frame);
            // The stacking order lists every window, application by application, window by window.
            result.zOrder.push_back(ZSlot{bundleID, window});
        }
        result.windowOrder.push_back(bundleID);
    }
    // Two arrangements in three name a focus, and it is the first application drawn.
    if (numbers.below(3) != 0) {
        result.focus = result.windowOrder.front();
    }
    return result;
}

// Fields that a kind does not use keep their default values.
struct Operation {
    enum class Kind { upsertLayout, removeLayout, setName, setDefaultLayout, setLastUsedLayout, capture };
    Kind kind;
    std::string signature;
    Uuid id;
    std::string name;
    std::optional<Uuid> defaultLayout;
    Layout layout;
    Arrangement captured;
};

inline Operation operation(std::uint64_t number) {
    Numbers numbers(number);
    Operation op{};
    // Signature and id are drawn before the kind, so every operation consumes the same first draws
    // whatever its kind.
    op.signature = signatures[static_cast<std::size_t>(numbers.below(static_cast<int>(signatures.size())))];
    op.id = layoutID(numbers.below(layoutIDCount));
    // The roll splits 35 for upsert, 10 each for remove, rename, default layout and last-used
    // layout, and 25 for capture.
    const int roll = numbers.below(100);
    if (roll < 35) {
        op.kind = Operation::Kind::upsertLayout;
        Arrangement content = arrangement(numbers);
        // Times grow with the number: operation 7 is created at 1600000007.25 and last used half a
        // second later.
        const double created = 1'600'000'000.0 + static_cast<double>(number) + 0.25;
        op.layout = Layout{
            .id = op.id,
            .name = numbers.below(2) == 0 ? std::optional<std::string>() : "Layout " + std::to_string(number),
            .monitorBucket = op.signature,
            .positions = std::move(content.positions),
            .windowOrder = std::move(content.windowOrder),
            .focusedBundleID = std::move(content.focus),
            .zOrder = std::move(content.zOrder),
            .createdAt = TimePoint(std::chrono::duration<double>(created)),
            .lastUsedAt = TimePoint(std::chrono::duration<double>(created + 0.5)),
        };
    } else if (roll < 45) {
        op.kind = Operation::Kind::removeLayout;
    } else if (roll < 55) {
        op.kind = Operation::Kind::setName;
        op.name = "Setup " + std::to_string(number);
    } else if (roll < 65) {
        op.kind = Operation::Kind::setDefaultLayout;
        // Three in four set the drawn id as default; the rest leave it empty, which clears the
        // default.
        if (numbers.below(4) != 0) {
            op.defaultLayout = op.id;
        }
    } else if (roll < 75) {
        op.kind = Operation::Kind::setLastUsedLayout;
    } else {
        op.kind = Operation::Kind::capture;
        op.captured = arrangement(numbers);
    }
    return op;
}

// The live counterpart of StoreState::apply; each kind must have the same effect in both, or the
// crash test's comparison fails.
inline void perform(const Operation& op, LayoutStore& layouts, SetupStore& setups) {
    switch (op.kind) {
    case Operation::Kind::upsertLayout: layouts.upsert(op.layout); break;
    case Operation::Kind::removeLayout: layouts.remove(op.id); break;
    case Operation::Kind::setName: setups.setName(op.name, op.signature); break;
    case Operation::Kind::setDefaultLayout: setups.setDefaultLayoutID(op.defaultLayout, op.signature); break;
    case Operation::Kind::setLastUsedLayout: setups.setLastUsedLayout(op.id, op.signature); break;
    case Operation::Kind::capture:
        setups.setAutoRemember(op.captured.positions, op.captured.windowOrder, op.captured.focus, op.captured.zOrder,
                               op.signature);
        break;
    }
}

// One setup's record as the store reads it back.
struct SetupState {
    std::optional<std::string> name;
    std::optional<Uuid> defaultLayout;
    std::optional<Uuid> lastUsedLayout;
    std::optional<PositionsMap> capturedPositions;
    // A plain vector, so no capture and an empty window order compare equal.
    std::vector<std::string> capturedWindowOrder;
    std::optional<std::string> capturedFocus;
    std::optional<std::vector<ZSlot>> capturedZOrder;

    friend bool operator==(const SetupState&, const SetupState&) = default;
};

struct StoreState {
    std::map<Uuid, Layout> layouts;
    std::map<std::string, SetupState> setups;

    // Creates an empty record for each signature, matching what read fills for setups never
    // written.
    StoreState() {
        for (const std::string& signature : signatures) {
            setups[signature];
        }
    }

    void apply(const Operation& op) {
        // operator[] would create the record, but the constructor has already made one for every
        // signature the workload uses.
        SetupState& setup = setups[op.signature];
        switch (op.kind) {
        case Operation::Kind::upsertLayout: layouts[op.id] = op.layout; break;
        // Removal leaves setups that name this id as default or last used unchanged in the model.
        case Operation::Kind::removeLayout: layouts.erase(op.id); break;
        case Operation::Kind::setName: setup.name = op.name; break;
        case Operation::Kind::setDefaultLayout: setup.defaultLayout = op.defaultLayout; break;
        case Operation::Kind::setLastUsedLayout: setup.lastUsedLayout = op.id; break;
        // A capture replaces all four captured parts together.
        case Operation::Kind::capture:
            setup.capturedPositions = op.captured.positions;
            setup.capturedWindowOrder = op.captured.windowOrder;
            setup.capturedFocus = op.captured.focus;
            setup.capturedZOrder = op.captured.zOrder;
            break;
        }
    }

    static StoreState read(AppDatabase& database) {
        LayoutStore layoutStore(database);
        // SetupStore takes a clock function, and clockValue is passed as one.
        SetupStore setupStore(database, clockValue);
        StoreState state;
        for (Layout& layout : layoutStore.fetchAll()) {
            // Layouts are keyed by id, so the order fetchAll returns them in does not matter.
            state.layouts[layout.id] = std::move(layout);
        }
        for (const std::string& signature : signatures) {
            SetupState& setup = state.setups[signature];
            setup.name = setupStore.name(signature);
            setup.defaultLayout = setupStore.defaultLayoutID(signature);
            setup.lastUsedLayout = setupStore.lastUsedLayout(signature);
            // Positions, order and focus are filled only when a captured layout exists; otherwise
            // they stay empty, as in a fresh StoreState.
            if (const std::optional<Layout> captured = setupStore.autoRememberLayout(signature)) {
                setup.capturedPositions = captured->positions;
                setup.capturedWindowOrder = captured->windowOrder;
                setup.capturedFocus = captured->focusedBundleID;
            }
            // The stacking order is read on its own, outside the captured layout.
            setup.capturedZOrder = setupStore.autoRememberZOrder(signature);
        }
        return state;
    }

    // The defaulted comparison compares layouts and setups member by member, so Layout and Uuid
    // must be equality-comparable.
    friend bool operator==(const StoreState&, const StoreState&) = default;
};

}  // namespace varonel::testing::crash

// The time cursor and the selection as state machines: recording hooks stand in for the paint box's picture.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GraphFixtures.h"
#include "core/text/Exceptions.h"

using namespace quelvin;
using namespace graphtest;

namespace {

// Holds one cursor-hook call: the column and the state byte. The defaulted equality lets a test
// compare whole call sequences with EXPECT_EQ.
struct CursorCall {
    int32_t column;
    uint8_t state;
    friend bool operator==(const CursorCall&, const CursorCall&) = default;
};

// Holds one invert-hook call as an inclusive span of columns.
struct Span {
    int32_t first, last;
    friend bool operator==(const Span&, const Span&) = default;
};

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSample(graph);
        // Each cursor-hook call is appended to calls, so a test checks the exact order of draws
        // and erases.
        graph.SetCursorHook([this](int32_t column, uint8_t state) { calls.push_back({column, state}); });
    }
    TTimeGraph graph;
    std::vector<CursorCall> calls;
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSample(graph);
        // Each invert-hook call is appended to spans, as the only record of what the selection
        // redraws.
        graph.SetInvertHook([this](int32_t first, int32_t last) { spans.push_back({first, last}); });
    }
    // Returns the recorded spans and empties the list, so each assertion sees only the calls made
    // since the previous Take.
    std::vector<Span> Take() { return std::exchange(spans, {}); }
    // Reads the selection map bit by bit over 0..Width-1. It shows the model's state, independent
    // of the hook calls.
    std::vector<int32_t> Selected() const {
        std::vector<int32_t> columns;
        for (int32_t n = 0; n < graph.Width; ++n) {
            if (graph.bit_is_set(n)) columns.push_back(n);
        }
        return columns;
    }
    // Builds an inclusive list of columns: Range(10, 20) has 11 entries.
    static std::vector<int32_t> Range(int32_t first, int32_t last) {
        std::vector<int32_t> columns;
        for (int32_t n = first; n <= last; ++n) columns.push_back(n);
        return columns;
    }
    TTimeGraph graph;
    std::vector<Span> spans;
};

}  // namespace

// In the sample graph 10:00 lands on column 32 and 22:00 on column 222. Every draw and erase goes
// through the same hook call with the same arguments, so an erase shows up as a repeat of the
// earlier draw.
TEST_F(CursorTest, ShowMoveAndForget) {
    graph.SetTimeCursorStart(At(2000, 4, 1, 10));
    EXPECT_EQ(calls, (std::vector<CursorCall>{{32, 0}}));
    EXPECT_TRUE(graph.TimeCursor());
    EXPECT_EQ(graph.CursorColumn(), 32);

    // Moving a shown cursor gives two calls: first the old column is repeated to erase it, then
    // the new column is drawn.
    calls.clear();
    graph.SetTimeCursorStart(At(2000, 4, 1, 22));
    EXPECT_EQ(calls, (std::vector<CursorCall>{{32, 0}, {222, 0}}));  // erase, then draw

    // The owner repaints: the cursor is forgotten without a hook call, then drawn once on the new picture.
    calls.clear();
    const TDateTime remembered = graph.TimeCursorStart();
    // A start of 0 forgets the cursor without any hook call and resets the column to -1. Because
    // nothing counts as drawn any more, restoring the remembered time below draws once and erases
    // nothing.
    graph.SetTimeCursorStart(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(graph.TimeCursor());
    EXPECT_EQ(graph.CursorColumn(), -1);
    graph.SetTimeCursorStart(remembered);
    EXPECT_EQ(calls, (std::vector<CursorCall>{{222, 0}}));

    calls.clear();
    // Hiding erases at the remembered column but keeps the time. Showing again draws the same
    // call, so the hook sees {222, 0} twice.
    graph.SetTimeCursor(false);
    EXPECT_EQ(calls, (std::vector<CursorCall>{{222, 0}}));
    EXPECT_FALSE(graph.TimeCursor());
    graph.SetTimeCursor(true);
    EXPECT_EQ(calls, (std::vector<CursorCall>{{222, 0}, {222, 0}}));
}

// Reading 2 gets tag 3, so a cursor placed at 18:20 reports state 1 instead of 0.
TEST_F(CursorTest, StateOneOverTaggedReading) {
    graph.set_tag(2, 3);
    graph.SetTimeCursorStart(At(2000, 4, 1, 18, 20));  // nearest reading 2, excluded
    // The column comes from TimeToX rather than a fixed number, so this test does not depend on
    // the sample's scale.
    const int32_t column = graph.TimeToX(At(2000, 4, 1, 18, 20));
    EXPECT_EQ(calls, (std::vector<CursorCall>{{column, 1}}));
    EXPECT_EQ(graph.CursorOverTagged(), 1);

    // Moving away gives three calls: the original draw, the erase, which reuses state 1 rather
    // than the new state, and then the plain draw at column 32.
    graph.SetTimeCursorStart(At(2000, 4, 1, 10));
    EXPECT_EQ(calls,
              (std::vector<CursorCall>{{column, 1}, {column, 1}, {32, 0}}));  // erased with its own state
    EXPECT_EQ(graph.CursorOverTagged(), 0);
}

TEST_F(CursorTest, SuppressedCursorIgnoresBoth) {
    graph.SetTimeCursorStart(At(2000, 4, 1, 10));
    calls.clear();
    // While SuppressTimeCursor is set, moving, hiding and forgetting all have no effect. The start
    // time, the column and the visible flag keep the values they had before.
    graph.SuppressTimeCursor = true;
    graph.SetTimeCursorStart(At(2000, 4, 1, 22));
    graph.SetTimeCursor(false);
    graph.SetTimeCursorStart(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(graph.TimeCursorStart(), At(2000, 4, 1, 10));
    EXPECT_EQ(graph.CursorColumn(), 32);
    EXPECT_TRUE(graph.TimeCursor());
}

// Times that cannot be placed draw nothing; a graph without readings draws the plain line.
TEST_F(CursorTest, UnplaceableAndEmpty) {
    // A start of 0.5 lies long before the sample's start, so no column is found. The hook is never
    // called and the cursor stays hidden.
    graph.SetTimeCursorStart(0.5);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(graph.TimeCursor());

    graph.SetReadingCount(0);
    graph.SetTimeCursorStart(At(2000, 4, 1, 10));
    EXPECT_EQ(calls, (std::vector<CursorCall>{{32, 0}}));

    calls.clear();
    // Once Width is 20, column 32 is outside the graph. Showing the cursor again only erases the
    // old mark and then reports the cursor as not drawn.
    graph.Width = 20;  // shrunk: the cursor's column cannot be placed any more
    graph.SetTimeCursor(true);
    EXPECT_EQ(calls, (std::vector<CursorCall>{{32, 0}}));  // only the erase
    EXPECT_FALSE(graph.TimeCursor());
}

// A hook that fails is swallowed, and the cursor counts as not drawn.
TEST_F(CursorTest, FailingHook) {
    // The hook throws on every call. The expectations require that the exception does not escape,
    // and that the column and the visible flag read as if nothing had been drawn.
    graph.SetCursorHook([](int32_t, uint8_t) { throw std::runtime_error("no picture"); });
    EXPECT_NO_THROW(graph.SetTimeCursorStart(At(2000, 4, 1, 10)));
    EXPECT_FALSE(graph.TimeCursor());
    EXPECT_EQ(graph.CursorColumn(), -1);
}

TEST_F(SelectionTest, GrowAndMove) {
    graph.SetSelection(10, 20, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{10, 20}}));
    EXPECT_EQ(Selected(), Range(10, 20));

    // Moving from 10..20 to 15..30 inverts only the columns that change: 10..14 leave the
    // selection and 21..30 join it.
    graph.SetSelection(15, 30, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{10, 14}, {21, 30}}));
    EXPECT_EQ(Selected(), Range(15, 30));

    graph.SetSelection(15, 30, true);
    EXPECT_TRUE(Take().empty());  // nothing changed, nothing redrawn

    // Clearing across the whole width inverts only the columns that were selected, 15..30.
    graph.SetSelection(0, graph.Width - 1, false);
    EXPECT_EQ(Take(), (std::vector<Span>{{15, 30}}));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, ClearWithoutDrawing) {
    graph.SetSelection(40, 60, true);
    Take();
    graph.SetSelection(-1, -1, false);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, ColumnsClippedToTheGraph) {
    // Columns are clipped to the 400-wide sample, so -5..10000 becomes 0..399. The next call keeps
    // 390..399 and inverts 0..389.
    graph.SetSelection(-5, 10000, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{0, 399}}));
    graph.SetSelection(390, 10000, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{0, 389}}));
    // The span 500..600 lies wholly outside the graph. Only the old columns 390..399 are inverted,
    // and the map ends up empty.
    graph.SetSelection(500, 600, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{390, 399}}));
    EXPECT_TRUE(Selected().empty());
}

// The map follows each graph's width: a 6000-pixel graph selects past column 4095 without an error.
TEST_F(SelectionTest, WideGraph) {
    graph.Width = 6000;
    graph.SetSelection(5000, 5100, true);
    EXPECT_EQ(Take(), (std::vector<Span>{{5000, 5100}}));
    EXPECT_EQ(Selected(), Range(5000, 5100));

    // Another graph keeps its own map.
    TTimeGraph other;
    // A new graph of the same width starts with its own empty map, so the selection made on graph
    // does not show in other.
    other.Width = 6000;
    EXPECT_FALSE(other.bit_is_set(5000));
}

TEST_F(SelectionTest, BitBoundaries) {
    // Runs the callback and returns the message of any Exception it throws, or an empty string if
    // it throws nothing.
    const auto raised = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    };
    // For a width of 400, columns 400 and -1 fall outside 0..399, and so does 4096. Both the
    // reader and the writer must reject each of them with their own message.
    for (int32_t n : {400, -1, 4096}) {
        EXPECT_EQ(raised([&] { (void)graph.bit_is_set(n); }), "bit_is_set() InvertedBits boundry violation.")
            << n;
        EXPECT_EQ(raised([&] { graph.write_bit(n, true); }), "write_bit() InvertedBits boundry violation.")
            << n;
    }
    graph.write_bit(399, true);
    EXPECT_TRUE(graph.bit_is_set(399));
    graph.write_bit(399, false);
    EXPECT_FALSE(graph.bit_is_set(399));

    // A narrower graph drops the columns beyond its width; widening again shows them clear.
    graph.SetSelection(390, 399, true);
    // Narrowing to 395 and then calling SetSelection drops the selected columns 395..399. After
    // widening back to 400 they read as clear.
    graph.Width = 395;
    graph.SetSelection(0, 0, false);
    graph.Width = 400;
    graph.SetSelection(0, 0, false);
    EXPECT_TRUE(Selected().empty());
}

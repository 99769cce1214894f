/*
 * Exercises TCalipersList, a list of named caliper records with a current position in ItemIndex.
 * Add, Find, GetItem, SetItem and Delete take index -1 to mean the current item, and fail when it
 * or the given index is out of range. Find and Delete move ItemIndex as checked below.
 * MakeUniqueName, Dump and Clear are checked for their text output and for the state they leave.
 */
#include "core/studyfile/Calipers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;

namespace {

// Enabled, with both times 0 unless given.
TCalipersRec Caliper(const std::string& name, double start = 0, double stop = 0) {
    TCalipersRec r;
    r.Name = name;
    r.StartTime = start;
    r.StopTime = stop;
    r.Enabled = true;
    return r;
}

TEST(Calipers, FindIgnoresPaddingAndCaseAndMakesTheMatchCurrent) {
    TCalipersList list;
    list.Add(Caliper("Night"));
    list.Add(Caliper("Morning Peak"));
    list.Add(Caliper("Day"));
    // Each Add makes the new item current, so three adds leave it at 2.
    EXPECT_EQ(list.ItemIndex, 2);

    TCalipersRec found;
    // Starts away from any real position so the test sees Find overwrite it.
    int index = -5;
    ASSERT_TRUE(list.Find("  morning PEAK\t", found, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(found.Name, "Morning Peak");
    EXPECT_EQ(list.ItemIndex, 1);

    // A miss leaves both the out index and ItemIndex as the last match set them.
    EXPECT_FALSE(list.Find("Evening", found, index));
    EXPECT_EQ(list.ItemIndex, 1);
    EXPECT_EQ(index, 1);
}

TEST(Calipers, NegativeIndexesMeanTheCurrentItem) {
    TCalipersList list;
    // On an empty list the current index is -1, so there is nothing to delete or read, and rec is
    // left as it was.
    EXPECT_FALSE(list.Delete(-1));
    TCalipersRec rec = Caliper("unchanged");
    EXPECT_FALSE(list.GetItem(-1, rec));
    EXPECT_EQ(rec.Name, "unchanged");

    list.Add(Caliper("A"));
    list.Add(Caliper("B"));
    list.Add(Caliper("C"));
    ASSERT_TRUE(list.SetItem(-1, Caliper("C2")));
    ASSERT_TRUE(list.GetItem(2, rec));
    EXPECT_EQ(rec.Name, "C2");
    EXPECT_FALSE(list.SetItem(3, Caliper("X")));
    EXPECT_FALSE(list.Delete(3));

    // Deleting the last item while it is current makes the one before current.
    ASSERT_TRUE(list.Delete(-1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemIndex, 1);
    // Deleting an earlier item moves the later ones down.
    list.ItemIndex = 0;
    ASSERT_TRUE(list.Delete(0));
    ASSERT_TRUE(list.GetItem(0, rec));
    EXPECT_EQ(rec.Name, "B");
    EXPECT_EQ(list.ItemIndex, 0);
    ASSERT_TRUE(list.Delete(0));
    EXPECT_EQ(list.ItemIndex, -1);
}

TEST(Calipers, MakeUniqueNameTakesTheFirstFreeNumber) {
    TCalipersList list;
    list.Add(Caliper("P1"));
    list.Add(Caliper("P2"));
    list.ItemIndex = 0;
    std::string name;
    list.MakeUniqueName("P", "", name);
    EXPECT_EQ(name, "P3");
    EXPECT_EQ(list.ItemIndex, 1);

    TCalipersList other;
    other.Add(Caliper("P2"));
    other.ItemIndex = -1;
    // P1 is free here, so the first free number wins over one past the highest.
    other.MakeUniqueName("P", "", name);
    EXPECT_EQ(name, "P1");
    EXPECT_EQ(other.ItemIndex, -1);

    // The second argument is placed between the prefix and the number.
    other.MakeUniqueName("Slice", " ", name);
    EXPECT_EQ(name, "Slice 1");
}

TEST(Calipers, ClearAndDump) {
    TCalipersList list;
    list.Add(Caliper("Night", 38518.9375, 38519.25));  // 06/15/2005 22:30 .. 06/16/2005 06:00
    list.StudyBegin = 1;
    list.StudyEnd = 2;
    std::vector<std::string> lines;
    list.Dump(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Index: 0 - Name: Night - Start time: 06/15/2005 22:30 - Stop time: 06/16/2005 06:00");
    EXPECT_EQ(lines[1], "Count: 1 - ItemIndex: 0");

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex, -1);
    EXPECT_EQ(list.StudyBegin, 0);
    EXPECT_EQ(list.StudyEnd, 0);
}

}  // namespace

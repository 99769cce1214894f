// The pages' shared fixture: tokens found by number only (text 24 is not text 240), a study made through the
// core read back by the headless context, and a report of the real section printers.

#include "../PagesFixture.h"

#include "core/stats/Statistics.h"

namespace pagestest {
namespace {

TEST(Tokens, NameOneTextEach) {
    EXPECT_TRUE(HasToken("\xABT240\xBB", 240));
    EXPECT_TRUE(HasToken("x \xABT444 12/14\xBB", 444));
    EXPECT_FALSE(HasToken("\xABT240\xBB", 24));
    EXPECT_FALSE(HasToken("\xABT2400\xBB", 240));
    EXPECT_FALSE(HasToken("T240", 240));
}

TEST_F(PagesTest, StudyOfNReadingsPrintsItsPages) {
    const int test = AddSeries(30, 15);
    MakePagesBuilder(test);
    EXPECT_EQ(context->Statistics().RowCount(), 30);
    const ReportDocument& document = GeneratePages({2, 3});
    ASSERT_GE(document.PageCount(), 2);
    EXPECT_EQ(PagesOf(document, 238).size(), static_cast<std::size_t>(document.PageCount()));
}

}  // namespace
}  // namespace pagestest

#include <gtest/gtest.h>

#include <string>

#include "present/Presenter.h"
#include "tests/present/PresentFixture.h"

namespace {

class IndexPagesTest : public PresentTest {
protected:
    // Indexes text in place; answers the page starts as offsets.
    std::vector<long> Index(const std::string& text)
    {
        buffer = ExactText(text);
        info = WindowRecord(buffer.get());
        IndexPages(info);
        std::vector<long> starts;
        for (int k = 1; k <= info.numPages; k++)
            starts.push_back(info.pages[k] - buffer.get());
        return starts;
    }

    std::string Text() const { return buffer.get(); }
};

TEST_F(IndexPagesTest, PageStartsFollowEachEp)
{
    struct Case {
        const char* text;
        std::vector<long> starts;
    };
    const Case cases[] = {
        {"", {}},
        {"no pages here", {}},
        {"one^EP", {6}},
        {"a^EPb^EPc", {4, 8}},
        {"^^EP", {}},         // ^^E is a code of its own; P is text
        {"^EEP", {}},
        {"^EP^EP", {3, 6}},
        {"^ep", {}},          // names are case-sensitive
        {"x^", {}},           // a caret at the end: stop at the NUL
        {"x^E", {}},
        {"x^EP", {4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Index(c.text), c.starts) << c.text;
        EXPECT_EQ(info.pages[0], buffer.get()) << "entry 0 is the filler's";
    }
}

TEST_F(IndexPagesTest, CrLfBecomesBlankLfExceptAfterACaret)
{
    struct Case {
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"ab\r\ncd\r\n", "ab \ncd \n"},
        {"\r\n\r\n", " \n \n"},
        {"a\rb\r\r\n", "a\rb\r \n"},   // a CR before anything but LF stays
        {"\r", "\r"},
        {"^\r\nx\r\n", "^\r\nx \n"},   // the two bytes after a caret are passed
        {"^F\r\n", "^F\r\n"},          // F and CR are the name; the LF is alone
        {"^FG\r\n", "^FG \n"},         // the digit place is not passed here
        {"\n\r", "\n\r"},
    };
    for (const Case& c : cases) {
        Index(c.text);
        EXPECT_EQ(Text(), c.after) << c.text;
    }
}

TEST_F(IndexPagesTest, SecondRunChangesNothing)
{
    const std::string doc = "Page one\r\n^EP\r\n^FG4Two\r\n^EP\r\n\r\nx^\r\n^EP\r\n";
    std::vector<long> first = Index(doc);
    std::string once = Text();
    PresenterInfo before = info;
    IndexPages(info);
    EXPECT_EQ(Text(), once);
    EXPECT_EQ(info.numPages, before.numPages);
    for (int k = 0; k < TP_MAXPAGES; k++)
        EXPECT_EQ(info.pages[k], before.pages[k]) << k;
    EXPECT_EQ(first.size(), 3u);
}

TEST_F(IndexPagesTest, ThirtyNinePagesFitAndTheFortiethIsFatal)
{
    std::string doc;
    for (int k = 0; k < 39; k++)
        doc += "p^EP";
    std::vector<long> starts = Index(doc);
    ASSERT_EQ(info.numPages, 39);
    for (int k = 1; k <= 39; k++)
        EXPECT_EQ(starts[k - 1], 4L * k);

    try {
        Index(doc + "p^EP");
        FAIL() << "the fortieth ^EP must end the program";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Too many TextPresenter() pages. --> 40");
    }
}

}  // namespace

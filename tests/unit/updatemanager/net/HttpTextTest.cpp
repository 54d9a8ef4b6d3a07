#include "updatemanager/src/net/HttpText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Corvane::UpdateManager;

TEST(HttpText, RequestTargetIsEncodedOnceMore)
{
    EXPECT_EQ(EncodeRequestTarget("/dl/with%20space/f.exe"), "/dl/with%2520space/f.exe");
    EXPECT_EQ(EncodeRequestTarget("/a-b_c.d~e/?q=1&r=2#frag:@+"), "/a-b_c.d~e/?q=1&r=2#frag:@+");
    EXPECT_EQ(EncodeRequestTarget("/<>{}|\\\"^`!*'()$,[];"),
              "/%3C%3E%7B%7D%7C%5C%22%5E%60%21%2A%27%28%29%24%2C%5B%5D%3B");
    EXPECT_EQ(EncodeRequestTarget("/\xC3\xA9 \x7F"), "/%C3%A9%20%7F");
}

TEST(HttpText, UserInformationIsLeftOutOfLoggedUrls)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://u:p@host:8/a@b", "https://***@host:8/a@b"},
        {"u:p@host/x", "***@host/x"},
        {"http://host/x?u=a@b", "http://host/x?u=a@b"},
        {"http://host", "http://host"},
        {"", ""},
        {"http://a@b@host", "http://***@host"},
        // Passwords written raw or escaped: none of them shows.
        {"http://u:p@ss@host/x", "http://***@host/x"},
        {"http://u:p%40ss@host/x", "http://***@host/x"},
        {"http://u:p:ss@host/x", "http://***@host/x"},
        {"http://u:pa/ss@host/x", "http://***@host/x"},
        {"http://u:pa#ss@host/x#f", "http://***@host/x#f"},
        {"http://u:pa?ss@host/x?q=1", "http://***@host/x?q=1"},
        {"http://u:p%2Fss@[::1]:8/x", "http://***@[::1]:8/x"},
    };
    for (const auto& [url, redacted] : cases) {
        EXPECT_EQ(RedactUserInfo(url), redacted) << url;
    }
    EXPECT_EQ(UserInfoOf("http://u:p@ss@host/x@y"), "u:p@ss");
    EXPECT_EQ(UserInfoOf("http://u:p%3A@host"), "u:p%3A");
    EXPECT_EQ(UserInfoOf("http://host/a@b"), "");
}

TEST(HttpText, EveryUrlOfALoggedAnswerIsRedacted)
{
    const std::string answer = R"({"permalink": "https:\/\/u:p@ss@dl.example.com\/f.exe", )"
                               R"("notes": "see http://host/x?u=a@b or <http://v:pa/ss@h/y>", )"
                               R"("next": "http://w/?next=http://x:s3cr%40t@z/ ftp://q:\"quote\"@f/"})";
    EXPECT_EQ(RedactUrlsInText(answer),
              R"({"permalink": "https://***@dl.example.com/f.exe", )"
              R"("notes": "see http://host/x?u=a@b or <http://***@h/y>", )"
              R"("next": "http://w/?next=http://***@z/ ftp://***@f/"})");
    EXPECT_EQ(RedactUrlsInText("no URL @ all\n"), "no URL @ all\n");
}

TEST(HttpText, ExtensionsOfNames)
{
    EXPECT_EQ(ExtensionOfName("tool.setup.exe"), ".exe");
    EXPECT_EQ(ExtensionOfName("setup"), "");
    EXPECT_EQ(ExtensionOfName(".."), "");
    EXPECT_EQ(ExtensionOfName("."), "");
}

TEST(HttpText, ContentDispositionFileName)
{
    EXPECT_EQ(FileNameFromContentDisposition("attachment; filename=\"pack.zip\""), "pack.zip");
    EXPECT_EQ(FileNameFromContentDisposition("attachment;filename=a.b;x=y"), "a.b");
    EXPECT_EQ(FileNameFromContentDisposition("attachment; FILENAME=a.b"), "");
    EXPECT_EQ(FileNameFromContentDisposition("inline"), "");
}

TEST(HttpText, ContentLengthMustBeAPlainNumberWhoseEndFits)
{
    EXPECT_EQ(ParseContentLength("1500", 0), 1500);
    EXPECT_EQ(ParseContentLength(" 0\t", 1000), 0);
    EXPECT_EQ(ParseContentLength("9223372036854775807", 0), INT64_MAX);
    EXPECT_EQ(ParseContentLength("9223372036854774807", 1000), INT64_MAX - 1000);
    for (const char* bad : {"9223372036854774808", "", "-1", "+5", "1 2", "0x10", "99999999999999999999"}) {
        EXPECT_EQ(ParseContentLength(bad, 1000), std::nullopt) << bad;
    }
}

TEST(HttpText, ContentRangeNamesASatisfiableRange)
{
    const auto range = ParseContentRange("bytes 1000-1499/1500");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 1000);
    EXPECT_EQ(range->last, 1499);
    EXPECT_EQ(range->total, 1500);
    EXPECT_EQ(ParseContentRange("Bytes  0-0/*")->total, -1);
    for (const char* bad : {"bytes */1500", "bytes 10-5/20", "bytes 0-1500/1500", "bytes0-1/2", "items 0-1/2",
                            "bytes 0-1/2 x", "bytes -1/2", "bytes 0-9223372036854775808/*"}) {
        EXPECT_EQ(ParseContentRange(bad), std::nullopt) << bad;
    }
}

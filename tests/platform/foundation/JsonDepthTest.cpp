#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"

namespace {

std::string nested(std::size_t depth, const std::string& inner = "")
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += i % 2 ? "{\"k\":" : "[";
    text += inner.empty() ? "1" : inner;
    for (std::size_t i = depth; i > 0; --i)
        text += (i - 1) % 2 ? "}" : "]";
    return text;
}

std::string wide(std::size_t items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items; ++i)
        text += "[1],";
    return text + "1]";
}

TEST(JsonDepth, ADocumentDeeperThanSixtyFourIsRefusedUnbuilt)
{
    const struct {
        const char* name;
        std::string text;
        bool read;
    } rows[] = {
        {"64 deep", nested(64), true},
        {"65 deep", nested(65), false},
        {"brackets in a string do not count", nested(64, "\"[[[{{{\\\"[[[\""), true},
        {"closing brackets first do not make room", std::string(100, ']') + nested(65), false},
        {"a million deep", std::string(1'000'000, '[') + std::string(1'000'000, ']'), false},
        {"wide, not deep", wide(50000), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::jsonNestsWithin(row.text), row.read);
        const nlohmann::json parsed = platform::parseJson(row.text);
        if (row.read && row.text.front() != ']')
            EXPECT_FALSE(parsed.is_discarded());
        else
            EXPECT_TRUE(parsed.is_discarded());
    }
    EXPECT_TRUE(platform::parseJson("{\"a\":").is_discarded());
}

} // namespace

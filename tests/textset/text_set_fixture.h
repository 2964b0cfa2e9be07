#pragma once

#include "common/errors.h"
#include "tests/support/temp_dir.h"
#include "textset/game_text_set.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace textset::test {

struct TLogLine {
    std::string Msg;
    int Level = 0;
    bool operator==(const TLogLine&) const = default;
};

inline void PrintTo(const TLogLine& line, std::ostream* os)
{
    *os << line.Level << ": " << line.Msg;
}

// A text set whose log callback records every message.
class TextSetTest : public ::testing::Test {
protected:
    TextSetTest()
        : Set([this](const std::string& msg, std::uint8_t level) {
            Log.push_back({msg, level});
        })
    {
    }

    // Loads table lines given as one text.
    void LoadTable(const UString& text)
    {
        common::TUnicodeLines list;
        list.SetText(text);
        Set.LoadTable(&list, false);
        Log.clear();
    }

    // Adds an item with the given unlinked strings.
    void AddItem(const std::string& name, const std::vector<UString>& texts)
    {
        Set.AddItem(name);
        for (const UString& text : texts) {
            Set.AddString(Set.ItemCount() - 1, text);
        }
    }

    std::vector<UString> Texts(int item) const
    {
        std::vector<UString> texts;
        for (int j = 0; j < Set.Item(item).Count(); ++j) {
            texts.emplace_back(Set.Item(item).Text(j));
        }
        return texts;
    }

    // Runs action, which must raise ECreateError, and returns what it logged as the error.
    template <typename Action> std::string ErrorOf(Action action)
    {
        try {
            action();
        } catch (const common::ECreateError& error) {
            EXPECT_FALSE(Log.empty());
            if (!Log.empty()) {
                EXPECT_EQ(Log.back(), (TLogLine{error.LoggedText(), 3}));
            }
            return error.LoggedText();
        }
        ADD_FAILURE() << "no ECreateError";
        return std::string();
    }

    std::vector<TLogLine> Log;
    TGameTextSet Set;
};

using testsupport::TTempDir;

} // namespace textset::test

#pragma once

#include "codingtable/table.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace codingtable::testing_support {

struct TLogLine {
    std::string Msg;
    std::uint8_t Level = 0;
    bool operator==(const TLogLine&) const = default;
};

inline void PrintTo(const TLogLine& line, std::ostream* os)
{
    *os << int(line.Level) << ": " << line.Msg;
}

// A table whose log callback records every message.
class TableTest : public ::testing::Test {
protected:
    TableTest()
    {
        Table.SetLogProc([this](const std::string& msg, std::uint8_t level) {
            Log.push_back({msg, level});
        });
    }

    // Loads table lines given as one text (split with the line list rules).
    void LoadLines(const UString& text, bool append = false)
    {
        common::TUnicodeLines list;
        list.SetText(text);
        Table.LoadTable(&list, append);
    }

    TTable Table;
    std::vector<TLogLine> Log;
};

} // namespace codingtable::testing_support

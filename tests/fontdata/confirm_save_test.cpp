#include "fontdata/confirm_save.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace fontdata {
namespace {

class TRecordingHost : public IConfirmSaveHost {
public:
    bool Saved = false;
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    bool SaveFails = false;
    std::vector<std::string> Questions;
    int Saves = 0;

    bool FontSaved() const override { return Saved; }
    TSaveAnswer AskYesNoCancel(const std::string& question) override
    {
        Questions.push_back(question);
        return Answer;
    }
    void SaveFont() override
    {
        ++Saves;
        if (SaveFails) {
            throw std::runtime_error("disk full");
        }
    }
};

TEST(ConfirmSaveTest, AnswersDecideWhetherToGoOn)
{
    struct Case {
        const char* Name;
        bool Saved;
        TSaveAnswer Answer;
        bool Expected;
        int Questions;
        int Saves;
    };
    const Case cases[] = {
        {"saved font", true, TSaveAnswer::Cancel, true, 0, 0},
        {"yes", false, TSaveAnswer::Yes, true, 1, 1},
        {"no", false, TSaveAnswer::No, true, 1, 0},
        {"cancel", false, TSaveAnswer::Cancel, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingHost host;
        host.Saved = c.Saved;
        host.Answer = c.Answer;
        EXPECT_EQ(ConfirmSave(host), c.Expected);
        EXPECT_EQ(host.Questions.size(), static_cast<std::size_t>(c.Questions));
        for (const std::string& q : host.Questions) {
            EXPECT_EQ(q, "Font has been modified. Save it?");
        }
        EXPECT_EQ(host.Saves, c.Saves);
    }
}

TEST(ConfirmSaveTest, FailingSaveEndsTheAskingCommand)
{
    TRecordingHost host;
    host.Answer = TSaveAnswer::Yes;
    host.SaveFails = true;
    EXPECT_THROW(ConfirmSave(host), std::runtime_error);
}

} // namespace
} // namespace fontdata

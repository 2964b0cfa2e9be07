/*
 * Checks ConfirmSave against a scripted host: TRecordingHost reports whether the font is saved,
 * gives one fixed answer to every question, and counts saves or fails them. The table compares
 * ConfirmSave's result, the questions asked and the saves made. An unmodified font passes without
 * a question. Yes saves and goes on only if the save writes, No goes on unsaved, and Cancel stops.
 * An exception from the save reaches ConfirmSave's caller.
 */
#include "fontdata/confirm_save.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace fontdata {
namespace {

class TRecordingHost : public IConfirmSaveHost {
public:
    bool Saved = false;
    // Given back for every question; left at Cancel, a modified font makes ConfirmSave give false.
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    bool SaveFails = false;
    // False: the user cancels the Save As that the save goes through.
    bool SaveWrites = true;
    std::vector<std::string> Questions;
    int Saves = 0;

    bool FontSaved() const override { return Saved; }
    TSaveAnswer AskYesNoCancel(const std::string& question) override
    {
        Questions.push_back(question);
        return Answer;
    }
    bool SaveFont() override
    {
        // Counted before SaveFails is checked, so a save that throws still counts as one.
        ++Saves;
        if (SaveFails) {
            throw std::runtime_error("disk full");
        }
        return SaveWrites;
    }
};

TEST(ConfirmSaveTest, AnswersDecideWhetherToGoOn)
{
    struct Case {
        const char* Name;
        bool Saved;
        TSaveAnswer Answer;
        bool SaveWrites;
        bool Expected;
        int Questions;
        int Saves;
    };
    const Case cases[] = {
        {"saved font", true, TSaveAnswer::Cancel, true, true, 0, 0},
        {"yes", false, TSaveAnswer::Yes, true, true, 1, 1},
        {"yes, Save As cancelled", false, TSaveAnswer::Yes, false, false, 1, 1},
        {"no", false, TSaveAnswer::No, true, true, 1, 0},
        {"cancel", false, TSaveAnswer::Cancel, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingHost host;
        host.Saved = c.Saved;
        host.Answer = c.Answer;
        host.SaveWrites = c.SaveWrites;
        EXPECT_EQ(ConfirmSave(host), c.Expected);
        // The size counts questions, so an unmodified font must be passed without asking at all.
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

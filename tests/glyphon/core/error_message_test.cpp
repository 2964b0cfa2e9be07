/*
 * Checks which text ErrorMessage takes from each kind of error: the logged text of an
 * ECreateError, the plain message of an EInOutError, the class name of an own error whose message
 * is empty, and what() of a foreign std::exception.
 */
#include "common/errors.h"
#include "glyphon/core/error_message.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace glyphon {
namespace {

// An error of our own that carries no message.
class ESilentError : public common::EError {
public:
    // Passes an empty message so ErrorMessage has to fall back on ClassName.
    ESilentError()
        : EError(std::string())
    {
    }
    const char* ClassName() const override { return "ESilentError"; }
};

TEST(ErrorMessage, ShowsWhatEachKindOfErrorCarries)
{
    struct TCase {
        const char* Label;
        std::function<void()> Raise;
        const char* Expected;
    };
    const TCase cases[] = {
        {"coding table error: its logged text",
         [] { throw common::ECreateError("FindItem: Not found!", common::TLogProc()); },
         "FindItem: Not found!"},
        {"file error: its message, without the class name",
         [] { throw common::EInOutError("cannot open \"a.fnt\": No such file or directory"); },
         "cannot open \"a.fnt\": No such file or directory"},
        {"own error without a message: its class name", [] { throw ESilentError(); },
         "ESilentError"},
        {"foreign error: what()", [] { throw std::runtime_error("Invalid DIB."); }, "Invalid DIB."},
    };
    // Each case throws and is caught as std::exception, so ErrorMessage receives every kind of
    // error through the base class.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        try {
            c.Raise();
            FAIL() << "nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(ErrorMessage(error), c.Expected);
        }
    }
}

} // namespace
} // namespace glyphon

/*
 * Builds error texts: ECreateError sends its message to an optional log callback at ErrorLevel and
 * keeps it apart from the exception's own text, and DescribeError turns any exception into one
 * console line.
 */
#include "common/errors.h"

namespace common {

namespace {

std::string LogAndKeep(const std::string& msg, const TLogProc& logProc)
{
    if (logProc) {
        logProc(msg, ErrorLevel);
    }
    return msg;
}

} // namespace

// The base text stays empty, so DescribeError prints "ECreateError" alone.
ECreateError::ECreateError(const std::string& msg, const TLogProc& logProc)
    : EError(std::string())
    , FLoggedText(LogAndKeep(msg, logProc))
{
}

ECreateError::ECreateError(const char* fmt, std::initializer_list<TFormatArg> args,
                           const TLogProc& logProc)
    : ECreateError(Format(fmt, args), logProc)
{
}

std::string DescribeError(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const EError*>(&error)) {
        std::string message = own->Message();
        return message.empty() ? std::string(own->ClassName())
                               : std::string(own->ClassName()) + ": " + message;
    }
    // An allocation failure gets a fixed line rather than its what() text.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "EOutOfMemory: Out of memory";
    }
    return std::string("Exception: ") + error.what();
}

} // namespace common

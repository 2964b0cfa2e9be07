#pragma once

#include "common/format.h"
#include "common/types.h"

#include <stdexcept>
#include <string>

namespace common {

// Base of every error the tools raise on purpose. ClassName() is what the console report names;
// Message() may be empty.
class EError : public std::runtime_error {
public:
    explicit EError(const std::string& message)
        : std::runtime_error(message)
    {
    }
    virtual const char* ClassName() const = 0;
    std::string Message() const { return what(); }
};

// The error of the coding table and the text set. Its message goes to the log callback at level
// 3 before the exception leaves; the exception itself carries no text, so the console report
// shows the class name alone.
class ECreateError : public EError {
public:
    ECreateError(const std::string& msg, const TLogProc& logProc);
    ECreateError(const char* fmt, std::initializer_list<TFormatArg> args, const TLogProc& logProc);
    const char* ClassName() const override { return "ECreateError"; }
    // The text that went to the log; kept so that tests and callers without a log can see it.
    const std::string& LoggedText() const { return FLoggedText; }

private:
    std::string FLoggedText;
};

// An integer conversion that failed: "'%s' is not a valid integer value".
class EConvertError : public EError {
public:
    explicit EConvertError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EConvertError"; }
};

// A file that cannot be opened, read, written or renamed.
class EInOutError : public EError {
public:
    explicit EInOutError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EInOutError"; }
};

// The one line printed for an error that ends a program, e.g.
// "EConvertError: 'x' is not a valid integer value" or "ECreateError".
std::string DescribeError(const std::exception& error);

} // namespace common

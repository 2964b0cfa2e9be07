#pragma once

#include <exception>
#include <string>

namespace glyphon {

// The text a window shows for an error that ended a command: a coding table's error by what it
// logged, one of our own errors by its message (its class name when it has none), anything else
// by what().
std::string ErrorMessage(const std::exception& error);

} // namespace glyphon

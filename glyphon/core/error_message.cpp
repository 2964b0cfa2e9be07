#include "glyphon/core/error_message.h"

#include "common/errors.h"

namespace glyphon {

std::string ErrorMessage(const std::exception& error)
{
    // A coding table's error carries its text only as what it logged.
    if (const auto* table = dynamic_cast<const common::ECreateError*>(&error)) {
        if (!table->LoggedText().empty()) {
            return table->LoggedText();
        }
    }
    if (const auto* own = dynamic_cast<const common::EError*>(&error)) {
        const std::string message = own->Message();
        return message.empty() ? own->ClassName() : message;
    }
    return error.what();
}

} // namespace glyphon

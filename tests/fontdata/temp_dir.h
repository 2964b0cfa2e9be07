#pragma once

#include "tests/support/temp_dir.h"

namespace fontdata::test {

using testsupport::ReadAll;
using testsupport::TTempDir;
using testsupport::WriteAll;

} // namespace fontdata::test

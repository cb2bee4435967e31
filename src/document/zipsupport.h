// Small helpers shared by everything that reads or writes zip archives.
#pragma once

#include <QString>

namespace zipsupport {

// libzip's text for an error code.
QString zipErrorText(int code);

} // namespace zipsupport

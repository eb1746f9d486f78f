// SystemMessage: the system's text for an error code, for messages that
// end in the system's reason.
//
//   platform::SystemMessage(ERROR_FILE_NOT_FOUND);   // u"The system cannot find the file specified."
//
// Windows only.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Returns the system's description of err without its trailing line end
// and spaces; "System error N." when the system has none. An insert such
// as "%1" is left as it is.
std::u16string SystemMessage(DWORD err);

}  // namespace platform

#pragma once
// Requests to the host application.
#include <string_view>

namespace eng::host {

// Calls a static method of a host class by class path, name and signature; false (and a log
// line from the backend) when it cannot be found.
bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature);
// Opens an external address in the system browser or store.
bool openUrl(std::string_view address);

}  // namespace eng::host

#pragma once
// Where this run's online services live. The services build their endpoints on ServerBase() (none
// reads it yet; they will, one by one); a scripted run points them at a test server with --server.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The base address of the online services, without a trailing slash ("https://host:8443/api");
/// "" when none was set (the services then stay offline).
std::string ServerBase();
/// Sets the base after checking it is "http(s)://host[:port][/path]" with nothing else in it (no user
/// part, query or fragment; a port from 1 to 65535). Returns the reason and changes nothing otherwise.
std::optional<std::string> SetServerBase(std::string_view url);
/// Back to none.
void ClearServerBase();

} // namespace engine

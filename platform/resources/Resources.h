#pragma once
// Program resources: files compiled into the executable at build time, each
// under a type name ("Binaries" for raw bytes, "BinariesZipped" for a ZIP
// archive holding the file) and a numeric id. The build adds them with the
// CMake function kelmorad_add_resource (cmake/Resources.cmake).
#include <optional>
#include <string_view>

namespace platform {

// The bytes of the resource of `type` (compared without regard to ASCII case)
// and `id`, or nothing when the program carries no such resource. The bytes
// live as long as the program.
std::optional<std::string_view> FindResource(std::string_view type, int id);

// Called by the generated code of each resource during static
// initialisation. A second resource with the same type and id is ignored.
// Returns true.
bool RegisterResource(const char* type, int id, const unsigned char* begin, const unsigned char* end);

}  // namespace platform

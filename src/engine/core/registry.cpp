/*
 * Keeps a process-wide table of component types that maps a name or a C++ type to a factory.
 * Registrar objects fill it through Register, and scene_object.cpp reads it through Find. The name
 * map owns the entries, while the type map and callers hold plain pointers into it.
 */
#include "engine/core/registry.h"

#include <map>
#include <unordered_map>

namespace engine {
namespace {
struct Reg {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};
Reg& Get() {
    // Built on first use, so registrars in other source files can call in during static
    // initialization, whatever order they run in.
    static Reg r;
    return r;
}
} // namespace

const ComponentType* ComponentRegistry::Register(std::string name,
                                                 std::function<std::unique_ptr<Component>()> create,
                                                 std::type_index type) {
    auto& r = Get();
    // The name is copied here, not moved, because it is needed again below as the map key.
    auto t = std::make_unique<ComponentType>(ComponentType{name, std::move(create), type});
    const ComponentType* raw = t.get();
    r.byName[name] = std::move(t);
    r.byType.insert_or_assign(type, raw);
    return raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& r = Get();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& r = Get();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& [n, t] : Get().byName) out.push_back(t.get());
    return out;
}

} // namespace engine

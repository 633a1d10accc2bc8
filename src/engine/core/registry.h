#pragma once
// Component types by name, for scene files, cloning and dumps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::type_index type;
};

class ComponentRegistry {
public:
    static const ComponentType* Register(std::string name, std::function<std::unique_ptr<Component>()> create,
                                         std::type_index type);
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    static std::vector<const ComponentType*> All();
};

namespace detail {
template <class T> struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentRegistry::Register(name, [] { return std::unique_ptr<Component>(new T()); }, typeid(T));
    }
};
} // namespace detail

} // namespace engine

/// Makes a component type loadable by name. Put it in the type's .cpp file at namespace scope.
#define KIVO_COMPONENT(T) static const ::engine::detail::ComponentRegistrar<T> kivoRegistrar_##T(#T)
